/*
 * Shows the program's dialogs on Qt widgets: message, input, log-in and folder boxes, plus the
 * busy pointer, event pumping, synthetic Tab keys and immediate exit. Each dialog opens over the
 * active window, uses the program title when none is given, and answers 0 or nullopt when no
 * widget application exists. busy_, kept by setBusyPointer, tells msgBox and logInBox to show an
 * arrow while they are open.
 */
#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>
#include <memory>

namespace mat {
namespace {

QString boxTitle(const QString& title) {
  return title.isEmpty() ? QString::fromUtf16(kProgramTitle) : title;
}

// The buttons of a style, in the order the suite's boxes show them.
QList<QMessageBox::StandardButton> buttonsOf(int style) {
  // The low three bits choose the button set; a value with no case here, the OK-only style
  // included, shows a single OK.
  switch (style & 7) {
    case vbOKCancel:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case vbAbortRetryIgnore:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case vbYesNoCancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case vbYesNo:
      return {QMessageBox::Yes, QMessageBox::No};
    case vbRetryCancel:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

QMessageBox::Icon iconOf(int style) {
  // Bits 0x70 choose the icon; a style without icon bits, or with bits that match no case, shows
  // none.
  switch (style & 0x70) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A box speaks in the font of the window it is shown over, as the rest of that window.
void takeFormFont(QWidget* box, const QWidget* form) {
  if (form) box->setFont(form->font());
}

}  // namespace

// Reverses the button mapping: each Qt standard button the boxes can show gives its vb result, and
// anything else, NoButton included, gives 0.
int QtUi::resultOf(int standardButton) {
  switch (standardButton) {
    case QMessageBox::Ok:
      return vbOK;
    case QMessageBox::Cancel:
      return vbCancel;
    case QMessageBox::Abort:
      return vbAbort;
    case QMessageBox::Retry:
      return vbRetry;
    case QMessageBox::Ignore:
      return vbIgnore;
    case QMessageBox::Yes:
      return vbYes;
    case QMessageBox::No:
      return vbNo;
  }
  return 0;
}

QMessageBox* QtUi::buildMessageBox(const QString& text, int style, const QString& title) {
  // With an active window the box opens over it and takes its font; with none it has no parent and
  // keeps the application font.
  auto* box = new QMessageBox(iconOf(style), boxTitle(title), text, QMessageBox::NoButton,
                              QApplication::activeWindow());
  takeFormFont(box, box->parentWidget());
  const QList<QMessageBox::StandardButton> buttons = buttonsOf(style);
  for (QMessageBox::StandardButton b : buttons) box->addButton(b);
  const qsizetype def = (style & 0x300) / 256;  // vbDefaultButton1..3 -> 0..2
  // A default index beyond the set falls back to the first button: the 0x300 bits give 3, and with
  // Yes/No/Cancel that selects Yes.
  box->setDefaultButton(buttons.value(def < buttons.size() ? def : 0));
  // Escape and the close button answer with Cancel, else No, else the only button (Qt's
  // own choice of escape button).
  return box;
}

int QtUi::msgBox(const QString& text, int style, const QString& title) {
  EventsOutsideWork outside;
  // Without a widget application no box can be shown, so the answer is 0.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  std::unique_ptr<QMessageBox> box(buildMessageBox(text, style, title));
  // The box must be answerable even while the program shows the busy pointer.
  const bool wasBusy = busy_;
  // Pushing an arrow over the wait pointer and restoring it afterwards leaves the wait pointer set
  // by setBusyPointer in place when the box closes.
  if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box->exec();
  if (wasBusy) QApplication::restoreOverrideCursor();
  return resultOf(box->standardButton(box->clickedButton()));
}

std::optional<QString> QtUi::inputBox(const QString& prompt, const QString& title,
                                      const QString& defaultText) {
  EventsOutsideWork outside;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  QInputDialog dialog(QApplication::activeWindow());
  takeFormFont(&dialog, dialog.parentWidget());
  dialog.setWindowTitle(boxTitle(title));
  dialog.setLabelText(prompt);
  dialog.setTextEchoMode(QLineEdit::Normal);
  dialog.setTextValue(defaultText);
  // Cancel or Escape gives nullopt, so an accepted empty text stays distinct from no answer.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

std::optional<LogInAnswer> QtUi::logInBox(const QString& prompt, const QString& userId) {
  EventsOutsideWork outside;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("dlgLogIn"));
  takeFormFont(&dialog, dialog.parentWidget());
  dialog.setWindowTitle(boxTitle({}));
  auto* form = new QFormLayout(&dialog);
  auto* text = new QLabel(prompt, &dialog);
  text->setWordWrap(true);
  form->addRow(text);
  auto* user = new QLineEdit(userId, &dialog);
  user->setObjectName(QStringLiteral("txtUserID"));
  auto* password = new QLineEdit(&dialog);
  password->setObjectName(QStringLiteral("txtPassword"));
  password->setEchoMode(QLineEdit::Password);
  // The & before U and P lets Alt+U and Alt+P jump to the two fields.
  form->addRow(QStringLiteral("使用者代號(&U):"), user);
  form->addRow(QStringLiteral("密碼(&P):"), password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A user id already known (a wrong password) leaves only the password to type.
  (userId.isEmpty() ? user : password)->setFocus();
  const bool wasBusy = busy_;
  if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = dialog.exec();
  if (wasBusy) QApplication::restoreOverrideCursor();
  if (result != QDialog::Accepted) return std::nullopt;
  LogInAnswer answer{user->text(), password->text()};
  password->clear();
  return answer;
}

std::optional<QString> QtUi::chooseFolder(const QString& title, const QString& start) {
  EventsOutsideWork outside;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
  const QString chosen =
      QFileDialog::getExistingDirectory(QApplication::activeWindow(), boxTitle(title), start);
  // getExistingDirectory gives an empty string when the dialog is cancelled, which becomes
  // nullopt.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::setBusyPointer(bool busy) {
  // Repeated calls with the same state do nothing, so each override pushed here is matched by
  // exactly one restore.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void QtUi::doEvents() {
  EventsOutsideWork outside;
  QCoreApplication::processEvents();
}

void QtUi::sendTab(bool backwards) {
  QWidget* target = QApplication::focusWidget();
  // With no widget holding the keyboard focus there is nowhere to send the key, so nothing
  // happens.
  if (!target) return;
  const Qt::KeyboardModifiers mods = backwards ? Qt::ShiftModifier : Qt::NoModifier;
  const int key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
  // Both press and release go straight to the focused widget, with Shift+Backtab for a backward
  // move, as Qt itself delivers Shift+Tab.
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// std::_Exit ends the process at once with the exit code: no destructors, atexit handlers or
// stream flushes run.
[[noreturn]] void QtUi::endProgram(int exitCode) { std::_Exit(exitCode); }

}  // namespace mat
