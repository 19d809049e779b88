#pragma once
// frmCode: the code picker. A caller hands it a SELECT whose first two columns are a
// code and its description; the user picks a row by click, Enter or Space, or leaves
// with Esc. The window is modal while shown and only hidden afterwards, so the next call
// reuses it with its grid, headings and remembered text boxes; closing it with the close
// box unloads it, and the next use loads a fresh one.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <optional>

namespace mat {

class FlexGrid;

class frmCode : public QDialog {
  Q_OBJECT

 public:
  // The loaded window, loading it on first use (and again after the close box).
  static frmCode& instance();

  // Lists pvSQL and shows the window modally; a pick writes the code into ptxt1 and
  // the description into ptxt2 (when given). pvLabel1/pvLabel2 replace the column
  // headings when given. False when the list is empty (the window is not shown, the
  // boxes keep their text) or a step failed before the window was shown (reported
  // under "ShowPick"); true once the window was shown, picked or not.
  bool ShowPick(const QString& pvSQL, QLineEdit* ptxt1, QLineEdit* ptxt2 = nullptr,
                const std::optional<QString>& pvLabel1 = std::nullopt,
                const std::optional<QString>& pvLabel2 = std::nullopt);

  // Lists pvSQL (also when empty) with the first row starting with pvStart current and
  // scrolled to the top, shows the window modally and returns true with the picked code
  // in pvItem, false when nothing was picked (pvItem unchanged). Failures are reported
  // under "PickItem".
  bool PickItem(const QString& pvSQL, QString& pvItem, const QString& pvStart = {});

  // The window's own loader: the grid down to its heading row, then one row per record
  // marked 9; the column count stays. True when a record was loaded; *pvRecCount =
  // records + 1. A failure is reported under "FGLoad_NoRedraw" CR LF "pvSQL:" + SQL.
  bool FGLoad_NoRedraw(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount = nullptr);

  FlexGrid* fgCode() const { return fgCode_; }

  QString fvCode;             // the code picked last; empty when nothing was picked
  QPointer<QLineEdit> ptxt1;  // where a pick writes the code (ShowPick only)
  QPointer<QLineEdit> ptxt2;  // where a pick writes the description (ShowPick only)

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  frmCode();
  void Form_Load();
  void pick();
  int showModal();

  FlexGrid* fgCode_;
  bool unloaded_ = false;
};

}  // namespace mat
