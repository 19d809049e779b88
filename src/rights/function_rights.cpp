/*
 * Decides whether the login group may run a program or use one of its flags, and disables the menu
 * actions of a form the group may not run. Each check reads the group's row for the program
 * through rightSelect, ChkRight on the main connection and EXEChkFlag on a connection opened from
 * its own connection string; a development login as the developer id passes every check without a
 * query.
 */
#include "rights/function_rights.h"

#include <QObject>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "app/values.h"
#include "db/client.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "text/paths.h"

namespace mat {

bool isDeveloperLogin() {
  const QString dev = QString::fromUtf16(kDeveloperId);
  // Both ids must equal the developer id, which getDeptRight sets on a development run.
  return ChkDevIDE() && gvGrpID == dev && gvUserID == dev;
}

QString flagColumn(const QString& letter) {
  static const std::pair<const char*, const char*> kLetters[] = {
      {"A", "AFlag"}, {"D", "DFlag"},  {"U", "UFlag"},  {"Q", "QFlag"},  {"P", "PFlag"},
      {"B", "PFlag"}, {"AA", "PFlag"}, {"AP", "PFlag"}, {"BA", "PFlag"}, {"BP", "PFlag"}};
  for (const auto& [l, column] : kLetters)
    if (letter == QLatin1String(l)) return QString::fromLatin1(column);
  return {};
}

bool ChkRight(const QString& grpId, const QString& progId) {
  if (isDeveloperLogin()) return true;
  return guarded(QStringLiteral("ChkRight"), ShowRunError, false, [&](bool& ok) {
    auto rs = mainConnection().Execute(rightSelect(grpId, progId));
    if (rs->Eof()) return;
    // No row for the group and program leaves false; "y" counts as "Y".
    ok = valueText(rs->Fields(QStringLiteral("RFlag")).Value()).toUpper() == u"Y";
  });
}

bool EXEChkFlag(const QString& grpId, const QString& progId, const QString& cntStr,
                const QString& letter) {
  if (isDeveloperLogin()) return true;
  return guarded(QStringLiteral("EXEChkFlag"), ShowRunError, false, [&](bool& ok) {
    std::shared_ptr<Connection> menu;
    if (!ConnectADO(cntStr, menu)) return;
    auto rs = menu->Execute(rightSelect(grpId, progId));
    if (rs->Eof()) return;
    const QString column = flagColumn(letter);
    if (column.isEmpty()) return;
    ok = valueText(rs->Fields(column).Value()).toUpper() == u"Y";
  });
}

void EnableMenu(QObject* form) {
  if (!form) return;
  for (QObject* item : form->findChildren<QObject*>()) {
    ignoreErrors({[&] {
      if (!item->inherits("QAction") || item->objectName().startsWith(QStringLiteral("menu")))
        return;
      // Only the program's own items carry a Tag. The actions Qt makes for itself - the
      // action of every menu and sub-menu, separators - have none and are left alone.
      const QVariant tag = item->property("Tag");
      if (!tag.isValid()) return;
      QString progId = tag.toString();
      // Tags name the program's file: a Windows path of the suite, or a path of ours.
      if (progId.contains(u'\\') || progId.contains(u'/')) progId = GetFileName(progId);
      progId = GetFileNameNoExt(progId);
      // Permitted items are left as they were: this only ever disables, so an item disabled
      // elsewhere stays disabled.
      if (!ChkRight(gvGrpID, progId)) item->setProperty("enabled", false);
    }});
  }
}

}  // namespace mat
