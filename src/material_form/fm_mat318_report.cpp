// The print button of the query form: the material list (material/material_report.h) on
// the report window, with the rows shown in the result grid as well.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "app/error_report.h"
#include "app/run_error.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "forms/redraw_off.h"
#include "material/material_report.h"
#include "material_form/fm_mat318.h"
#include "platform/ui_services.h"
#include "preview/frm_print.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"

namespace mat {

namespace {
// How often a long report lets the window repaint and shows its progress.
constexpr int kProgressMs = 50;
}  // namespace

void fmMAT318::cmdPrint_Click() {
  if (printing_) return;  // a click that arrived while the report is being built
  printing_ = true;
  const bool printEnabled = cmdPrint->isEnabled();
  const bool queryEnabled = cmdQRY->isEnabled();
  // The form stays painted while a long report is built; its buttons wait meanwhile.
  cmdPrint->setEnabled(false);
  cmdQRY->setEnabled(false);
  const bool built = guardedSub(QStringLiteral("fmMAT427_cmdPrint_Click"), ShowRunError, [&] {
    // A lost connection met by a guarded routine on the way (the page stamps' parameters)
    // ends the whole build too: reported once, here.
    LostConnectionEndsWork work;
    elaMsg->setCaption(QString());
    fgList->setRows(fgList->fixedRows());
    frmPrint& report = frmPrint::Default();
    report.fvHeader = QString::fromUtf16(kMaterialReportTitle);
    report.ResetPage(kMaterialKeptFields);  // the save button shows

    const MaterialCriteria c{txtSTKNo1->text(), txtSTKNo2->text(), txtLType->text(),
                             txtSuppNo->text(), txtDateB->text(),  txtDateE->text()};
    fvWhere = materialWhere(c);  // as the query leaves it
    RedrawOff redraw(*fgList);
    QElapsedTimer progress;
    progress.start();
    MaterialReportHooks hooks;
    hooks.row = [&](std::span<const QStringView> cells) { fgList->appendRow(cells); };
    hooks.progress = [&](int done, int total) {
      if (progress.elapsed() < kProgressMs) return;
      // Rounded up: once a row is laid out the bar shows it, even on a slow first read.
      elaMsg->setFloodPercent(int((qint64(done) * 100 + total - 1) / total));
      ui().doEvents();
      progress.restart();
    };
    const MaterialReportResult result =
        buildMaterialReport(c, mainConnection(), *report.vsp, *report.fgList, hooks);
    redraw.restore();
    elaMsg->setFloodPercent(0);
    if (fgList->rows() > fgList->fixedRows()) fgList->autoSize(0, fgList->cols() - 1);
    showGridStart();
    // A failure stops the report at its first error, reported once here; the window does
    // not show a list that stopped half-way.
    if (result.status == MaterialReportResult::Failed) throw *result.error;
    report.showReport();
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
