#include "report/frm_print.h"

#include <QPointer>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "db/system_tables.h"
#include "platform/program_state.h"
#include "report/print_doc.h"

namespace mat {

namespace {
QPointer<frmPrint>& defaultInstance() {
  static QPointer<frmPrint> instance;
  return instance;
}
// The window goes with the rest of the program's state; the next Default() loads a new one.
const StateReset unloadDefault([] { delete defaultInstance().data(); });
}  // namespace

QString companyHeading(const QString& custApp, QString& reportHeader, bool customerException) {
  reportHeader.clear();
  const bool found = getParamValue(QStringLiteral("ReportHeader"), reportHeader);
  const bool kelpan = customerException && custApp == QLatin1String("KELPAN07");
  if (kelpan) return reportHeader;
  if (!found) {
    reportHeader.clear();
    return gvCustName;
  }
  return reportHeader.toUpper();
}

frmPrint::frmPrint(QWidget* parent) : ReportWindow(parent) { Form_Load(); }

frmPrint& frmPrint::Default() {
  auto& instance = defaultInstance();
  if (!instance) instance = new frmPrint;
  return *instance;
}

void frmPrint::stampPages() {
  guardedSub(QStringLiteral("frmPrintSign_vsp_EndDoc"), ShowRunError, [&] {
    QString custApp;
    if (!getParamValue(QStringLiteral("CUSTAPP"), custApp)) custApp.clear();
    gvCustApp = custApp.toUpper();
    // One look at the clock and the heading per stamping, so every page agrees.
    const QString heading = companyHeading(gvCustApp, gvReportHeader, true);
    const QString printTime = printTimeText();
    const int count = vsp->pageCount();
    for (int n = 1; n <= count; ++n) {
      vsp->startOverlay(n);
      vsp->setFontName(QStringLiteral("標楷體"));
      vsp->setFontSize(12);
      vsp->setFontBold(false);
      vsp->setCurrentY(400);
      vsp->setTextAlign(TextAlign::Center);
      vsp->text(heading);

      vsp->setFontSize(15);
      vsp->setFontBold(true);
      vsp->setTextAlign(TextAlign::Center);
      vsp->setCurrentY(700);
      vsp->setCurrentX(vsp->marginLeft());
      vsp->text(fvHeader);

      vsp->setCurrentY(vsp->marginTop() - 300);
      vsp->setFontSize(8);
      vsp->setTextAlign(TextAlign::Right);
      vsp->text(printTime);

      vsp->setCurrentX(vsp->marginLeft());
      vsp->setCurrentY(vsp->pageHeight() - vsp->marginBottom() + 150);
      vsp->setFontSize(8);
      vsp->setTextAlign(TextAlign::Right);
      vsp->text(pageNumberText(n, count));
      vsp->endOverlay();
    }
  });
  vsp->endOverlay();
}

}  // namespace mat
