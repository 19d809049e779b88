#pragma once
// Finer questions about the logged-in group's rights in OX_Right: may it run a program,
// does it hold one function right, which menu items to grey out.
#include <QString>

class QObject;

namespace mat {

// True when OX_Right (on gvCnt) gives the group RFlag "Y" (any letter case) on the
// program; no row or any other flag gives false. Failures: ShowRunError "ChkRight".
bool ChkRight(const QString& grpId, const QString& progId);

// True when the group holds the right of letter on the program in the menu database of
// cntStr: "A" AFlag, "D" DFlag, "U" UFlag, "Q" QFlag, "P" "B" "AA" "AP" "BA" "BP" PFlag,
// each "Y" in any letter case; any other letter (lower case included) gives false. A
// connection that cannot be opened gives false. Failures: ShowRunError "EXEChkFlag".
bool EXEChkFlag(const QString& grpId, const QString& progId, const QString& cntStr,
                const QString& letter);

// Disables every menu item (QAction child) of form whose objectName does not begin with
// "menu" and whose program - the file name without folder and extension of its "Tag"
// property - the group gvGrpID may not run (ChkRight). An action without a "Tag" property
// (a menu's own action, a separator) is not a program item and is skipped; an empty Tag
// names no program and disables its item. Never enables an item; errors are ignored.
void EnableMenu(QObject* form);

// The OX_Right column that a right letter reads; empty for a letter that reads none.
QString flagColumn(const QString& letter);

// In a development run only, user and group OXFEN hold every right without a query.
bool isDeveloperLogin();

}  // namespace mat
