#pragma once
// RecordingUi: the Ui services for tests and headless tools. Every box is recorded with
// its text, style and title and answered from a queue; "end the program" throws
// ProgramEnded so a test can catch it.
#include <QList>
#include <QQueue>
#include <QString>

#include <exception>

#include "platform/ui_services.h"

namespace mat {

struct RecordedBox {
  enum Kind { Message, Input, LogIn, Folder } kind = Message;
  QString text;
  int style = 0;
  QString title;
};

class RecordingUi : public UiServices {
 public:
  QList<RecordedBox> boxes;
  QQueue<int> answers;                        // msgBox answers; empty queue = first button's result
  QQueue<std::optional<QString>> inputs;      // inputBox answers; empty queue = cancelled
  QQueue<std::optional<LogInAnswer>> logIns;  // logInBox answers; empty queue = cancelled
  QQueue<std::optional<QString>> folders;     // chooseFolder answers; empty queue = cancelled
  int beeps = 0;
  bool busy = false;
  int pointerResets = 0;  // times the pointer was set back to the default arrow
  int doEventsCalls = 0;
  int tabs = 0;      // Tab sent forwards
  int backTabs = 0;  // Shift+Tab sent

  int msgBox(const QString& text, int style, const QString& title) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  // Recorded with the prompt (a log-in box) or the title and start folder (a chooser).
  std::optional<LogInAnswer> logInBox(const QString& prompt, const QString& userId) override;
  std::optional<QString> chooseFolder(const QString& title, const QString& start) override;
  void beep() override { ++beeps; }
  void setBusyPointer(bool b) override {
    busy = b;
    if (!b) ++pointerResets;
  }
  void doEvents() override { ++doEventsCalls; }
  void sendTab(bool backwards) override { backwards ? ++backTabs : ++tabs; }
  [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded(exitCode); }

  // The result of the first button of a style (vbOK for vbOKOnly/vbOKCancel, vbYes for
  // vbYesNo ...).
  static int firstButton(int style);
};

}  // namespace mat
