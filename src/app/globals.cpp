#include "app/globals.h"

namespace mat {

void resetGlobals() {
  for (QString* g : {&gvIniFile, &gvLogFile, &gvErrFile, &gvCustName, &gvCorpName, &gvCalendar,
                     &gvDateSep, &gvLogoFile, &gvComputerName, &gvAmtFmt, &gvUserID, &gvGrpID,
                     &gvMenuCntStr, &gvCntStr, &gvDBPwd, &gvDBType, &gvNowFunc, &gvWildcard,
                     &gvDateQuote, &gvNewRNoSQL, &gvSQL, &gvPrompt})
    g->clear();
}

}  // namespace mat
