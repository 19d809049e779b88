#pragma once
// ConsoleUi: the Ui services of a run without a window (the batch report). Every box is
// written to standard error as one line (title: text); a question is answered No, so a
// failing step stops instead of going on; ending the program throws ProgramEnded for the
// caller to turn into the process's exit code.
#include <QString>

#include "platform/ui_services.h"

namespace mat {

class ConsoleUi : public UiServices {
 public:
  int msgBox(const QString& text, int style, const QString& title) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  void beep() override {}
  void setBusyPointer(bool) override {}
  void doEvents() override {}
  void sendTab(bool) override {}
  [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded(exitCode); }

  int shown = 0;  // boxes written so far
};

}  // namespace mat
