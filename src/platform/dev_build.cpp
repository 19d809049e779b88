/*
 * Pairs a compile-time development flag with a run-time switch that tests may flip; the switch
 * counts only when the flag is set.
 */
#include "platform/dev_build.h"

#include "platform/program_state.h"

namespace mat {
namespace {
#ifdef MAT318_DEV_BUILD
constexpr bool kDevBuild = true;
#else
constexpr bool kDevBuild = false;
#endif
bool g_devRun = kDevBuild;
const StateReset resetDevRun([] { g_devRun = kDevBuild; });
}  // namespace

bool isDevelopmentBuild() { return kDevBuild; }

bool developmentRun() { return kDevBuild && g_devRun; }

bool setDevelopmentRunForTest(bool on) {
  // Normal builds leave g_devRun untouched and report false.
  if constexpr (!kDevBuild) {
    (void)on;
    return false;
  }
  g_devRun = on;
  return true;
}

}  // namespace mat
