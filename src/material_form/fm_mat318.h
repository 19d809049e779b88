#pragma once
// fmMAT318: the program's main window. The criteria page takes a range of material
// numbers, a major category, a supplier number and a range of last-purchase dates; the
// query button fills the result grid on the second page; the exit button (and closing
// the window) asks before ending the program. Controls carry their design names as
// objectName, so the rights check can hide cmdPrint and tests can find every control.
//
// The form is built when it is created but loaded (tool tips, today's dates, version,
// user) on first use: load(), which the first showing calls too. The load step shows the
// form itself.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

#include "mat318_version.h"
#include "material/material_run.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QShortcut;
class QPushButton;
class QTabWidget;
class QFrame;

namespace mat {

class ClickLabel;
class FlexGrid;
class MessageBar;

// Program version shown at load: "V1.0.1" (tool tip), "V.1.0.1" (message bar).
struct ProgramVersion {
  int major;
  int minor;
  int revision;
};
inline constexpr ProgramVersion kProgramVersion{MAT318_VERSION_MAJOR, MAT318_VERSION_MINOR,
                                                MAT318_VERSION_PATCH};

// How the form opens its picker windows. showPick gets the SELECT of numbers and names
// and the two boxes a pick writes into; pickDate returns true with the picked date in
// display form. defaultPickers() gives the suite's code picker and date picker windows.
struct FormPickers {
  std::function<void(const QString& sql, QLineEdit* number, QLineEdit* name)> showPick;
  std::function<bool(QString& picked)> pickDate;
};
FormPickers defaultPickers();

class fmMAT318 : public QWidget {
  Q_OBJECT

 public:
  explicit fmMAT318(QWidget* parent = nullptr);
  ~fmMAT318() override;

  // The WHERE clause of the latest material query; empty until then.
  QString fvWhere;

  // Runs the load step once (the first showing does it too).
  void load();
  bool isLoaded() const { return loaded_; }

  // The business library's supplier lookup (business/lookups.h): the name of supplier
  // pvSuppNo into pvSuppName; true when Supp holds the supplier. No row: false,
  // pvSuppName unchanged. A failing lookup is reported under "fmMAT427_GetSuppName" and
  // gives false.
  bool GetSuppName(const QString& pvSuppNo, QString& pvSuppName);

  // Builds fvWhere and gvSQL from the criteria boxes, runs the query on a worker's
  // connection opened like gvCnt and appends one grid row per material as they come
  // (supplier names looked up once per supplier of this run). Does not empty the grid
  // first. A supplier lookup that fails is reported under "fmMAT427_GetSuppName" and the
  // row keeps an empty name; a failing query (or a lost connection) ends the fill and is
  // reported once under "fmMAT427_QryData"; rows added before it stay (a lost connection
  // empties the grid). Cancelled: the grid is emptied and the message bar says 已取消.
  void QryData();

  // The button actions, as a click runs them. The query and the list are read (and the
  // list laid out) on a worker thread with a connection of its own; the handlers wait
  // for it in a local event loop, so the window paints and answers meanwhile (cmdCancel
  // and Esc stop the run) and the handlers return only when the run has ended.
  void cmdQRY_Click();
  // Builds the material list (buildMaterialReport) from the criteria boxes on the report
  // window and shows it; the rows fill the result grid as well.
  void cmdPrint_Click();
  // Asks "確定要離開嗎?"; Yes ends the program, No returns with everything unchanged.
  // During a run it first asks whether to stop it; No leaves the run going.
  void cmdExit_Click();
  // Stops the query or list being read: the handler that started it returns at once,
  // with the grid emptied and "已取消" in the message bar. Nothing when no run goes.
  void cmdCancel_Click();
  // A query or list is being read.
  bool running() const { return bool(run_); }

  // Shows the form modally as a query dialogue; afterwards pvWhere = fvWhere and
  // pvRecCount = empty, the form is unloaded and true is returned. pvQueryTable is not
  // used. A failure is reported under "SetQuery" and gives false.
  bool SetQuery(const QString& pvQueryTable, QString& pvWhere, QVariant& pvRecCount);

  // The picker windows the criteria boxes open.
  FormPickers pickers = defaultPickers();

  // Controls by their design names.
  QLineEdit* txtSTKNo1;
  QLineEdit* txtSTKNameB;
  QLineEdit* txtSTKNo2;
  QLineEdit* txtStkNameE;
  QLineEdit* txtLType;
  QLineEdit* txtSuppNo;
  QLineEdit* txtSuppName;
  QLineEdit* txtDateB;
  QLineEdit* txtDateE;
  ClickLabel* lblStkNo1;
  ClickLabel* lblStkNo2;
  QLabel* lblLType;
  ClickLabel* lblSuppNo;
  ClickLabel* lblBuyDate;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* lblHead[3];
  QLabel* lblMode;
  QLabel* lblStatus;
  MessageBar* elaMsg;
  QPushButton* cmdExit;
  QPushButton* cmdCancel;  // shown while a run goes, over lblMode
  QPushButton* cmdPrint;
  QPushButton* cmdQRY;
  QTabWidget* tabPage;
  QFrame* fraMain;
  FlexGrid* fgList;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void Form_Load();
  void InitForm();
  // Criteria box key handling: focus movement, then F8 opens the box's picker.
  bool criteriaKeyDown(QLineEdit* box, int key);
  void materialPicker(QLineEdit* number, QLineEdit* name);
  void supplierPicker();
  void datePicker(QLineEdit* box);
  // The date check of a date box; false (message shown) when its text is refused.
  bool dateValidate(QLineEdit* box);
  // Runs the date checks that wait for a control that causes validation; false when a
  // box refused (the focus is then back in it).
  bool validatePending();
  bool causesValidation(QWidget* w) const;
  void focusChanged(QWidget* old, QWidget* now);
  // Scrolls the result grid back to its first row and column.
  void showGridStart();
  // After a lost connection: the grid holds only its heading row and the message bar
  // says why.
  void showLostConnection(const QString& why);
  // Runs request on a worker thread and waits for it in a local event loop, its rows
  // appended to the grid as they come (switching to the result page with the first when
  // showRows). Null when the run was cancelled; else the ended run (error, document).
  std::shared_ptr<MaterialRun> runOnWorker(MaterialRunRequest request, bool showRows);
  // Takes what the worker handed over and shows it; a slice at a time.
  void takeFromRun();
  // Asks whether to stop the run going; true when it was stopped.
  bool askStopRun();
  // The grid and the message bar after a cancelled run.
  void showCancelled();

  bool loaded_ = false;
  bool printing_ = false;
  bool inLoad_ = false;
  bool lostConnection_ = false;  // the latest QryData ended on a lost connection
  QList<QPointer<QLineEdit>> pendingDates_;
  // The run going (null when none) and the local loop waiting for it.
  std::shared_ptr<MaterialRun> run_;
  QEventLoop* runLoop_ = nullptr;
  bool runCancelled_ = false;  // the latest run was cancelled
  bool runEnded_ = false;
  bool runShowsRows_ = false;
  bool taking_ = false;
  std::deque<MaterialRowBlock> runRows_;  // taken, not yet in the grid
  size_t runRowsFrom_ = 0;                // rows of runRows_.front() already in the grid
  QShortcut* escCancel_ = nullptr;
  QList<QWidget*> tabOrder_;
};

}  // namespace mat
