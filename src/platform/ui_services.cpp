/*
 * Holds the installed Ui services and the count of open work scopes; a state reset clears both.
 */
#include "platform/ui_services.h"

#include "platform/program_state.h"

namespace mat {
namespace {

UiServices* g_ui = nullptr;
int g_workScopes = 0;
const StateReset resetUi([] {
  g_ui = nullptr;
  g_workScopes = 0;
});

}  // namespace

UiServices& ui() { return g_ui ? *g_ui : headlessUi(); }

void setUi(UiServices* services) { g_ui = services; }

int& openWorkScopes() { return g_workScopes; }

}  // namespace mat
