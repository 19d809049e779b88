/*
 * Registers a StateReset that empties each settings and scratch text of globals.h and restores the
 * command time-out; resetGlobals only calls resetProgramState, which this reset is registered
 * with.
 */
#include "app/globals.h"

#include "platform/program_state.h"

namespace mat {
namespace {

const StateReset resetSettings([] {
  for (QString* g :
       {&gvIniFile,    &gvLogFile,   &gvErrFile,      &gvCustName, &gvCorpName, &gvCalendar,
        &gvDateSep,    &gvLogoFile,  &gvComputerName, &gvAmtFmt,   &gvUserID,   &gvGrpID,
        &gvMenuCntStr, &gvCntStr,    &gvDBPwd,        &gvDBType,   &gvNowFunc,  &gvWildcard,
        &gvDateQuote,  &gvNewRNoSQL, &gvSQL,          &gvPrompt})
    g->clear();
  gvCmdTimeout = kDefaultCmdTimeout;
});

}  // namespace

void resetGlobals() { resetProgramState(); }

}  // namespace mat
