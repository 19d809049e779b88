/*
 * Each box is appended to boxes and then answered from its own queue. An empty queue gives the
 * first button for a message box and nullopt for the other boxes. The headless default answers the
 * same way, but ends the process with _Exit, so no destructors or atexit handlers run.
 */
#include "platform/test_ui.h"

#include <cstdlib>

namespace mat {

int RecordingUi::firstButton(int style) {
  // Only the low three bits hold the buttons; icons and default buttons start at 16. For example,
  // vbYesNo + vbQuestion = 36, and 36 & 7 = 4 gives vbYes.
  switch (style & 7) {
    case vbOKOnly:
    case vbOKCancel:
      return vbOK;
    case vbAbortRetryIgnore:
      return vbAbort;
    case vbYesNoCancel:
    case vbYesNo:
      return vbYes;
    case vbRetryCancel:
      return vbRetry;
  }
  return vbOK;
}

int RecordingUi::msgBox(const QString& text, int style, const QString& title) {
  boxes.append({RecordedBox::Message, text, style, title});
  return answers.isEmpty() ? firstButton(style) : answers.dequeue();
}

std::optional<QString> RecordingUi::inputBox(const QString& prompt, const QString& title,
                                             const QString&) {
  boxes.append({RecordedBox::Input, prompt, 0, title});
  return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

std::optional<LogInAnswer> RecordingUi::logInBox(const QString& prompt, const QString&) {
  boxes.append({RecordedBox::LogIn, prompt, 0, {}});
  return logIns.isEmpty() ? std::nullopt : logIns.dequeue();
}

std::optional<QString> RecordingUi::chooseFolder(const QString& title, const QString& start) {
  // A folder chooser is recorded with its start folder as the text.
  boxes.append({RecordedBox::Folder, start, 0, title});
  return folders.isEmpty() ? std::nullopt : folders.dequeue();
}

namespace {

class HeadlessUi : public RecordingUi {
 public:
  [[noreturn]] void endProgram(int exitCode) override { std::_Exit(exitCode); }
};

}  // namespace

UiServices& headlessUi() {
  static HeadlessUi headless;
  return headless;
}

}  // namespace mat
