#include "preview/frm_print.h"

#include "app/error_report.h"
#include "app/run_error.h"
#include "platform/program_state.h"
#include "report/page_stamps.h"

namespace mat {

frmPrint::frmPrint(QWidget* parent) : ReportWindow(parent) { Form_Load(); }

frmPrint& frmPrint::Default() { return DefaultInstance<frmPrint>::get(); }

namespace {
// The window goes with the rest of the program's state; the next Default() loads a new one.
const StateReset unloadDefault([] { DefaultInstance<frmPrint>::unload(); });
}  // namespace

void frmPrint::stampPages() {
  guardedSub(QStringLiteral("frmPrintSign_vsp_EndDoc"), ShowRunError,
             [&] { stampReportPages(*vsp, fvHeader, gvCustApp, gvReportHeader); });
}

}  // namespace mat
