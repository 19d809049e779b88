/*
 * Builds the company heading and stamps every page of the frmPrint preview once the document is
 * built. stampPages reads CUSTAPP into gvCustApp and the heading into gvReportHeader. It then
 * opens an overlay on each page in turn for the heading, title, print time and page number.
 */
#include "report/frm_print.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "db/system_tables.h"
#include "report/print_doc.h"

namespace mat {

QString companyHeading(const QString& custApp, QString& reportHeader, bool customerException) {
  reportHeader.clear();
  const bool found = getParamValue(QStringLiteral("ReportHeader"), reportHeader);
  // The KELPAN07 exception is tested before the lookup result, so that customer gets the text as
  // read, found or not, and not upper-cased.
  const bool kelpan = customerException && custApp == QLatin1String("KELPAN07");
  if (kelpan) return reportHeader;
  if (!found) {
    reportHeader.clear();
    return gvCustName;
  }
  return reportHeader.toUpper();
}

frmPrint::frmPrint(QWidget* parent) : ReportWindow(parent) { Form_Load(); }

frmPrint& frmPrint::Default() { return DefaultInstance<frmPrint>::get(); }

void frmPrint::unloadDefault() { DefaultInstance<frmPrint>::unload(); }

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
      stampHeadingTitleTime(heading, printTime);

      vsp->setCurrentX(vsp->marginLeft());
      // The page number goes 150 units into the bottom margin, in 8-point right-aligned text.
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
