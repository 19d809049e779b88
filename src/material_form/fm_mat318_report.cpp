// The print button of the query form: the material list (material/material_report.h) on
// the report window, with the rows shown in the result grid as well.
#include <QLineEdit>
#include <QPushButton>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "material/material_report.h"
#include "material_form/fm_mat318.h"
#include "preview/frm_print.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"
#include "suite/connect.h"
#include "suite/db_globals.h"

namespace mat {

void fmMAT318::cmdPrint_Click() {
  if (printing_ || run_) return;  // a click that arrived while a run goes
  printing_ = true;
  runCancelled_ = false;
  // Nothing half-built stays printable: an empty document in the report window.
  auto emptyReport = [] {
    PrintDoc& vsp = *frmPrint::Default().vsp;
    vsp.startDoc();
    vsp.endDoc();
  };
  const bool built = guardedSub(QStringLiteral("fmMAT427_cmdPrint_Click"), ShowRunError, [&] {
    elaMsg->setCaption(QString());
    fgList->setRows(fgList->fixedRows());
    frmPrint& report = frmPrint::Default();
    report.fvHeader = QString::fromUtf16(kMaterialReportTitle);
    report.ResetPage(kMaterialKeptFields);  // the save button shows

    const MaterialCriteria c{txtSTKNo1->text(), txtSTKNo2->text(), txtLType->text(),
                             txtSuppNo->text(), txtDateB->text(),  txtDateE->text()};
    fvWhere = materialWhere(c);  // as the query leaves it
    // Read and laid out on the worker from these values; the window's thread stamps the
    // pages (the stamps read the system parameters on the main connection).
    const auto run = runOnWorker({MaterialRunRequest::Report, mainConnection().openArgs(), fvWhere,
                                  materialSelect(fvWhere), c},
                                 false);
    elaMsg->setFloodPercent(0);
    if (!run) {
      report.hide();
      emptyReport();
      showCancelled();
      return;
    }
    if (fgList->rows() > fgList->fixedRows()) fgList->autoSize(0, fgList->cols() - 1);
    showGridStart();
    // A failure stops the report at its first error, reported once here; the window does
    // not show a list that stopped half-way.
    if (run->error()) {
      emptyReport();
      throw *run->error();
    }
    const std::unique_ptr<PrintDoc> doc = run->takeDocument();
    const std::unique_ptr<KeptLines> kept = run->takeKeptLines();
    report.vsp->takeDocument(*doc);
    *report.fgList = std::move(*kept);
    {
      // A lost connection met by the page stamps (their parameters) ends the list too:
      // reported once, here. Only around the stamps: the window answers other events
      // while the worker reads, and their own errors are theirs to report.
      LostConnectionEndsWork work;
      report.vsp->endDoc();
    }
    report.showReport();
  });
  ignoreErrors({[&] { elaMsg->setFloodPercent(0); }});
  if (!built && Err().number == errConnectionLost) {
    // Nothing half-built stays: an empty document, the grid's heading row, the reason.
    const QString why = Err().description;
    ignoreErrors({emptyReport});
    showLostConnection(why);
  }
  printing_ = false;
}

}  // namespace mat
