#pragma once
// Advisory record edit locks: the columns EditInfo (holder; empty or NULL = free) and
// EditTime (server time of the last lock or release) of a lockable table. A maintenance
// screen checks before editing and always releases afterwards; a user warned that a row
// is held may take it over. Taking a free row is one conditional statement, so two
// workstations can never both be told they hold it.
#include <QString>

#include <functional>

namespace mat {

// Locks the row RNo = rno for this workstation (gvComputerName); true when it now holds
// it. A missing row shows the catalogue text of "ErrorRNo" and gives false; a row held
// elsewhere (this workstation's own name included) asks in a Yes/No box titled
// "資料使用中" whether to take it over. Failures: ShowRunError "TXChkLock", false.
bool TXChkLock(const QString& table, qint64 rno);

// Frees the row RNo = rno whoever holds it and stamps EditTime; true when it ran.
// Failures: ShowRunError "TXUnLock", false.
bool TXUnLock(const QString& table, qint64 rno);

// As TXChkLock for the rows of a condition written by the caller (as for getRec), held
// under gvUserID; a missing row shows "ErrorKey". Failures: ShowRunError "TXChkLockByKey".
bool TXChkLockByKey(const QString& table, const QString& condition);

// As TXUnLock for the rows of the condition. Failures: ShowRunError "TXUnLockByKEY".
bool TXUnLockByKEY(const QString& table, const QString& condition);

// Tests: runs hook in the check routines after the row was looked at and before it is
// taken. An empty hook removes it.
void setEditLockLookedHookForTest(std::function<void()> hook);

}  // namespace mat
