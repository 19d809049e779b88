/*
 * Registers once, on the first call, the AR PL Ming families as substitutes for the suite's Ming
 * names and the AR PL Kai families for its Kai names; the function-local static's initializer runs
 * only once, so later calls do nothing.
 */
#include "report/suite_fonts.h"

#include <QFont>
#include <QStringList>

namespace mat {

void substituteSuiteFonts() {
  static const bool done = [] {
    const QStringList ming{u"AR PL UMing TW"_qs, u"AR PL UMing TW MBE"_qs, u"AR PL UMing HK"_qs};
    const QStringList kai{u"AR PL UKai TW"_qs, u"AR PL UKai TW MBE"_qs, u"AR PL UKai HK"_qs};
    for (const char16_t* family : {u"新細明體", u"細明體", u"PMingLiU", u"MingLiU"})
      QFont::insertSubstitutions(QString::fromUtf16(family), ming);
    for (const char16_t* family : {u"標楷體", u"DFKai-SB"})
      QFont::insertSubstitutions(QString::fromUtf16(family), kai);
    return true;
  }();
  (void)done;
}

}  // namespace mat
