// The print button of the query form: the material list on the report window.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "forms/screen_units.h"
#include "material/fm_mat318.h"
#include "material/material_report.h"
#include "platform/ui_services.h"
#include "report/frm_print.h"
#include "report/print_doc.h"

namespace mat {

namespace {
// How often a long report lets the window repaint and shows its progress.
constexpr int kProgressMs = 50;
}  // namespace

void fmMAT318::cmdPrint_Click() { printReport(true); }

void fmMAT318::printReport(bool showPreview) {
  if (printing_) return;  // a click that arrived while the report is being built
  printing_ = true;
  const bool printEnabled = cmdPrint->isEnabled();
  const bool queryEnabled = cmdQRY->isEnabled();
  // The form stays painted while a long report is built; its buttons wait meanwhile.
  cmdPrint->setEnabled(false);
  cmdQRY->setEnabled(false);
  const bool built = guardedSub(QStringLiteral("fmMAT427_cmdPrint_Click"), ShowRunError, [&] {
    // The first lost connection ends the whole build: reported once, here.
    LostConnectionEndsWork work;
    elaMsg->setCaption(QString());
    fgList->setRows(fgList->fixedRows());
    frmPrint& report = frmPrint::Default();
    PrintDoc& vsp = *report.vsp;
    report.fvHeader = QString::fromUtf16(kMaterialReportTitle);
    vsp.startDoc();
    report.ResetPage(kMaterialKeptFields);
    report.AddFGLine(QString::fromUtf16(kMaterialReportTitle));

    auto criteriaLine = [&](const QString& line) {
      vsp.text(line + QStringLiteral("\r\n"));
      vsp.setCurrentY(vsp.currentY() + 100);
      return line;
    };
    QString kept = criteriaLine(dateCriteriaLine(txtDateB->text(), txtDateE->text()));
    if (!txtSTKNo1->text().trimmed().isEmpty() || !txtSTKNo2->text().trimmed().isEmpty())
      kept = criteriaLine(materialCriteriaLine(txtSTKNo1->text(), txtSTKNo2->text()));
    if (const QString suppNo = txtSuppNo->text().trimmed(); !suppNo.isEmpty()) {
      // The name of the supplier the query uses, not whatever the name box still shows
      // from an earlier pick; the number itself when no supplier has it.
      QString name;
      if (!GetSuppName(suppNo, name)) name = suppNo;
      kept = criteriaLine(supplierCriteriaLine(name));
    }
    report.AddFGLine(kept);

    QryData();

    const QString layout = QString::fromUtf16(kMaterialReportLayout);
    const QString heading = QString::fromUtf16(kMaterialReportHeading);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.setTextAlign(TextAlign::Center);
    vsp.addTable(layout, QString(), heading, QColor(), vbColor(kMaterialHeadingShade));
    report.AddFGLine(heading);

    const QColor shade = vbColor(kMaterialHeadingShade);
    const int first = fgList->fixedRows();
    const int last = fgList->rows() - 1;
    QElapsedTimer progress;
    progress.start();
    for (int r = first; r <= last; ++r) {
      const QString row = materialBodyRow(*fgList, r);
      vsp.addTable(layout, heading, row, shade, QColor(), true);
      report.AddFGLine(row);
      if (progress.elapsed() >= kProgressMs) {
        elaMsg->setFloodPercent(int(qint64(r - first + 1) * 100 / (last - first + 1)));
        ui().doEvents();
        progress.restart();
      }
    }
    elaMsg->setFloodPercent(0);
    vsp.endDoc();
    if (showPreview) report.showReport();
  });
  ignoreErrors({[&] { elaMsg->setFloodPercent(0); }});
  if (!built && Err().number == errConnectionLost) {
    // Nothing half-built stays: an empty document, the grid's heading row, the reason.
    const QString why = Err().description;
    ignoreErrors({[&] {
      PrintDoc& vsp = *frmPrint::Default().vsp;
      vsp.startDoc();
      vsp.endDoc();
    }});
    showLostConnection(why);
  }
  cmdPrint->setEnabled(printEnabled);
  cmdQRY->setEnabled(queryEnabled);
  printing_ = false;
}

}  // namespace mat
