#include "rights/login.h"

#include <QDir>
#include <QFileInfo>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "app/values.h"
#include "db/client.h"
#include "platform/settings_store.h"
#include "platform/ui_services.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "text/scrambler.h"

namespace mat {
namespace {

const QString kParam = QStringLiteral("PARAM");
constexpr int kLogInTries = 3;

QString jetString(const QString& file) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file + u';';
}

// The INI's string, else the suite's file of that name beside the settings file.
QString iniOrSuiteFile(const QString& key, const QString& file) {
  const QString cnt = ReadIni(gvIniFile, kParam, key).trimmed();
  if (!cnt.isEmpty()) return cnt;
  const QString path = QFileInfo(gvIniFile).absoluteDir().filePath(file);
  return QFileInfo(path).isFile() ? jetString(path) : QString();
}

}  // namespace

SuiteConnections suiteConnections() {
  SuiteConnections c;
  c.mainCnt = iniOrSuiteFile(QStringLiteral("GCNT"), QStringLiteral("MAT318.MDB"));
  c.menuCnt = iniOrSuiteFile(QStringLiteral("OXMENUCNTSTR"), QStringLiteral("OXMENU.MDB"));
  c.password = passwordFromSettings(ReadIni(gvIniFile, kParam, QStringLiteral("DBPWD")));
  return c;
}

bool loginHandedOver() {
  const QStringList login = GetSettings(QStringLiteral("SYS"), QStringLiteral("OX"),
                                        {QStringLiteral("OXMENUCNTSTR"), QStringLiteral("UserID")});
  return !login[0].isEmpty() || !login[1].isEmpty();
}

std::optional<QString> checkLogIn(Connection& menu, const QString& userId,
                                  const QString& password) {
  if (userId.isEmpty()) return std::nullopt;
  Command cmd;
  // The command needs a shared owner; the caller keeps the connection alive.
  cmd.ActiveConnection = std::shared_ptr<Connection>(&menu, [](Connection*) {});
  cmd.CommandText = QStringLiteral("Select GrpID, UserPwd From OX_User Where UserID = ?");
  cmd.Parameters().Append(
      Command::CreateParameter({}, adVarWChar, adParamInput, userId.size(), userId));
  auto rs = cmd.Execute();
  if (rs->Eof()) return std::nullopt;
  const QString stored = valueText(rs->Fields(QStringLiteral("UserPwd")).Value());
  const QString given = EncryptPwd(password);
  // A password the stored form cannot hold (EncryptPwd gives empty text) matches nothing,
  // not a user kept without a password.
  if (given.isEmpty() && !password.isEmpty()) return std::nullopt;
  // The stored form is hexadecimal digits, written in either letter case.
  if (stored.compare(given, Qt::CaseInsensitive) != 0) return std::nullopt;
  return valueText(rs->Fields(QStringLiteral("GrpID")).Value());
}

std::optional<SuiteConnections> logInWhenNotHandedOver() {
  if (ChkDevIDE() || loginHandedOver()) return std::nullopt;
  SuiteConnections suite = suiteConnections();
  if (suite.mainCnt.isEmpty() || suite.menuCnt.isEmpty()) return std::nullopt;

  // The menu's string as the menu would hand it over: with the server's password.
  const QString menuCnt =
      suite.password.isEmpty() ? suite.menuCnt : withPassword(suite.menuCnt, suite.password);
  gvMenuCntStr = menuCnt;
  std::shared_ptr<Connection> menu;
  if (!connectMenuDatabase(menu)) ui().endProgram(1);

  int endCode = 1;
  std::optional<QString> group;
  QString userId;
  const bool asked = guardedSub(QStringLiteral("LogIn"), ShowRunError, [&] {
    for (int tries = 1; tries <= kLogInTries; ++tries) {
      std::optional<LogInAnswer> answer =
          ui().logInBox(QStringLiteral("沒有主選單交付的登入，請輸入使用者代號與密碼。"), userId);
      if (!answer) {
        endCode = 0;  // the user chose to end
        return;
      }
      userId = answer->userId.trimmed();
      group = checkLogIn(*menu, userId, answer->password);
      answer->password.fill(QChar(u' '));
      if (group) return;
      // The same words for an unknown user id and a wrong password.
      ui().msgBox(tries < kLogInTries ? QStringLiteral("使用者代號或密碼錯誤，請重新輸入。")
                                      : QStringLiteral("使用者代號或密碼錯誤三次，程式結束。"),
                  vbCritical, {});
    }
  });
  if (!asked || !group) ui().endProgram(endCode);
  giveLogin(menuCnt, *group, userId);
  return suite;
}

}  // namespace mat
