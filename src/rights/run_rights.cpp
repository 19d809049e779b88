#include "rights/run_rights.h"

#include <QObject>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "db/connect.h"
#include "db/connection_string.h"
#include "db/msg_catalog.h"
#include "db/db_globals.h"
#include "app/settings.h"
#include "platform/settings_store.h"
#include "platform/ui_services.h"
#include "text/scrambler.h"
#include "text/sql_text.h"

namespace mat {

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kOx = QStringLiteral("OX");

RightFailure lastFailure = RightFailure::None;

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
  const QString reason = connectFailureReason();  // before the catalogue lookup can replace the error
  gvPrompt = OXMsg(QStringLiteral("Connect_OXMENU_Fail")) + QStringLiteral("\r\n") + maskPasswords(gvMenuCntStr) +
             QStringLiteral("\r\n") + reason;
  ui().msgBox(gvPrompt, vbCritical, {});
  return false;
}

QString rightSelect(const QString& grpId, const QString& progId) {
  return QStringLiteral("Select * from OX_Right ") + QStringLiteral(" Where GrpID = ") + QuoteStr(grpId) +
         QStringLiteral(" And ProgID = ") + QuoteStr(progId);
}

RightFailure lastRightFailure() { return lastFailure; }

bool SetRight(const QString& progId, QString& reason, QObject* form) {
  lastFailure = RightFailure::Refused;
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
    // The three values from one state of the store, and emptied in one write: a menu
    // handing over meanwhile is seen whole or not at all.
    const QStringList login =
        GetSettings(kSys, kOx, {QStringLiteral("OXMENUCNTSTR"), QStringLiteral("GrpID"), QStringLiteral("UserID")});
    gvMenuCntStr = login[0];
    gvGrpID = login[1];
    gvUserID = login[2];
    QList<SettingEntry> cleared;
    for (const char* key : {"OXMENUCNTSTR", "GrpID", "UserID"})
      cleared.push_back(SettingEntry{kSys, kOx, QString::fromLatin1(key), QString()});
    // A login that stays in the store would let any later start run as this user.
    if (!SaveSettings(cleared)) {
      lastFailure = RightFailure::StartError;
      reason = QStringLiteral("無法清除主選單交付的登入資料（設定檔 %1 無法寫入），程式不執行。")
                   .arg(settingsStoreFile());
      return;
    }
    if (!connectMenuDatabase(menu)) return;
    auto user = menu->Execute(QStringLiteral("Select * from OX_User ") + QStringLiteral(" Where UserID = ") +
                              QuoteStr(gvUserID));
    if (user->Eof()) {
      reason = LocalMsg(QStringLiteral("ErrorNoUserRec"));
      return;
    }
    const QString sql = rightSelect(gvGrpID, progId);
    rights = menu->Execute(sql);
    if (rights->Eof()) {
      reason = sql;
      return;
    }
    if (flag(*rights, "RFlag") == u"N") {
      reason = LocalMsg(QStringLiteral("ErrorNoRunRight"));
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
    return QStringLiteral("UPDATE ") + QStringLiteral("OX_User") + QStringLiteral(" SET UserPwd = ") +
           pwdLiteral + QStringLiteral(" , PwdUpdDate = ") + gvNowFunc + QStringLiteral(" WHERE UserID = ") +
           QuoteStr(userId);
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
