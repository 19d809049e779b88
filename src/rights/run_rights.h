#pragma once
// The login handed over by the main menu (per-user settings store, application "SYS",
// section "OX": "OXMENUCNTSTR", "GrpID", "UserID") and the group's right to run this
// program, checked in the menu's database (OX_User, OX_Right).
#include <QString>

#include <memory>

class QObject;

namespace mat {

class Connection;

// The identity of the developer: user and group of a development run.
inline constexpr const char16_t* kDeveloperId = u"OXFEN";

// Takes the login over (and empties the handed-over values), checks that the user
// exists and that the group may run progId, and hides the buttons of form (children
// found by objectName) whose right the group lacks: cmdAddnew (AFlag), cmdQuery and
// cmdBrowse (QFlag), cmdUpdate (UFlag), cmdDelete (DFlag), cmdPrint (PFlag), each shown
// only for "Y". True when the program may run; on false, reason holds the text to show
// (the catalogue text of "ErrorNoUserRec" or "ErrorNoRunRight", or the rights SELECT
// when the group has no row). An unreachable menu database shows the catalogue text of
// "Connect_OXMENU_Fail" with the masked connection string. No login at all (nothing
// handed over, or an earlier start took it) tries no connection: the reason is the
// catalogue text of "Connect_OXMENU_Fail" and a line with that cause. Reading and
// emptying the handed-over values is one step of the store, so one hand-over lets one
// start in. Only a development run skips
// the check, as user and group OXFEN. Failures: ShowRunError "SetRight", false.
bool SetRight(const QString& progId, QString& reason, QObject* form = nullptr);

// The login the log-in box took (rights/login.h) when none was handed over: the next
// SetRight checks it in the menu database given instead of taking the store's.
void giveLogin(const QString& menuCntStr, const QString& grpId, const QString& userId);

// Why the last SetRight gave false. Refused: the rights tables refused (a user id the
// user table lacks, no rights row, run right "N"). StartError: everything that is no
// refusal: no login handed over (the reason then ends with a line saying whether none
// was ever handed over or an earlier start already used it), an unreachable, locked or
// damaged menu database, or a handed-over login that could not be emptied from the store
// (the program then refuses to run, since the login would stay usable for any later
// start).
enum class RightFailure { None, Refused, StartError };
RightFailure lastRightFailure();

// Stores the new password of the user (in its EncryptPwd form) with PwdUpdDate on gvCnt;
// true when the statement ran, whether or not a row changed. Failures: ShowRunError
// "UpdUserPwd" + CRLF + "SQL: " + the statement with the stored password masked, false.
bool UpdUserPwd(const QString& newPassword, const QString& userId);

// Opens menu on the menu database (gvMenuCntStr). When it cannot be opened, shows the
// catalogue text of "Connect_OXMENU_Fail" and the connection string with its passwords
// masked in a critical box, leaves that text in gvPrompt and gives false.
bool connectMenuDatabase(std::shared_ptr<Connection>& menu);

// The rights SELECT of a group on a program in OX_Right.
QString rightSelect(const QString& grpId, const QString& progId);

}  // namespace mat
