/*
 * Checks the keyboard, focus, lock, caption and placement conventions that forms install, by
 * driving real widgets with QTest and reading back focus, text, selection and colours. The fixture
 * installs a FocusUi through setUi before each test, so tabs sent by the conventions really move
 * the focus, and message boxes land in focusUi.boxes, where the combo tests look for them. Tests
 * that need their own recording call setUi again with a local Ui. The helper structs build a
 * shown, active form in their constructors, because focus, selection and key handling only behave
 * as for a user inside an active window.
 */
#include "forms/form_conventions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "forms/forms_test_support.h"
#include "forms/screen_units.h"
#include "platform/cp950.h"
#include "support/fixtures.h"

namespace mat {
namespace {

class FormConventionsTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    // Must come after MatTest::SetUp so this Ui replaces whatever the base fixture installs;
    // CBOMatchOnAListOnlyComboIsReported depends on its box list.
    setUi(&focusUi);
  }
  test::FocusUi focusUi;
};

// Both routines are called on the same fresh Ui, so every expected count is doubled: Up gives 0
// tabs and 2 back-tabs, Enter and Down give 2 tabs, and the other keys give none. KeyDownMoveFocus
// takes the key by reference and must hand it back unchanged.
TEST_F(FormConventionsTest, KeyMoveFocusSendsTabForEnterAndDownShiftTabForUp) {
  struct Case {
    const char* name;
    int key;
    int tabs, backTabs;
  } cases[] = {
      {"Enter", vbKeyReturn, 1, 0},
      {"Down", vbKeyDown, 1, 0},
      {"Up", vbKeyUp, 0, 1},
      {"Left untouched", vbKeyLeft, 0, 0},
      {"Right untouched", vbKeyRight, 0, 0},
      {"F8 untouched", vbKeyF8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Ui per case keeps the tab counts of one key from adding to the next.
    test::FocusUi u;
    setUi(&u);
    KeyMoveFocus(c.key);
    int key = c.key;
    KeyDownMoveFocus(key, 0);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(u.tabs, 2 * c.tabs);
    EXPECT_EQ(u.backTabs, 2 * c.backTabs);
  }
}

// Three fields with the conventions installed, as a form's entry boxes.
struct ThreeFields {
  QWidget form;
  QLineEdit* a = new QLineEdit(u"first"_qs, &form);
  QLineEdit* b = new QLineEdit(u"second"_qs, &form);
  QLineEdit* c = new QLineEdit(u"third"_qs, &form);
  // The window is shown and waited for until active before any focus test, or hasFocus would stay
  // false whatever the conventions do.
  ThreeFields() {
    a->setObjectName(u"txtA"_qs);
    b->setObjectName(u"txtB"_qs);
    c->setObjectName(u"txtC"_qs);
    auto* l = new QVBoxLayout(&form);
    for (QLineEdit* e : {a, b, c}) {
      l->addWidget(e);
      installFieldConventions(e);
    }
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
};

// Enter and Down step forward and Up steps back, so Up from the first field lands on the last.
// Each move goes through the real tab order the layout built.
TEST_F(FormConventionsTest, EnterAndArrowsMoveThroughTheTabOrder) {
  ThreeFields f;
  f.a->setFocus();
  QTest::keyClick(f.a, Qt::Key_Return);
  EXPECT_TRUE(f.b->hasFocus());
  QTest::keyClick(f.b, Qt::Key_Down);
  EXPECT_TRUE(f.c->hasFocus());
  QTest::keyClick(f.c, Qt::Key_Return);
  EXPECT_TRUE(f.a->hasFocus()) << "Enter in the last field wraps to the first, as Tab does";
  QTest::keyClick(f.a, Qt::Key_Up);
  EXPECT_TRUE(f.c->hasFocus());

  // With the caret at 2, Left must bring it to 1; a focus move would have left the caret elsewhere
  // and the field unfocused.
  f.c->setCursorPosition(2);
  QTest::keyClick(f.c, Qt::Key_Left);
  EXPECT_TRUE(f.c->hasFocus());
  EXPECT_EQ(f.c->cursorPosition(), 1) << "Left moves the caret, not the focus";
}

// A plain form with a field whose check can hold the focus, and a button with an access
// key, as the suite's forms have them.
struct GuardedButtonForm {
  QWidget form;
  QLineEdit* field = new QLineEdit(&form);
  QPushButton* button = new QPushButton(u"&G 執行"_qs, &form);
  bool refuse = false;
  int clicks = 0;
  // The focusChanged handler imitates a field check that refuses to let go: whenever the field
  // loses focus while refuse is set, the focus is pulled back at once.
  GuardedButtonForm() {
    auto* l = new QVBoxLayout(&form);
    l->addWidget(field);
    l->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    QObject::connect(qApp, &QApplication::focusChanged, &form, [this](QWidget* old, QWidget*) {
      if (old == field && refuse) field->setFocus();
    });
    // Installed on the whole form after the button exists, so the conventions can find the button
    // among the form's children.
    installButtonConventions(&form);
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
};

// A refused focus must cancel the action. With refuse set, neither the click nor Alt+G counts and
// the field keeps the focus. Without it, the click counts 1 and the access key brings the total to
// 2, because clicks are reset only at the start of each pass.
TEST_F(FormConventionsTest, ButtonsActOnlyWhenTheFocusCanReachThem) {
  GuardedButtonForm f;
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "the field holds the focus" : "the field lets it go");
    f.refuse = refuse;
    f.clicks = 0;
    // A click as a person makes it: press, the event loop running, release.
    QTest::mouseClick(f.field, Qt::LeftButton);
    QTest::mousePress(f.button, Qt::LeftButton);
    // Lets the focusChanged handler run between press and release, so a refused focus is taken
    // back before the release decides whether the button acts.
    QApplication::processEvents();
    QTest::mouseRelease(f.button, Qt::LeftButton);
    EXPECT_EQ(f.clicks, refuse ? 0 : 1);
    EXPECT_EQ(QApplication::focusWidget(), refuse ? static_cast<QWidget*>(f.field) : f.button);
    // The access key moves the focus first, as the click does.
    QTest::mouseClick(f.field, Qt::LeftButton);
    // The access key comes from the "&G" in the button's label.
    QTest::keyClick(f.field, Qt::Key_G, Qt::AltModifier);
    QTest::qWait(300);  // the button shows itself pressed for a moment before it acts
    EXPECT_EQ(f.clicks, refuse ? 0 : 2);
    EXPECT_EQ(QApplication::focusWidget(), refuse ? static_cast<QWidget*>(f.field) : f.button);
  }
}

// The mouse click counts 1, then Return, keypad Enter and Space count one each, for 4. Return
// typed into the field adds nothing.
TEST_F(FormConventionsTest, FocusedButtonAnswersEnterAndSpace) {
  GuardedButtonForm f;
  QTest::mouseClick(f.button, Qt::LeftButton);
  ASSERT_EQ(f.clicks, 1);
  QTest::keyClick(f.button, Qt::Key_Return);
  QTest::keyClick(f.button, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(f.button, Qt::Key_Space);
  EXPECT_EQ(f.clicks, 4);
  // Enter in the field is the field's: no button of a plain form is its default.
  QTest::mouseClick(f.field, Qt::LeftButton);
  QTest::keyClick(f.field, Qt::Key_Return);
  EXPECT_EQ(f.clicks, 4);
}

// Focus reached by Enter selects the whole text, so "second" is selected and typing "x" replaces
// it all.
TEST_F(FormConventionsTest, FieldSelectsItsWholeTextOnFocus) {
  ThreeFields f;
  f.a->setFocus();
  QTest::keyClick(f.a, Qt::Key_Return);
  EXPECT_EQ(f.b->selectedText(), u"second"_qs);
  QTest::keyClicks(f.b, u"x"_qs);
  EXPECT_EQ(f.b->text(), u"x"_qs) << "typing replaces the selected text";

  // Clicks near the left edge, where a plain click would only place the caret; the short wait lets
  // the selection that follows the focus change be applied.
  QTest::mouseClick(f.c, Qt::LeftButton, {}, QPoint(5, f.c->height() / 2));
  QTest::qWait(20);
  EXPECT_EQ(f.c->selectedText(), u"third"_qs) << "a click into the field selects it too";
}

// The cases share one editable combo whose items differ only in first letter, digits and case.
// CBOMatch consumes a printable key by setting it to 0, joins the text before the selection with
// the typed character, and completes to the first matching item, selecting the added part. Trace:
// "A100" with "100" selected plus '2' gives "A2", which completes to "A200" with "00" selected.
// "AC" matches nothing and stays as typed. In "A200" with only "2" selected, '1' gives "A1" and
// keeps the tail "00", so the text is "A100" and nothing is selected. Mode 0 tells case, so 'b'
// finds "b200"; mode 1 takes the first item, "B100".
TEST_F(FormConventionsTest, CBOMatchCompletesFromTheList) {
  QComboBox combo;
  combo.setEditable(true);
  combo.addItems({u"A100"_qs, u"A200"_qs, u"B100"_qs, u"b200"_qs});
  struct Case {
    const char* name;
    QString before;
    int selStart, selLength;
    char typed;
    int mode;
    QString after;
    QString selected;
  } cases[] = {
      {"first match completes", u""_qs, 0, 0, 'A', 0, u"A100"_qs, u"100"_qs},
      {"next character picks the next item", u"A100"_qs, 1, 3, '2', 0, u"A200"_qs, u"00"_qs},
      {"no match keeps the typed text", u"A100"_qs, 1, 3, 'C', 0, u"AC"_qs, u""_qs},
      {"selection in the middle is replaced, the tail kept", u"A200"_qs, 1, 1, '1', 0, u"A100"_qs,
       u""_qs},
      {"exact mode tells case", u""_qs, 0, 0, 'b', 0, u"b200"_qs, u"200"_qs},
      {"ignore-case mode takes the first", u""_qs, 0, 0, 'b', 1, u"B100"_qs, u"100"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    combo.setEditText(c.before);
    combo.lineEdit()->setSelection(c.selStart, c.selLength);
    // setSelection with a length of 0 may not leave the caret at the start, so the caret is placed
    // explicitly.
    if (c.selLength == 0) combo.lineEdit()->setCursorPosition(c.selStart);
    int key = c.typed;
    int mode = c.mode;
    CBOMatch(&combo, key, mode);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(combo.currentText(), c.after);
    EXPECT_EQ(combo.lineEdit()->selectedText(), c.selected);
  }

  // A space is neither consumed nor used to complete, and it raises no message.
  int blank = ' ', mode = 0;
  combo.setEditText(u"A1"_qs);
  CBOMatch(&combo, blank, mode);
  EXPECT_EQ(blank, ' ') << "blank and control characters pass through";
  EXPECT_EQ(combo.currentText(), u"A1"_qs);
  EXPECT_TRUE(focusUi.boxes.isEmpty());
}

// A combo that is not editable has no line edit to complete in, so CBOMatch reports it under its
// own label.
TEST_F(FormConventionsTest, CBOMatchOnAListOnlyComboIsReported) {
  QComboBox combo;
  combo.addItems({u"A100"_qs});
  int key = 'A', mode = 0;
  CBOMatch(&combo, key, mode);
  ASSERT_EQ(focusUi.boxes.size(), 1);
  EXPECT_TRUE(focusUi.boxes[0].text.contains(u"(basBase_CBOMatch)"_qs));
}

// Items carry data i*10 so the move can be seen to keep it. Selected rows 1, 3 and 4 arrive in the
// target as 4, 3, 1, with "1" still holding 10. The source keeps 0 and 2.
TEST_F(FormConventionsTest, MoveListItemsMovesSelectedInReverseWithData) {
  QListWidget source, target;
  for (int i = 0; i < 5; ++i) {
    auto* item = new QListWidgetItem(QString::number(i), &source);
    item->setData(Qt::UserRole, i * 10);
  }
  source.setSelectionMode(QAbstractItemView::MultiSelection);
  for (int i : {1, 3, 4}) source.item(i)->setSelected(true);
  MoveListItems(&source, &target);
  ASSERT_EQ(target.count(), 3);
  EXPECT_EQ(target.item(0)->text(), u"4"_qs);
  EXPECT_EQ(target.item(1)->text(), u"3"_qs);
  EXPECT_EQ(target.item(2)->text(), u"1"_qs);
  EXPECT_EQ(target.item(2)->data(Qt::UserRole).toInt(), 10);
  ASSERT_EQ(source.count(), 2);
  EXPECT_EQ(source.item(1)->text(), u"2"_qs);
}

// A form with one control of each kind the lock routines know.
struct InputForm {
  QWidget form;
  QLineEdit* txtCode = new QLineEdit(u"A01"_qs, &form);
  QLineEdit* txtName = new QLineEdit(u"名稱"_qs, &form);  // no tab stop: read-only field
  QComboBox* cboKind = new QComboBox(&form);
  QRadioButton* optA = new QRadioButton(&form);
  QCheckBox* chkB = new QCheckBox(&form);
  QLineEdit* oddName = new QLineEdit(u"kept"_qs, &form);  // no prefix: a text box all the same
  // Text1 has a text box's type but not the txt prefix, which separates the routines that go by
  // name from those that go by type.
  InputForm() {
    txtCode->setObjectName(u"txtCode"_qs);
    txtName->setObjectName(u"txtName"_qs);
    setTabStop(txtName, false);
    cboKind->setObjectName(u"cboKind"_qs);
    cboKind->setEditable(true);
    cboKind->setEditText(u"X"_qs);
    optA->setObjectName(u"optA"_qs);
    chkB->setObjectName(u"chkB"_qs);
    oddName->setObjectName(u"Text1"_qs);
  }
};

// LockInputs picks controls by name prefix: text boxes become read-only and grey, while combos,
// option buttons and check boxes are disabled. UnlockInputs picks by type and gives every text box
// the yellow editable colour, except that one without a tab stop stays read-only and grey.
// LockTxtByTabStop makes read-only follow the tab stop alone. ClearTxtCbo empties only the
// prefixed text boxes and combos.
TEST_F(FormConventionsTest, LockAndUnlockFollowNamesTypesAndTabStops) {
  InputForm f;
  const QColor locked = vbColor(kLockedBackColor), editable = vbColor(kEditableBackColor);
  EXPECT_EQ(locked, QColor(224, 224, 224));
  EXPECT_EQ(editable, QColor(255, 255, 192));

  LockInputs(formControls(&f.form));
  EXPECT_TRUE(f.txtCode->isReadOnly());
  EXPECT_EQ(controlBackColor(f.txtCode), locked);
  EXPECT_FALSE(f.cboKind->isEnabled());
  EXPECT_EQ(controlBackColor(f.cboKind), locked);
  EXPECT_FALSE(f.optA->isEnabled());
  EXPECT_FALSE(f.chkB->isEnabled());
  EXPECT_FALSE(f.oddName->isReadOnly()) << "LockInputs goes by name prefix";

  UnlockInputs(formControls(&f.form));
  EXPECT_FALSE(f.txtCode->isReadOnly());
  EXPECT_EQ(controlBackColor(f.txtCode), editable);
  EXPECT_TRUE(f.txtName->isReadOnly()) << "a text box without tab stop stays read-only";
  EXPECT_EQ(controlBackColor(f.txtName), locked);
  EXPECT_TRUE(f.cboKind->isEnabled());
  EXPECT_TRUE(f.optA->isEnabled());
  EXPECT_FALSE(f.chkB->isEnabled()) << "check boxes are left alone";
  EXPECT_EQ(controlBackColor(f.oddName), editable) << "UnlockInputs goes by control type";

  f.txtCode->setReadOnly(true);
  LockTxtByTabStop(formControls(&f.form));
  EXPECT_FALSE(f.txtCode->isReadOnly());
  EXPECT_TRUE(f.txtName->isReadOnly());

  ClearTxtCbo(formControls(&f.form));
  EXPECT_EQ(f.txtCode->text(), u""_qs);
  EXPECT_EQ(f.cboKind->currentText(), u""_qs);
  EXPECT_EQ(f.oddName->text(), u"kept"_qs);
}

// Records the control's colour each time pending events are let run.
class FlashUi : public test::FocusUi {
 public:
  QWidget* watched = nullptr;
  QList<QColor> seen;
  // A colour is added only when it differs from the last one seen, so repeated event runs at one
  // colour count once and the list shows each change.
  void doEvents() override {
    FocusUi::doEvents();
    const QColor c = controlBackColor(watched);
    if (seen.isEmpty() || seen.last() != c) seen << c;
  }
};

// The expected list is red, original, red, original: two flashes, with the original colour
// restored between and after them, then focus on the flashed field.
TEST_F(FormConventionsTest, FlashCtrlFlashesRedTwiceThenFocuses) {
  ThreeFields f;
  FlashUi u;
  setUi(&u);
  u.watched = f.b;
  const QColor before = controlBackColor(f.b);
  f.a->setFocus();
  FlashCtrl(f.b);
  EXPECT_EQ(u.seen, QList<QColor>({QColor(255, 0, 0), before, QColor(255, 0, 0), before}));
  EXPECT_EQ(controlBackColor(f.b), before);
  EXPECT_TRUE(f.b->hasFocus());
}

// The caption file is written in CP950 with a section per form. Only the section named after the
// form's objectName is read, so "[other]" is ignored. The two lblHead labels share one name and
// are told apart by their "index" property, keyed as lblHead0 and lblHead1, in any order in the
// file.
TEST_F(FormConventionsTest, LoadCaptionsReadsTheFormSection) {
  QWidget form;
  form.setObjectName(u"fmTest"_qs);
  form.setWindowTitle(u"old"_qs);
  auto* head0 = new QLabel(u"h0"_qs, &form);
  head0->setObjectName(u"lblHead"_qs);
  head0->setProperty("index", 0);
  auto* head1 = new QLabel(u"h1"_qs, &form);
  head1->setObjectName(u"lblHead"_qs);
  head1->setProperty("index", 1);
  auto* cmd = new QPushButton(u"old button"_qs, &form);
  cmd->setObjectName(u"cmdOK"_qs);
  auto* fra = new QGroupBox(u"old frame"_qs, &form);
  fra->setObjectName(u"fraMain"_qs);
  auto* txt = new QLineEdit(u"typed"_qs, &form);
  txt->setObjectName(u"txtNo"_qs);

  const QString file = tmpPath(u"Caption.txt"_qs);
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(
      toCp950(u"[other]\r\nfrmCaption=不是這個\r\n[fmTest]\r\nfrmCaption=新標題\r\n"
              u"lblHead1=第二個\r\nlblHead0=\r\ncmdOK=確定\r\nfraMain=條件\r\n"
              u"txtNo=不可改\r\n"_qs));
  out.close();

  loadCaptionsFrom(&form, file);
  EXPECT_EQ(form.windowTitle(), u"新標題"_qs);
  EXPECT_EQ(head0->text(), u"h0"_qs) << "an empty value leaves the caption";
  EXPECT_EQ(head1->text(), u"第二個"_qs);
  EXPECT_EQ(cmd->text(), u"確定"_qs);
  EXPECT_EQ(fra->title(), u"條件"_qs);
  EXPECT_EQ(txt->text(), u"typed"_qs) << "only lbl, cmd and fra controls take captions";

  // A missing file leaves every caption as it was and raises nothing the test checks.
  loadCaptionsFrom(&form, tmpPath(u"missing.txt"_qs));
  EXPECT_EQ(form.windowTitle(), u"新標題"_qs);
}

// The frame size is read once after show, so both expected positions use the size the frame had
// before either move. DockBottomRight puts the frame's bottom-right corner at the screen's right
// edge and kTaskBarTwips above the bottom. CenterForm centres the frame in the screen minus that
// band, with integer halves.
TEST_F(FormConventionsTest, PlacementKeepsTheTaskBarBandFree) {
  QWidget form;
  form.resize(400, 300);
  form.show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QSize size = form.frameGeometry().size();
  DockBottomRight(&form);
  EXPECT_EQ(form.frameGeometry().topLeft(),
            QPoint(screen.width() - size.width(),
                   screen.height() - size.height() - twipsToPx(kTaskBarTwips)));
  CenterForm(&form);
  EXPECT_EQ(form.frameGeometry().topLeft(),
            QPoint((screen.width() - size.width()) / 2,
                   (screen.height() - size.height() - twipsToPx(kTaskBarTwips)) / 2));
}

}  // namespace
}  // namespace mat
