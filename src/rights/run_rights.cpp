#include "rights/run_rights.h"

#include <QObject>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "app/values.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "platform/program_state.h"
#include "platform/settings_store.h"
#include "platform/ui_services.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/msg_catalog.h"
#include "text/scrambler.h"
#include "text/sql_text.h"

namespace mat {

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kOx = QStringLiteral("OX");

RightFailure lastFailure = RightFailure::None;

// A login the log-in box gave in this process (menu connection, group, user); the next
// SetRight takes it instead of the store's.
std::optional<QStringList> givenLogin;
const StateReset forgetGivenLogin([] { givenLogin.reset(); });

// Why a start finds no login: none was ever handed over (the entries are absent), or an
// earlier start took it (they are there, emptied).
QString missingLoginCause(bool neverHandedOver) {
  if (neverHandedOver) return QStringLiteral("沒有主選單交付的登入，請由主選單啟動程式。");
  return QStringLiteral(
      "主選單交付的登入已被另一次啟動使用（每次交付只能啟動一次），請由主選單重新啟動。");
}

QString flag(Recordset& rs, const char* name) {
  return valueText(rs.Fields(QString::fromLatin1(name)).Value());
}

// Hides the buttons whose right the flags deny; errors are ignored, a missing button is
// skipped.
void hideDeniedButtons(QObject* form, Recordset& rs) {
  struct Rule {
    const char* flag;
    const char* buttons[2];
  };
  static const Rule kRules[] = {{"AFlag", {"cmdAddnew", nullptr}},
                                {"QFlag", {"cmdQuery", "cmdBrowse"}},
                                {"UFlag", {"cmdUpdate", nullptr}},
                                {"DFlag", {"cmdDelete", nullptr}},
                                {"PFlag", {"cmdPrint", nullptr}}};
  for (const Rule& rule : kRules) {
    QString value;
    ignoreErrors({[&] { value = flag(rs, rule.flag); }});
    if (value == u"Y") continue;
    for (const char* button : rule.buttons) {
      if (!button) continue;
      ignoreErrors({[&] {
        if (QObject* b = form->findChild<QObject*>(QString::fromLatin1(button)))
          b->setProperty("visible", false);
      }});
    }
  }
}

}  // namespace

bool connectMenuDatabase(std::shared_ptr<Connection>& menu) {
  if (ConnectADO(gvMenuCntStr, menu)) return true;
  const QString reason =
      connectFailureReason();  // before the catalogue lookup can replace the error
  gvPrompt = OXMsg(QStringLiteral("Connect_OXMENU_Fail")) + QStringLiteral("\r\n") +
             maskPasswords(gvMenuCntStr) + QStringLiteral("\r\n") + reason;
  ui().msgBox(gvPrompt, vbCritical, {});
  return false;
}

QString rightSelect(const QString& grpId, const QString& progId) {
  return QStringLiteral("Select * from OX_Right ") + QStringLiteral(" Where GrpID = ") +
         QuoteStr(grpId) + QStringLiteral(" And ProgID = ") + QuoteStr(progId);
}

RightFailure lastRightFailure() { return lastFailure; }

void giveLogin(const QString& menuCntStr, const QString& grpId, const QString& userId) {
  givenLogin = QStringList{menuCntStr, grpId, userId};
}

bool SetRight(const QString& progId, QString& reason, QObject* form) {
  lastFailure = RightFailure::StartError;
  std::shared_ptr<Connection> menu;
  std::shared_ptr<Recordset> rights;
  bool allowed = guarded(QStringLiteral("SetRight"), ShowRunError, false, [&](bool& ok) {
    reason.clear();
    gvMenuCntStr = GetSetting(kSys, kOx, QStringLiteral("OXMENUCNTSTR"));
    if (ChkDevIDE()) {
      gvGrpID = QString::fromUtf16(kDeveloperId);
      gvUserID = QString::fromUtf16(kDeveloperId);
      ok = true;
      return;
    }
    // Read and emptied in one step under the store's writers' lock: of programs started
    // on one hand-over exactly one takes it, and a menu handing over meanwhile is seen
    // whole or not at all. A login that stayed in the store would let any later start
    // run as this user.
    QStringList login;
    bool neverHandedOver = false;
    const QStringList keys = {QStringLiteral("OXMENUCNTSTR"), QStringLiteral("GrpID"),
                              QStringLiteral("UserID")};
    if (givenLogin) {
      login = *givenLogin;
      givenLogin.reset();
    } else if (!TakeSettings(kSys, kOx, keys, login, &neverHandedOver)) {
      // A store that cannot be written is no reason to refuse when it holds no login.
      const QString absentMark(QChar(1));
      login = GetSettings(kSys, kOx, keys, absentMark);
      neverHandedOver = login.count(absentMark) == login.size();
      for (QString& v : login)
        if (v == absentMark) v.clear();
      if (!login.join(QString()).isEmpty()) {
        reason = QStringLiteral("無法清除主選單交付的登入資料（設定檔 %1 無法寫入），程式不執行。")
                     .arg(settingsStoreFile());
        return;
      }
    }
    gvMenuCntStr = login[0];
    gvGrpID = login[1];
    gvUserID = login[2];
    if (gvMenuCntStr.isEmpty() && gvUserID.isEmpty()) {
      // No login: the menu database is not tried with an empty string (its driver error
      // would hide the cause); the suite's message with the cause is the reason.
      reason = OXMsg(QStringLiteral("Connect_OXMENU_Fail")) + QStringLiteral("\r\n") +
               missingLoginCause(neverHandedOver);
      return;
    }
    if (!connectMenuDatabase(menu)) return;
    auto user = menu->Execute(QStringLiteral("Select * from OX_User ") +
                              QStringLiteral(" Where UserID = ") + QuoteStr(gvUserID));
    if (user->Eof()) {
      reason = LocalMsg(QStringLiteral("ErrorNoUserRec"));
      // No user id at all is no login, not a user the table refuses.
      if (!gvUserID.isEmpty()) lastFailure = RightFailure::Refused;
      return;
    }
    const QString sql = rightSelect(gvGrpID, progId);
    rights = menu->Execute(sql);
    if (rights->Eof()) {
      reason = sql;
      lastFailure = RightFailure::Refused;
      return;
    }
    if (flag(*rights, "RFlag") == u"N") {
      reason = LocalMsg(QStringLiteral("ErrorNoRunRight"));
      lastFailure = RightFailure::Refused;
      return;
    }
    // The other flags are read here so that a broken rights row is reported as an error.
    for (const char* f : {"AFlag", "DFlag", "UFlag", "QFlag", "PFlag"}) flag(*rights, f);
    ok = true;
  });
  if (allowed) lastFailure = RightFailure::None;
  if (allowed && form && rights) hideDeniedButtons(form, *rights);
  return allowed;
}

bool UpdUserPwd(const QString& newPassword, const QString& userId) {
  const QString stored = CsvText(EncryptPwd(newPassword));
  const auto statement = [&](const QString& pwdLiteral) {
    return QStringLiteral("UPDATE ") + QStringLiteral("OX_User") +
           QStringLiteral(" SET UserPwd = ") + pwdLiteral + QStringLiteral(" , PwdUpdDate = ") +
           gvNowFunc + QStringLiteral(" WHERE UserID = ") + QuoteStr(userId);
  };
  bool ok = false;
  try {
    mainConnection().Execute(statement(stored));
    ok = true;
  } catch (...) {
    setErrFromCurrentException();
    // The label goes into the ERR file: the stored password is shown masked.
    ShowRunError(QStringLiteral("UpdUserPwd") + QStringLiteral("\r\n") + QStringLiteral("SQL: ") +
                 statement(QStringLiteral("'****'")));
  }
  return ok;
}

}  // namespace mat
