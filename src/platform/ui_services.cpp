#include "platform/ui_services.h"

#include "platform/program_state.h"
#include "platform/test_ui.h"

namespace mat {
namespace {

// Headless stand-in until a real implementation is installed: answers like RecordingUi
// but ends the process for real.
class HeadlessUi : public RecordingUi {
 public:
  [[noreturn]] void endProgram(int exitCode) override { std::_Exit(exitCode); }
};

UiServices* g_ui = nullptr;
int g_workScopes = 0;
const StateReset resetUi([] {
  g_ui = nullptr;
  g_workScopes = 0;
});

}  // namespace

UiServices& ui() {
  static HeadlessUi headless;
  return g_ui ? *g_ui : headless;
}

void setUi(UiServices* services) { g_ui = services; }

int& openWorkScopes() { return g_workScopes; }

}  // namespace mat
