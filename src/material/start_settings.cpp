#include "material/start_settings.h"

#include <QStringList>

#include "app/error_report.h"
#include "app/settings.h"
#include "platform/settings_store.h"

namespace mat {

void initGlobalAndStore() {
  InitGlobal(QStringLiteral("OXPARAM.INI"));
  // The store holds the handed-over login: a store that others can read is closed to
  // them, once, and the LOG says so.
  const QStringList tightened = tightenSettingsStore();
  if (!tightened.isEmpty())
    WriteLog(QStringLiteral("個人設定檔的權限已收緊為僅限本人存取：") +
             tightened.join(QStringLiteral("、")));
}

}  // namespace mat
