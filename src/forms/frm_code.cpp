/*
 * A modal picking dialog: a three-column grid filled from an SQL query, where the user chooses a
 * row. instance() keeps one form and reuses it until it has been closed; a closed form is deleted
 * later and the next call builds a fresh one. ShowPick and PickItem load the grid, set the current
 * row and run the dialog modally. Enter, Space or a click on a data row calls pick(), which stores
 * the code in fvCode, fills the target line edits when they are set, and accepts the dialog.
 */
#include "forms/frm_code.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "app/error_report.h"
#include "app/run_error.h"
#include "db/client.h"
#include "forms/flex_grid.h"
#include "forms/form_conventions.h"
#include "forms/grid_loading.h"
#include "forms/grid_xlsx.h"
#include "forms/screen_units.h"
#include "platform/program_state.h"
#include "suite/db_globals.h"

namespace mat {

namespace {

QPointer<frmCode>& loadedCode() {
  // The QPointer becomes null when the form is deleted, so instance() never hands back a destroyed
  // form.
  static QPointer<frmCode> form;
  return form;
}
// Deletes the loaded form when program state is reset; deleting null does nothing.
const StateReset unloadCode([] { delete loadedCode().data(); });

}  // namespace

frmCode& frmCode::instance() {
  QPointer<frmCode>& form = loadedCode();
  if (form && form->unloaded_) {
    // deleteLater waits for control to return to the event loop before the closed form is
    // destroyed.
    form->deleteLater();
    form = nullptr;
  }
  if (!form) form = new frmCode();
  return *form;
}

frmCode::frmCode() : QDialog(nullptr), fgCode_(new FlexGrid(this)) {
  setObjectName(QStringLiteral("frmCode"));
  setWindowTitle(QStringLiteral("輔助輸入視窗"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("新細明體"), 12));
  // The designed window is 8475 x 7755 twips with its borders; the client area holds
  // the grid at its designed place with the same margin on the right and bottom.
  setFixedSize(twipsToPx(30 + 8325 + 30), twipsToPx(120 + 7515 + 30));
  fgCode_->setObjectName(QStringLiteral("fgCode"));
  addXlsxExportMenu(fgCode_, fgCode_);
  placeTwips(fgCode_, 30, 120, 8325, 7515);
  fgCode_->setFixedRows(1);
  fgCode_->setFixedCols(0);
  fgCode_->setCols(3);
  fgCode_->setSelectionMode(flexSelectionByRow);
  connect(fgCode_, &FlexGrid::keyDown, this, [this](int key, bool& handled) {
    // Only Enter and Space pick. Setting handled keeps the grid from acting on them too.
    if (key != vbKeyReturn && key != vbKeySpace) return;
    handled = true;
    guardedSub(QStringLiteral("fgCode_KeyDown"), ShowRunError, [this] { pick(); });
  });
  connect(fgCode_, &FlexGrid::clicked, this, [this] {
    guardedSub(QStringLiteral("fgCode_Click"), ShowRunError, [this] {
      // A click on the heading makes row 0 current, so only data rows pick.
      if (fgCode_->row() > 0) pick();
    });
  });
  Form_Load();
}

void frmCode::Form_Load() {
  guardedSub(QStringLiteral("載入代碼輸入輔助視窗"), ShowRunError, [this] {
    setWindowTitle(QStringLiteral("代碼輸入輔助視窗"));
    CenterForm(this);
    fgCode_->setTextMatrix(0, 0, QStringLiteral("代碼"));
    fgCode_->setTextMatrix(0, 1, QStringLiteral("說明"));
  });
}

// Column 0 holds the code and column 1 its description.
void frmCode::pick() {
  const int r = fgCode_->row();
  fvCode = fgCode_->textMatrix(r, 0);
  if (ptxt1) ptxt1->setText(fvCode);
  if (ptxt2) ptxt2->setText(fgCode_->textMatrix(r, 1));
  accept();
}

void frmCode::closeEvent(QCloseEvent* e) {
  // Marks the form so the next instance() call replaces it.
  unloaded_ = true;
  QDialog::closeEvent(e);
}

int frmCode::showModal() {
  setModal(true);
  return exec();
}

bool frmCode::FGLoad_NoRedraw(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount) {
  std::shared_ptr<Recordset> rs;
  const bool ok = guarded(
      QStringLiteral("FGLoad_NoRedraw\r\npvSQL:") + pvSQL, ShowRunError, false, [&](bool& result) {
        if (!pFG || !gvCnt)
          throw RunError(91, QStringLiteral("Object variable or With block variable not set"));
        rs = gvCnt->Execute(pvSQL);
        // The grid is cut back to the heading row before the query's rows are added.
        pFG->setRows(1);
        if (rs->Eof()) return;
        const int n = loadRecords(pFG, *rs, false);
        // The count includes the heading row. An empty result returns false and leaves the count
        // unset.
        if (pvRecCount) *pvRecCount = n + 1;
        result = true;
      });
  // The recordset is closed and redraw turned back on whether or not loading failed.
  ignoreErrors({[&] {
                  if (rs) rs->Close();
                },
                [&] {
                  if (pFG) pFG->setRedraw(true);
                }});
  return ok;
}

bool frmCode::ShowPick(const QString& pvSQL, QLineEdit* ptxt1Arg, QLineEdit* ptxt2Arg,
                       const std::optional<QString>& pvLabel1,
                       const std::optional<QString>& pvLabel2) {
  fvCode.clear();
  return guarded(QStringLiteral("ShowPick"), ShowRunError, false, [&](bool& result) {
    fgCode_->setRows(1);
    FGLoad_NoRedraw(fgCode_, pvSQL);
    fgCode_->autoSize(0, 1);
    // When there are no data rows, the dialog is not shown, the target edits are not changed, and
    // the result is false.
    if (fgCode_->rows() <= 1) return;
    fgCode_->setRow(1);
    fgCode_->setTopRow(1);
    ptxt1 = ptxt1Arg;
    ptxt2 = ptxt2Arg;
    if (pvLabel1) fgCode_->setTextMatrix(0, 0, *pvLabel1);
    if (pvLabel2) fgCode_->setTextMatrix(0, 1, *pvLabel2);
    showModal();
    result = true;
    CenterForm(this);
  });
}

bool frmCode::PickItem(const QString& pvSQL, QString& pvItem, const QString& pvStart) {
  fvCode.clear();
  ptxt1 = nullptr;
  ptxt2 = nullptr;
  return guarded(QStringLiteral("PickItem"), ShowRunError, false, [&](bool& result) {
    FGLoad(fgCode_, pvSQL);
    if (!pvStart.isEmpty()) {
      int found = -1;
      // The search stops at the first row whose code starts with pvStart. With no pvStart, the
      // current row stays as FGLoad left it.
      for (int r = 1; r < fgCode_->rows() && found < 0; ++r)
        if (fgCode_->textMatrix(r, 0).startsWith(pvStart)) found = r;
      if (found > 0) {
        fgCode_->setRow(found);
        fgCode_->setTopRow(found);
      } else if (fgCode_->rows() > 1) {
        fgCode_->setRow(1);
        fgCode_->setTopRow(1);
      }
    }
    showModal();
    // An empty fvCode means the dialog closed without a pick, so pvItem stays unchanged and the
    // result is false.
    if (fvCode.isEmpty()) return;
    pvItem = fvCode;
    result = true;
  });
}

}  // namespace mat
