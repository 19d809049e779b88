/*
 * Exercises the Qt dialogs behind msgBox and inputBox, the busy pointer, Tab focus moves, the
 * program icon and the Chinese button texts. The style argument is a sum of a button set, an icon
 * and a default-button choice, and buildMessageBox turns it into a QMessageBox that is never
 * shown. The modal calls block in their own event loop, so each test queues an action with
 * whenModal before making the call. Once the dialog is active, the queued action presses a button,
 * accepts or rejects.
 */
#include "platform/qt/qt_ui.h"
#include "platform/qt/program_icon.h"

#include <QTranslator>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/qt/qt_translations.h"

#include <functional>
#include <memory>

namespace mat {
namespace {

// Acts on the modal dialog once the event loop shows it.
void whenModal(std::function<void(QWidget*)> act) {
  // A zero-delay single shot runs only after control reaches an event loop, which is the modal
  // loop started by the blocking call that follows. If no modal widget is active, the action is
  // skipped.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) act(w);
  });
}

TEST(QtUi, MessageBoxFromStyle) {
  using B = QMessageBox::StandardButton;
  const struct {
    const char* name;
    int style;
    QString title, expectedTitle;
    QMessageBox::Icon icon;
    QList<B> buttons;
    B defaultButton;
  } cases[] = {
      {"OK only, no icon, program title",
       vbOKOnly,
       u""_qs,
       u"物料資料列印"_qs,
       QMessageBox::NoIcon,
       {B::Ok},
       B::Ok},
      {"yes/no question, second button default",
       vbYesNo + vbQuestion + vbDefaultButton2,
       u"確認"_qs,
       u"確認"_qs,
       QMessageBox::Question,
       {B::Yes, B::No},
       B::No},
      {"warning",
       vbOKCancel + vbExclamation,
       u""_qs,
       u"物料資料列印"_qs,
       QMessageBox::Warning,
       {B::Ok, B::Cancel},
       B::Ok},
      {"critical, third default",
       vbAbortRetryIgnore + vbCritical + vbDefaultButton3,
       u"t"_qs,
       u"t"_qs,
       QMessageBox::Critical,
       {B::Abort, B::Retry, B::Ignore},
       B::Ignore},
      {"information, default beyond the buttons falls back to the first",
       vbRetryCancel + vbInformation + vbDefaultButton3,
       u"t"_qs,
       u"t"_qs,
       QMessageBox::Information,
       {B::Retry, B::Cancel},
       B::Retry},
      {"yes/no/cancel",
       vbYesNoCancel,
       u"t"_qs,
       u"t"_qs,
       QMessageBox::NoIcon,
       {B::Yes, B::No, B::Cancel},
       B::Yes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The box is owned by the unique_ptr; an empty title makes it use the program's title.
    std::unique_ptr<QMessageBox> box(QtUi::buildMessageBox(u"內容"_qs, c.style, c.title));
    EXPECT_EQ(box->text(), u"內容"_qs);
    EXPECT_EQ(box->windowTitle(), c.expectedTitle);
    EXPECT_EQ(box->icon(), c.icon);
    QList<B> buttons;
    // Both lists are sorted because the order of box->buttons() depends on layout, which the test
    // does not check.
    for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
    std::sort(buttons.begin(), buttons.end());
    QList<B> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
  }
}

// Each row presses one standard button and expects the matching vb result constant.
TEST(QtUi, MessageBoxReturnsThePressedButton) {
  QtUi qtUi;
  const struct {
    const char* name;
    int style;
    QMessageBox::StandardButton press;
    int result;
  } cases[] = {
      {"yes", vbYesNo, QMessageBox::Yes, vbYes},
      {"no", vbYesNo + vbQuestion, QMessageBox::No, vbNo},
      {"ok", vbOKOnly + vbExclamation, QMessageBox::Ok, vbOK},
      {"cancel", vbOKCancel, QMessageBox::Cancel, vbCancel},
      {"retry", vbRetryCancel, QMessageBox::Retry, vbRetry},
      {"ignore", vbAbortRetryIgnore, QMessageBox::Ignore, vbIgnore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // press is captured by value, so the lambda does not rely on the loop's row when the timer
    // fires.
    whenModal([press = c.press](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      box->button(press)->click();
    });
    EXPECT_EQ(qtUi.msgBox(u"text"_qs, c.style, {}), c.result);
  }
  // Escape on a Yes/No box answers No.
  whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  // A Yes/No box has no Cancel button, yet Escape still closes it and the result is No.
  EXPECT_EQ(qtUi.msgBox(u"text"_qs, vbYesNo, {}), vbNo);
}

// inputBox returns the text on accept and nullopt on reject, so a cancelled box differs from an
// empty answer. An empty title is replaced by the program's title.
TEST(QtUi, InputBox) {
  QtUi qtUi;
  whenModal([](QWidget* w) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), u"物料資料列印"_qs);
    EXPECT_EQ(dlg->labelText(), u"請輸入"_qs);
    EXPECT_EQ(dlg->textValue(), u"預設"_qs);
    dlg->setTextValue(u"答案"_qs);
    dlg->accept();
  });
  EXPECT_EQ(qtUi.inputBox(u"請輸入"_qs, {}, u"預設"_qs), std::optional<QString>(u"答案"_qs));
  whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  // Only the rejection is checked here, so the result is nullopt whatever the default text was.
  EXPECT_EQ(qtUi.inputBox(u"請輸入"_qs, u"t"_qs, u"x"_qs), std::nullopt);
}

TEST(QtUi, BoxesSpeakChineseInTheFontOfTheirForm) {
  // installQtTranslations returns the translator it installed; the test removes and deletes it at
  // the end so later tests get untranslated buttons.
  QTranslator* zh = installQtTranslations();
  ASSERT_NE(zh, nullptr) << "qtbase_zh_TW is installed by scripts/setup (qt6-translations-l10n)";
  QWidget form;
  form.setFont(QFont(u"AR PL UMing TW"_qs, 12));
  form.show();
  form.activateWindow();
  // The form must be the active window before any box is built, because the boxes are expected to
  // take the font of that form.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  {
    std::unique_ptr<QMessageBox> box(QtUi::buildMessageBox(u"確定要離開嗎?"_qs, vbYesNo, {}));
    // startsWith leaves room for any text that the translation adds after the word.
    EXPECT_TRUE(box->button(QMessageBox::Yes)->text().startsWith(u"是"_qs))
        << box->button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box->button(QMessageBox::No)->text().startsWith(u"否"_qs))
        << box->button(QMessageBox::No)->text().toStdString();
    EXPECT_EQ(box->font(), form.font());
  }
  {
    std::unique_ptr<QMessageBox> box(QtUi::buildMessageBox(u"完成"_qs, vbOKOnly, {}));
    EXPECT_TRUE(box->button(QMessageBox::Ok)->text().startsWith(u"確定"_qs))
        << box->button(QMessageBox::Ok)->text().toStdString();
  }
  // The input box takes the form's font too.
  QtUi qtUi;
  QFont seen;
  whenModal([&seen](QWidget* w) {
    seen = w->font();
    qobject_cast<QDialog*>(w)->reject();
  });
  // The result is ignored; only the font the dialog showed matters.
  qtUi.inputBox(u"請輸入"_qs, {}, {});
  EXPECT_EQ(seen, form.font());
  QCoreApplication::removeTranslator(zh);
  delete zh;
}

// The program's icon, not Qt's generic one, on the windows it opens.
TEST(QtUi, EveryWindowCarriesTheProgramsIcon) {
  // The application icon is saved first and restored at the end, so later tests see it unchanged.
  const QIcon before = QApplication::windowIcon();
  ASSERT_TRUE(installProgramIcon());
  QDialog window;
  // A new dialog without its own icon shows the application icon. It is compared at 32x32 with the
  // resource icon, and the inequality with the previous icon proves the install changed it.
  const QImage shown = window.windowIcon().pixmap(QSize(32, 32)).toImage();
  EXPECT_FALSE(shown.isNull());
  QIcon own(QStringLiteral(":/mat318/mat318.png"));
  EXPECT_EQ(shown, own.pixmap(QSize(32, 32)).toImage());
  EXPECT_NE(shown, before.pixmap(QSize(32, 32)).toImage());
  QApplication::setWindowIcon(before);
}

// setBusyPointer keeps at most one override on Qt's cursor stack, so two calls with true are
// undone by one call with false, and a further false leaves nothing to remove.
TEST(QtUi, BusyPointerIsOneOverride) {
  QtUi qtUi;
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  qtUi.setBusyPointer(true);
  qtUi.setBusyPointer(true);  // a second "busy" does not stack
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  qtUi.setBusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  qtUi.setBusyPointer(false);  // and a second "default" does not underflow
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUi, TabMovesTheFocus) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* first = new QLineEdit(&form);
  auto* second = new QLineEdit(&form);
  layout->addWidget(first);
  layout->addWidget(second);
  form.show();
  form.activateWindow();
  // Focus moves only inside an active window, so the test waits for that first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  first->setFocus();
  QtUi qtUi;
  // false moves the focus forward and true moves it back.
  qtUi.sendTab(false);
  EXPECT_EQ(QApplication::focusWidget(), second);
  qtUi.sendTab(true);
  EXPECT_EQ(QApplication::focusWidget(), first);
}

}  // namespace
}  // namespace mat
