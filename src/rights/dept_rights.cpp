/*
 * Loads the logged-in group's department list into gvDeptRight and checks a department code
 * against it; CheckDeptRight reads only what getDeptRight left, so every department passes until a
 * list has been loaded.
 */
#include "rights/dept_rights.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "app/values.h"
#include "db/client.h"
#include "platform/settings_store.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "text/sql_text.h"

namespace mat {

bool getDeptRight() {
  return guarded(QStringLiteral("getDeptRight"), ShowRunError, false, [&](bool& found) {
    // Cleared first, so any return before the end leaves an empty list, that is, no restriction.
    gvDeptRight.clear();
    const QString sys = QStringLiteral("SYS"), ox = QStringLiteral("OX");
    gvMenuCntStr = GetSetting(sys, ox, QStringLiteral("OXMENUCNTSTR"));
    if (ChkDevIDE()) {
      gvGrpID = gvUserID = QString::fromUtf16(kDeveloperId);
      found = true;
      return;
    }
    gvGrpID = GetSetting(sys, ox, QStringLiteral("GrpID"));
    gvUserID = GetSetting(sys, ox, QStringLiteral("UserID"));
    std::shared_ptr<Connection> menu;
    if (!connectMenuDatabase(menu)) return;
    auto rs = menu->Execute(QStringLiteral("Select * from OX_grp ") +
                            QStringLiteral(" Where GrpID = ") + QuoteStr(gvGrpID));
    if (rs->Eof()) return;
    QString list = trimBlanks(valueText(rs->Fields(QStringLiteral("Remark")).Value()));
    if (!list.contains(u'#')) list.clear();
    // A Remark "D01#D02#" becomes "#D01#D02#", so each code in it sits between two "#".
    if (!list.isEmpty()) list.prepend(u'#');
    gvDeptRight = list;
    found = true;
  });
}

bool CheckDeptRight(QString& department) {
  return guarded(QStringLiteral("bmLUMO_CheckDeptRight"), ShowRunError, false, [&](bool& ok) {
    if (department.isEmpty() || gvDeptRight.isEmpty()) {
      ok = true;
      return;
    }
    // Department "D01X" becomes "#D01" and is found in "#D01#D02#".
    department = u'#' + department.left(3);
    ok = gvDeptRight.contains(department, Qt::CaseSensitive);
  });
}

}  // namespace mat
