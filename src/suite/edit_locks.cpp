/*
 * Takes and frees advisory row locks kept in a table's EditInfo (holder) and EditTime columns.
 * checkLock reads the row's holder and acts on what it finds. If the row is missing, it shows a
 * box. If the row is held, it asks whether to take the row over and then writes unconditionally.
 * If the row is free, it writes only on the condition that the row is still free, retrying when
 * another writer got there first. LockKind carries what differs between the RNo variant and the
 * caller-condition variant: label, WHERE text, holder name, texts and box style. Both variants
 * write gvSQL and gvPrompt. A test hook can run between the read and the write.
 */
#include "suite/edit_locks.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "platform/program_state.h"
#include "platform/ui_services.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/msg_catalog.h"
#include "text/sql_text.h"

namespace mat {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// What tells the two kinds of lock apart.
struct LockKind {
  QString label;
  QString where;             // " WHERE ..." of the row
  QString holder;            // the name written into EditInfo
  QString (*missingText)();  // text of the box for a missing row
  QString (*question)(const QString& info, const QString& time);
  int questionStyle;
  QString questionTitle;
};

// A function-local static, cleared at every program state reset by the StateReset below.
std::function<void()>& lookedHook() {
  static std::function<void()> hook;
  return hook;
}
const StateReset resetLookedHook([] { lookedHook() = nullptr; });

// The UPDATE that writes the lock's holder: bound to its "?" marker, never written into the
// statement.
QString setLock(const QString& table) {
  // EditTime comes from gvNowFunc, so SetDBType must have set the dialect before any lock
  // statement is built.
  return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
         QStringLiteral(" EditInfo = ?") + QStringLiteral(", ") + QStringLiteral(" EditTime = ") +
         gvNowFunc;
}

bool checkLock(const QString& table, const LockKind& kind) {
  return guarded(kind.label, ShowRunError, false, [&](bool& held) {
    // A row can go from free to held between the look and the take; then the new holder
    // is shown and asked about, as for a row that was held from the start.
    for (int attempt = 0; attempt < 3; ++attempt) {
      gvSQL = QStringLiteral("SELECT EditInfo, EditTime ") + QStringLiteral(" FROM ") + table +
              kind.where;
      auto rs = mainConnection().Execute(gvSQL);
      if (rs->Eof()) {
        rs->Close();
        gvPrompt = kind.missingText();
        ui().msgBox(gvPrompt, vbOKOnly, {});
        return;
      }
      // Only the first row read is looked at, even when a caller's condition matches several rows.
      const QString info = valueText(rs->Fields(QStringLiteral("EditInfo")).Value());
      const QString time = valueText(rs->Fields(QStringLiteral("EditTime")).Value());
      rs->Close();
      if (lookedHook()) lookedHook()();
      const QString take = setLock(table) + kind.where;
      const QVariantList holder{trimBlanks(kind.holder)};
      if (!info.isEmpty()) {
        gvPrompt = kind.question(info, time);
        if (ui().msgBox(gvPrompt, kind.questionStyle, kind.questionTitle) != vbYes) return;
        // A takeover writes whatever holder is there now, without re-checking.
        mainConnection().Execute(take, holder);
        held = true;
        return;
      }
      long affected = 0;
      // The condition lets only a still-free row be written. With several rows matched, any one
      // free row written counts as held.
      mainConnection().Execute(take + QStringLiteral(" AND (EditInfo IS NULL OR EditInfo = '')"),
                               holder, &affected);
      if (affected > 0) {
        held = true;
        return;
      }
    }
  });
}

bool unlock(const QString& label, const QString& table, const QString& where) {
  return guarded(label, ShowRunError, false, [&](bool& ok) {
    // Binds an empty holder, so the row is freed whoever holds it.
    mainConnection().Execute(setLock(table) + where, {QStringLiteral("")});
    ok = true;
  });
}

// rno is a number and is written straight in; keyWhere places the caller's condition text in
// parentheses exactly as given.
QString rnoWhere(qint64 rno) { return QStringLiteral(" WHERE RNo = ") + QString::number(rno); }
QString keyWhere(const QString& condition) { return QStringLiteral(" WHERE (") + condition + u')'; }

}  // namespace

void setEditLockLookedHookForTest(std::function<void()> hook) { lookedHook() = std::move(hook); }

bool TXChkLock(const QString& table, qint64 rno) {
  const LockKind kind{
      QStringLiteral("TXChkLock"),
      rnoWhere(rno),
      gvComputerName,
      [] { return OXMsg(QStringLiteral("ErrorRNo")); },
      [](const QString& info, const QString& time) {
        return QStringLiteral("<TXChkLOCK>") + kCrLf + QStringLiteral("本筆記錄已被工作站(") +
               info + QStringLiteral(")鎖定編輯") + kCrLf + QStringLiteral("    鎖定時間:") + time +
               kCrLf + QStringLiteral("    是否要繼續執行作業?");
      },
      vbExclamation + vbYesNo,
      QStringLiteral("資料使用中")};
  return checkLock(table, kind);
}

bool TXUnLock(const QString& table, qint64 rno) {
  return unlock(QStringLiteral("TXUnLock"), table, rnoWhere(rno));
}

bool TXChkLockByKey(const QString& table, const QString& condition) {
  const LockKind kind{
      QStringLiteral("TXChkLockByKey"),
      keyWhere(condition),
      gvUserID,
      [] { return QStringLiteral("ErrorKey"); },
      [](const QString& info, const QString& time) {
        return QStringLiteral("<TXChkLOCKByKey>") + kCrLf + QStringLiteral("USERID") + info +
               kCrLf + QStringLiteral("EDITTIME") + time + kCrLf + QStringLiteral("ConfirmEXEC?");
      },
      vbQuestion + vbYesNo,
      QString()};
  return checkLock(table, kind);
}

bool TXUnLockByKEY(const QString& table, const QString& condition) {
  return unlock(QStringLiteral("TXUnLockByKEY"), table, keyWhere(condition));
}

}  // namespace mat
