#pragma once
// SilentUi: the Ui services of the fuzz targets. Every box is answered at once and
// counted, nothing is kept, so a long run does not pile up records; ending the program
// is a fault the fuzzer must report.
#include <optional>

#include "platform/ui_services.h"

namespace mat::fuzz {

class SilentUi : public UiServices {
 public:
  int boxes = 0;

  int msgBox(const QString&, int, const QString&) override {
    ++boxes;
    return vbOK;
  }
  std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
    ++boxes;
    return std::nullopt;
  }
  void beep() override {}
  void setBusyPointer(bool) override {}
  void doEvents() override {}
  void sendTab(bool) override {}
  [[noreturn]] void endProgram(int) override { __builtin_trap(); }
};

// Sets a SilentUi in force the first time and returns it with its count cleared.
inline SilentUi& silentUi() {
  static SilentUi ui;
  setUi(&ui);
  ui.boxes = 0;
  return ui;
}

}  // namespace mat::fuzz
