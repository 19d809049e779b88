#include "material_form/fm_mat318.h"

#include <array>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <type_traits>

#include "app/clock.h"
#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "business/lookups.h"
#include "db/client.h"
#include "forms/click_label.h"
#include "forms/flex_grid.h"
#include "forms/form_conventions.h"
#include "forms/grid_export.h"
#include "forms/grid_xlsx.h"
#include "forms/message_bar.h"
#include "forms/redraw_off.h"
#include "forms/screen_units.h"
#include "material/material_query.h"
#include "platform/program_info.h"
#include "platform/ui_services.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/msg_catalog.h"
#include "text/dates.h"
#include "text/paths.h"

namespace mat {
namespace {

// Form and control colours (RGB).
const QColor kFormBack(0xC9, 0xFF, 0xC0);
const QColor kFrameBack(0xD1, 0xFF, 0xC0);
const QColor kNameBoxBack(0xE0, 0xE0, 0xE0);
const QColor kDarkBlue(0x00, 0x00, 0x80);
const QColor kYellow(0xFF, 0xFF, 0x00);

// Designed client size of the window in twips: the heading strip, the tab control and
// the status strip stacked.
constexpr int kFormWidth = 10770;
constexpr int kFormHeight = 7740;

void setBack(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void setTextColor(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

// A label placed at its designed top-left corner, sized to its caption. The underlined
// ones open a picker when clicked.
template <class Label = QLabel>
Label* autoLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
  auto* l = new Label(caption, parent);
  l->setObjectName(QString::fromLatin1(name));
  if constexpr (std::is_same_v<Label, ClickLabel>) {
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
  }
  l->adjustSize();
  l->move(twipsToPx(left), twipsToPx(top));
  return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                   bool nameBox = false) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QString::fromLatin1(name));
  placeTwips(t, left, top, width, height);
  QPalette p = t->palette();
  p.setColor(QPalette::Base, nameBox ? kNameBoxBack : QColor(Qt::white));
  t->setPalette(p);
  return t;
}

QString versionText(const char* lead) {
  return QString::fromLatin1(lead) + QString::number(kProgramVersion.major) + u'.' +
         QString::number(kProgramVersion.minor) + u'.' + QString::number(kProgramVersion.revision);
}

}  // namespace

fmMAT318::fmMAT318(QWidget* parent) : QWidget(parent) {
  buildControls();
  connect(qApp, &QApplication::focusChanged, this, &fmMAT318::focusChanged);
}

fmMAT318::~fmMAT318() {
  // A run still going hands nothing more to this window.
  if (run_) run_->cancel();
  // The focus moves while the widgets go; nothing of this form may react to it then.
  disconnect(qApp, nullptr, this, nullptr);
}

void fmMAT318::buildControls() {
  setObjectName(QStringLiteral("fmMAT318"));
  setWindowTitle(QStringLiteral("fmMAT318"));
  QFont formFont(QStringLiteral("新細明體"), 12);
  setFont(formFont);
  setBack(this, kFormBack);
  setFixedSize(twipsToPx(kFormWidth), twipsToPx(kFormHeight));

  // Heading strip.
  auto* elaHead = new QFrame(this);
  elaHead->setObjectName(QStringLiteral("elaHead"));
  placeTwips(elaHead, 0, 0, kFormWidth, 495);
  struct Head {
    const char16_t* text;
    int left, top, width, height;
    const char* family;
    double points;
  };
  const Head heads[3] = {{u"MAT318", 90, 120, 1815, 330, "Times New Roman", 15.75},
                         {u"物料資料列印", 2580, 30, 5550, 405, "MS Sans Serif", 18},
                         {u"2000/00/00", 8580, 120, 2115, 330, "Times New Roman", 15.75}};
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(QString::fromUtf16(heads[i].text), elaHead);
    l->setObjectName(QStringLiteral("lblHead"));
    l->setProperty("index", i);
    l->setAlignment(Qt::AlignCenter);
    QFont f(QString::fromLatin1(heads[i].family));
    f.setPointSizeF(heads[i].points);
    l->setFont(f);
    setTextColor(l, kDarkBlue);
    placeTwips(l, heads[i].left, heads[i].top, heads[i].width, heads[i].height);
    lblHead[i] = l;
  }

  // Tab control with the criteria page and the result page.
  tabPage = new QTabWidget(this);
  tabPage->setObjectName(QStringLiteral("tabPage"));
  placeTwips(tabPage, 150, 570, 10425, 6615);
  auto* vsElastic1 = new QFrame;
  vsElastic1->setObjectName(QStringLiteral("vsElastic1"));
  setBack(vsElastic1, kFormBack);
  auto* vsElastic2 = new QFrame;
  vsElastic2->setObjectName(QStringLiteral("vsElastic2"));
  setBack(vsElastic2, kFormBack);
  tabPage->addTab(vsElastic1, QStringLiteral("查詢&1"));
  tabPage->addTab(vsElastic2, QStringLiteral("瀏覽&2"));

  fraMain = new QFrame(vsElastic1);
  fraMain->setObjectName(QStringLiteral("fraMain"));
  fraMain->setFrameShape(QFrame::Box);
  setBack(fraMain, kFrameBack);
  placeTwips(fraMain, 810, 180, 9435, 5865);

  lblStkNo1 =
      autoLabel<ClickLabel>(fraMain, "lblStkNo1", QStringLiteral("物料代號(起):"), 2040, 720);
  txtSTKNo1 = textBox(fraMain, "txtSTKNo1", 3570, 690, 1665, 405);
  txtSTKNameB = textBox(fraMain, "txtSTKNameB", 5250, 690, 2715, 405, true);
  lblStkNo2 =
      autoLabel<ClickLabel>(fraMain, "lblStkNo2", QStringLiteral("物料代號(迄):"), 1710, 1230);
  txtSTKNo2 = textBox(fraMain, "txtSTKNo2", 3570, 1170, 1665, 405);
  txtStkNameE = textBox(fraMain, "txtStkNameE", 5250, 1200, 2715, 405, true);
  lblLType = autoLabel(fraMain, "lblLType", QStringLiteral("大類別:"), 2130, 1770);
  txtLType = textBox(fraMain, "txtLType", 3570, 1710, 1665, 405);
  lblSuppNo = autoLabel<ClickLabel>(fraMain, "lblSuppNo", QStringLiteral("廠商代號:"), 2100, 2280);
  txtSuppNo = textBox(fraMain, "txtSuppNo", 3600, 2220, 1665, 405);
  txtSuppName = textBox(fraMain, "txtSuppName", 5220, 2220, 2715, 405, true);
  lblBuyDate =
      autoLabel<ClickLabel>(fraMain, "lblBuyDate", QStringLiteral("最近採購日期:"), 1980, 2850);
  txtDateB = textBox(fraMain, "txtDateB", 3600, 2820, 1665, 405);
  Label2 = autoLabel(fraMain, "Label2", QStringLiteral("-至-"), 5160, 2880);
  txtDateE = textBox(fraMain, "txtDateE", 5610, 2820, 1665, 405);
  Label1 = autoLabel(fraMain, "Label1", QStringLiteral("請按 F8 功能鍵 或 按 滑鼠"), 3630, 3780);
  setTextColor(Label1, kYellow);
  // Yellow on the frame's light green reads at 1.1:1; on the suite's dark blue the hint
  // keeps its yellow at 13:1 (4.5:1 is the least for text that must be read).
  setBack(Label1, kDarkBlue);
  Label1->setMargin(2);
  Label1->adjustSize();
  cmdPrint = new QPushButton(QStringLiteral("&P 列印"), fraMain);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  placeTwips(cmdPrint, 4590, 4680, 1545, 720);
  cmdQRY = new QPushButton(QStringLiteral("&F 查詢"), fraMain);
  cmdQRY->setObjectName(QStringLiteral("cmdQRY"));
  placeTwips(cmdQRY, 6600, 4710, 1545, 720);

  // The result grid fills its page, leaving the designed margin.
  fgList = new FlexGrid(vsElastic2);
  fgList->setObjectName(QStringLiteral("fgList"));
  addXlsxExportMenu(fgList, fgList);
  fgList->setFixedRows(1);
  fgList->setFixedCols(0);
  fgList->setCols(kMaterialGridCols);
  placeTwips(fgList, 60, 120, 10425 - 2 * 60 - 60, 5925);

  // Status strip.
  auto* elaSBar = new QFrame(this);
  elaSBar->setObjectName(QStringLiteral("elaSBar"));
  placeTwips(elaSBar, 0, kFormHeight - 555, kFormWidth, 555);
  lblMode = new QLabel(QStringLiteral("作業模式"), elaSBar);
  lblMode->setObjectName(QStringLiteral("lblMode"));
  lblMode->setFrameShape(QFrame::Box);
  lblMode->setAlignment(Qt::AlignCenter);
  placeTwips(lblMode, 105, 105, 1320, 360);
  elaMsg = new MessageBar(elaSBar);
  elaMsg->setObjectName(QStringLiteral("elaMsg"));
  placeTwips(elaMsg, 1545, 105, 6360, 360);
  lblStatus = new QLabel(QStringLiteral("連線狀態"), elaSBar);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  {
    QFont f = lblStatus->font();
    f.setUnderline(true);
    lblStatus->setFont(f);
  }
  placeTwips(lblStatus, 7965, 195, 1545, 330);
  cmdExit = new QPushButton(QStringLiteral("&Z結束"), elaSBar);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  placeTwips(cmdExit, 9570, 60, 1095, 450);
  // Over the mode label, which stays empty, while a query or list is being read.
  cmdCancel = new QPushButton(QStringLiteral("取消"), elaSBar);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  placeTwips(cmdCancel, 105, 60, 1320, 450);
  cmdCancel->hide();
  escCancel_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escCancel_->setContext(Qt::WindowShortcut);
  escCancel_->setEnabled(false);
  connect(escCancel_, &QShortcut::activated, this, [this] { cmdCancel_Click(); });

  // Tab order of the design (tab indexes 0-5, 11, 15, 20-24): the entry boxes, the exit
  // button, the tab control (its tab bar; the grid of the second page follows it), the
  // query and print buttons, then the three grey name boxes. The form walks this list
  // itself: Qt's focus chain would move every control of the tab control's pages along
  // with the tab control.
  tabOrder_ = {txtSTKNo1, txtSTKNo2,   txtLType,          txtSuppNo,  txtDateB,
               txtDateE,  cmdExit,     tabPage->tabBar(), fgList,     cmdQRY,
               cmdPrint,  txtStkNameE, txtSTKNameB,       txtSuppName};

  for (QLineEdit* box : {txtSTKNo1, txtSTKNo2, txtLType, txtSuppNo, txtDateB, txtDateE})
    box->installEventFilter(this);
  const auto labelClick = [this](ClickLabel* label, std::function<void()> pick) {
    connect(label, &ClickLabel::clicked, this, [label, pick] {
      guardedSub(QStringLiteral("fmMAT318_") + label->objectName() + QStringLiteral("_Click"),
                 ShowRunError, pick);
    });
  };
  labelClick(lblStkNo1, [this] { materialPicker(txtSTKNo1, txtSTKNameB); });
  labelClick(lblStkNo2, [this] { materialPicker(txtSTKNo2, txtStkNameE); });
  labelClick(lblSuppNo, [this] { supplierPicker(); });
  labelClick(lblBuyDate, [this] { datePicker(txtDateB); });

  installButtonConventions(this);
  onFormActivate(this, [this] { DockBottomRight(this); });

  connect(cmdQRY, &QPushButton::clicked, this, [this] { cmdQRY_Click(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(elaMsg, &MessageBar::clicked, this, [this] { elaMsg->setCaption(QString()); });
  tabPage->setCurrentIndex(0);
}

void fmMAT318::load() {
  if (loaded_ || inLoad_) return;
  inLoad_ = true;
  Form_Load();
  inLoad_ = false;
  loaded_ = true;
}

void fmMAT318::Form_Load() {
  guardedSub(QStringLiteral("Form_Load"), ShowRunError, [&] {
    const QString exe = programFolder() + u'/' + programName();
    if (IsFile(exe))
      lblHead[0]->setToolTip(QStringLiteral("檔案日期:") +
                             dateValueText(QFileInfo(exe).lastModified()));
    lblHead[1]->setToolTip(versionText("V"));
    lblHead[2]->setText(DBDateDisp(nowLocal().date()));
    lblStatus->setText(gvUserID);
    lblStatus->setToolTip(gvCnt ? valueText(gvCnt->Property(QStringLiteral("Data Source")))
                                : QString());
    lblMode->setText(QString());
    elaMsg->setCaption(versionText("V."));
    fgList->setRows(fgList->fixedRows());
    fgList->setCols(kMaterialGridCols);
    // The suite's captions for this form (its title first), when the program folder has them.
    LoadCaptions(this);
    show();
    ui().doEvents();
    InitForm();
  });
}

void fmMAT318::InitForm() {
  guardedSub(QStringLiteral("InitForm"), ShowRunError, [&] {
    const QDate today = nowLocal().date();
    // The first day of the month goes through the display format whole, so every
    // calendar setting gets a valid start date (cutting the display text of today
    // breaks three-digit ROC years and other separators).
    txtDateB->setText(DBDateDisp(QDate(today.year(), today.month(), 1)));
    txtDateE->setText(DBDateDisp(today));
    fgList->setFormatString(QString::fromUtf16(kMaterialGridFormat));
    // Column types for the spreadsheet export: codes and names stay text whatever they
    // hold, the price is a number of two decimals, the purchase date a date.
    for (int c : {0, 1, 2, 3, 6, 7}) fgList->setColDataType(c, flexDTString);
    fgList->setColDataType(4, flexDTDouble);
    fgList->setColFormat(4, QStringLiteral("#,##0.00"));
    fgList->setColDataType(5, flexDTDate);
  });
}

void fmMAT318::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  load();
  DockBottomRight(this);
}

void fmMAT318::closeEvent(QCloseEvent* e) {
  ignoreErrors({[&] { elaMsg->setCaption(QString()); }});
  if (!cmdExit->isEnabled()) {
    cmdCancel_Click();  // a run going stops with the window
    e->accept();
    return;
  }
  // The exit action ends the program on Yes; coming back here means No.
  cmdExit_Click();
  e->ignore();
}

void fmMAT318::cmdExit_Click() {
  if (run_ && !askStopRun()) return;
  int answer = 0;
  ignoreErrors({[&] { elaMsg->setCaption(QString()); },
                [&] {
                  answer = ui().msgBox(QStringLiteral("確定要離開嗎?"), vbYesNo + vbInformation,
                                       QString());
                }});
  if (answer == vbYes) ui().endProgram(0);
}

bool fmMAT318::focusNextPrevChild(bool next) {
  return moveInTabOrder(tabOrder_, next) || QWidget::focusNextPrevChild(next);
}

bool fmMAT318::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  const bool criteria = box && box->parent() == fraMain;
  switch (event->type()) {
    case QEvent::FocusIn:
      if (criteria) {
        // After a mouse click the press would undo the selection; select once it is done.
        QTimer::singleShot(0, box, [box] { SelectAllText(box); });
        SelectAllText(box);
      }
      break;
    case QEvent::KeyPress:
      if (criteria) return criteriaKeyDown(box, static_cast<QKeyEvent*>(event)->key());
      break;
    case QEvent::MouseButtonDblClick:
      if (box == txtDateB || box == txtDateE) {
        datePicker(box);
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

bool fmMAT318::criteriaKeyDown(QLineEdit* box, int key) {
  const int vbKey = key == Qt::Key_Return || key == Qt::Key_Enter ? 13
                    : key == Qt::Key_Down                         ? 40
                    : key == Qt::Key_Up                           ? 38
                                                                  : 0;
  if (vbKey) KeyMoveFocus(vbKey);
  if (key == Qt::Key_F8) {
    if (box == txtDateB || box == txtDateE) {
      ignoreErrors({[&] { datePicker(box); }});
    } else if (box == txtSTKNo1) {
      materialPicker(txtSTKNo1, txtSTKNameB);
    } else if (box == txtSTKNo2) {
      materialPicker(txtSTKNo2, txtStkNameE);
    } else if (box == txtSuppNo) {
      supplierPicker();
    }
    return true;
  }
  // Enter is not typed into the box (and does not press a default button).
  return vbKey == 13;
}

void fmMAT318::materialPicker(QLineEdit* number, QLineEdit* name) {
  gvSQL = QStringLiteral(" Select Distinct Stkno,Stkname From Stk ");
  if (pickers.showPick) pickers.showPick(gvSQL, number, name);
}

void fmMAT318::supplierPicker() {
  gvSQL = QStringLiteral(" Select Distinct SuppNo,Suppname From Supp ");
  if (pickers.showPick) pickers.showPick(gvSQL, txtSuppNo, txtSuppName);
}

void fmMAT318::datePicker(QLineEdit* box) {
  QString picked;
  if (pickers.pickDate && pickers.pickDate(picked)) box->setText(picked);
}

bool fmMAT318::dateValidate(QLineEdit* box) {
  const QString label = box->objectName() + QStringLiteral("_Validate");
  return guarded(label, ShowRunError, true, [&](bool& ok) {
    if (box->text().trimmed().isEmpty()) return;
    QString shown;
    const bool isDate = checkedDateText(box->text(), shown);
    box->setText(shown);
    if (isDate) return;
    gvPrompt = LocalMsg(QStringLiteral("ErrorDate"));
    DispElaMsg(elaMsg, gvPrompt);
    ok = false;
  });
}

bool fmMAT318::causesValidation(QWidget* w) const {
  if (!w || window() != w->window()) return false;
  // The status strip, and the date and name boxes, do not cause validation.
  for (QWidget* p = w; p; p = p->parentWidget())
    if (p->objectName() == QLatin1String("elaSBar")) return false;
  return w != txtDateB && w != txtDateE && w != txtSTKNameB && w != txtStkNameE && w != txtSuppName;
}

bool fmMAT318::validatePending() {
  while (!pendingDates_.isEmpty()) {
    QPointer<QLineEdit> box = pendingDates_.takeFirst();
    if (!box) continue;
    if (!dateValidate(box)) {
      // The button that was to get the focus sees it stay here and does not act.
      box->setFocus();
      return false;
    }
  }
  return true;
}

void fmMAT318::focusChanged(QWidget* old, QWidget* now) {
  if (old == txtDateB || old == txtDateE) {
    auto* box = static_cast<QLineEdit*>(old);
    if (!pendingDates_.contains(box)) pendingDates_.append(box);
  }
  if (now == txtDateB || now == txtDateE) pendingDates_.removeAll(static_cast<QLineEdit*>(now));
  if (causesValidation(now)) validatePending();
}

void fmMAT318::cmdQRY_Click() {
  if (run_) return;  // a click that arrived while a run goes
  guardedSub(QStringLiteral("fmMat427_cmdQRY_Click"), ShowRunError, [&] {
    elaMsg->setCaption(QString());
    fgList->setRows(fgList->fixedRows());
    QryData();
    if (lostConnection_ || runCancelled_) return;  // the message bar already says why
    if (fgList->rows() == fgList->fixedRows()) {
      gvPrompt = QStringLiteral("無資料，請檢查條件");
      DispElaMsg(elaMsg, gvPrompt);
    } else {
      tabPage->setCurrentIndex(1);
    }
  });
}

void fmMAT318::QryData() {
  if (run_) return;
  lostConnection_ = false;
  runCancelled_ = false;
  bool ok;
  try {
    ok = guardedSub(QStringLiteral("fmMAT427_QryData"), ShowRunError, [&] {
      MaterialCriteria c{txtSTKNo1->text(), txtSTKNo2->text(), txtLType->text(),
                         txtSuppNo->text(), txtDateB->text(),  txtDateE->text()};
      fvWhere = materialWhere(c);
      const QString select = materialSelect(fvWhere);
      gvSQL = select;
      // Everything the worker needs is read here, on the window's thread, and handed
      // over as values.
      const auto run = runOnWorker(
          {MaterialRunRequest::Query, mainConnection().openArgs(), fvWhere, select, c}, true);
      if (!run) {
        showCancelled();
        return;
      }
      // A lost connection ends the fill (reported once); other failures keep the rows
      // read before them.
      if (run->error()) throw *run->error();
      if (fgList->rows() > fgList->fixedRows()) fgList->autoSize(0, fgList->cols() - 1);
    });
  } catch (const RunError& e) {  // a lost connection, passed on to the enclosing work
    ignoreErrors({[&] { showGridStart(); }});
    showLostConnection(e.description());
    throw;
  }
  // A new fill starts at its first row and column, wherever the last one was scrolled.
  ignoreErrors({[&] { showGridStart(); }});
  if (!ok && Err().number == errConnectionLost) showLostConnection(Err().description);
}

void fmMAT318::showLostConnection(const QString& why) {
  lostConnection_ = true;
  // The result page shows from the first rows of a fill on: back to the criteria.
  ignoreErrors({[&] { fgList->setRows(fgList->fixedRows()); }, [&] { tabPage->setCurrentIndex(0); },
                [&] { elaMsg->setCaption(why); }});
}

void fmMAT318::showGridStart() {
  if (fgList->rows() > fgList->fixedRows()) fgList->setTopRow(fgList->fixedRows());
  if (fgList->cols() > fgList->fixedCols()) fgList->setLeftCol(fgList->fixedCols());
}

bool fmMAT318::GetSuppName(const QString& pvSuppNo, QString& pvSuppName) {
  return mat::GetSuppName(pvSuppNo, pvSuppName);
}

namespace {

// Ends a modal showing's loop when the form it watches is hidden.
class HideWatcher : public QObject {
 public:
  HideWatcher(QWidget* form, QEventLoop& loop) : form_(form), loop_(loop) {
    form_->installEventFilter(this);
  }
  ~HideWatcher() override { form_->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QWidget* form_;
  QEventLoop& loop_;
};

}  // namespace

bool fmMAT318::SetQuery(const QString& pvQueryTable, QString& pvWhere, QVariant& pvRecCount) {
  Q_UNUSED(pvQueryTable);
  bool shown = false;
  const bool ok = guarded(QStringLiteral("SetQuery"), ShowRunError, false, [&](bool& result) {
    load();
    setWindowModality(Qt::ApplicationModal);
    show();
    shown = true;
    // The modal showing ends when the form is hidden.
    QEventLoop loop;
    HideWatcher watcher(this, loop);
    if (isVisible()) loop.exec();
    pvWhere = fvWhere;
    pvRecCount = QVariant();
    result = true;
  });
  // Unloading: the form goes away and loads anew on its next use.
  if (shown)
    ignoreErrors({[&] {
      hide();
      setWindowModality(Qt::NonModal);
      loaded_ = false;
    }});
  return ok;
}

}  // namespace mat
