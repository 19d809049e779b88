/*
 * Opens the program-wide connection gvCnt and picks the SQL dialect the rest of the program
 * writes. The connection string can come from the settings store handed over by the main menu,
 * from the caller, or from the settings file. Each path fills gvCntStr (and gvDBPwd where a
 * password is merged in), opens through ConnectADO, and only then calls SetDBType, which reads the
 * open connection's provider, string and ODBC product. From that it fills gvDBType, gvNowFunc,
 * gvWildcard, gvDateQuote and gvNewRNoSQL. Failures go through guarded with a label and a report
 * style, and most routines return false; the connection-by-parts, server-date and error-list
 * routines are the exceptions.
 */
#include "suite/connect.h"

#include "app/clock.h"
#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "db/backend.h"
#include "db/backend_choice.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "platform/busy_pointer.h"
#include "platform/settings_store.h"
#include "platform/ui_services.h"
#include "suite/db_globals.h"
#include "text/scrambler.h"

namespace mat {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// True when needle occurs in text at the second character or later, letter case aside.
bool containsAfterFirst(const QString& text, const QString& needle) {
  // A match at index 0 does not count. For example, "SQLOLEDB;..." gives false, while
  // "Provider=SQLOLEDB" finds the needle at 9 and gives true.
  return text.indexOf(needle, 0, Qt::CaseInsensitive) >= 1;
}

bool hasPassword(const QString& cntStr) { return ParsedConnectionString(cntStr).hasPassword(); }

// A database server's statements are bounded, so that a frozen server cannot hold the
// program for ever; a database file keeps no limit (its lock waits have their own).
long serverCommandTimeout(const QString& cntStr) {
  const ParsedConnectionString cs(cntStr);
  const auto kind = chooseBackend(cs, cs.trimmedValue({"Provider"}));
  // A provider for which chooseBackend picks no kind also gets 0, which means no command limit.
  return kind && *kind != BackendKind::File ? gvCmdTimeout : 0;
}

// A new connection with the given time-outs, opened on cntStr; throws on failure with
// the new, unopened connection left in cnt.
void openNew(std::shared_ptr<Connection>& cnt, const QString& cntStr, long connectTimeout) {
  // cnt is replaced before Open, so a failing Open leaves the new, unopened object in cnt, and the
  // caller's previous connection is released here.
  cnt = std::make_shared<Connection>();
  cnt->setConnectionTimeout(connectTimeout);
  cnt->setCommandTimeout(serverCommandTimeout(cntStr));
  cnt->Open(cntStr);
}

// The settings-file connection of SetINIGCNT and InitINIgCNT; askPassword tells whether
// the string read needs the password asked.
bool connectFromIni(const QString& label, bool (*askPassword)(const QString&)) {
  return guarded(label, LogRunError, false, [&](bool& ok) {
    gvCntStr = ReadIni(gvIniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
    if (askPassword(gvCntStr)) {
      // A cancelled box gives an empty password, which is still written into the string and tried.
      gvDBPwd = ui().inputBox(maskPasswords(gvCntStr), QStringLiteral("資料庫連線密碼"),
                              QStringLiteral("****"))
                    .value_or(QString());
      gvCntStr = withPassword(gvCntStr, gvDBPwd, PasswordKey::Plain);
    }
    // ConnectADO has already logged the failure; ok stays false and the dialect variables keep
    // their values.
    if (!ConnectADO(gvCntStr, gvCnt)) return;
    SetDBType(gvCnt.get());
    ok = true;
  });
}

}  // namespace

Connection& mainConnection(Connection* cnt) {
  if (cnt) return *cnt;
  // Reached when no connection is passed and gvCnt was never opened or has been reset.
  if (!gvCnt) throw RunError(errObjectClosed, QStringLiteral("Object variable not set"));
  return *gvCnt;
}

bool InitGCNT(const QString& appId) {
  // A development run ignores the settings store; InitGCNTWith then reads the settings file
  // itself.
  if (ChkDevIDE()) return InitGCNTWith({}, {});
  const QString id = appId.isEmpty() ? GetSetting(QStringLiteral("SYS"), QStringLiteral("OX"),
                                                  QStringLiteral("APID"))
                                     : appId;
  const QStringList handed = {GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("ADOCntStr"), id),
                              GetSetting(QStringLiteral("OX_FEN"), QStringLiteral("DBPWD"), id)};
  // InitGCNTWith takes the password in clear, so the scrambled value from the store goes through
  // Encrypt with scrambleKey first.
  return InitGCNTWith(handed[0], Encrypt(handed[1], scrambleKey()));
}

bool InitGCNTWith(const QString& cntStr, const QString& dbPwd) {
  // The box is shown inside the handler; the program ends outside it, so ending is never
  // taken for an error of this routine.
  bool mustEnd = false;
  // Used as "return refuse(...)" inside the handler, so showing the box and leaving the handler
  // are one step with ok still false.
  auto refuse = [&](const QString& text, int style) {
    ui().msgBox(text, style, {});
    mustEnd = true;
  };
  const bool ok = guarded(QStringLiteral("basADODB_InitGCNT"), ShowRunError, false, [&](bool& ok) {
    // The development path uses the file's string unchanged, without withPassword, leaves gvPrompt
    // alone, and shows an OK-only box instead of a critical one.
    if (ChkDevIDE()) {
      gvCntStr = ReadIni(gvIniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
      if (!ConnectADO(gvCntStr, gvCnt))
        return refuse(QStringLiteral("連線失敗!") + kCrLf + maskPasswords(gvCntStr) + kCrLf +
                          connectFailureReason(),
                      vbOKOnly);
      SetDBType(gvCnt.get());
      ok = true;
      return;
    }
    gvCntStr = cntStr;
    gvDBPwd = dbPwd;
    // Checked before withPassword so that an empty string is reported as not handed over rather
    // than as a failed connection.
    if (gvCntStr.isEmpty()) {
      // The suite's text, then why: nothing was handed over.
      gvPrompt = QStringLiteral("未設定連線字串!") + kCrLf +
                 QStringLiteral("請系統管理人員檢查主選單系統設定") + kCrLf +
                 QStringLiteral("沒有主選單交付的登入，請由主選單啟動程式。");
      return refuse(gvPrompt, vbCritical);
    }
    gvCntStr = withPassword(gvCntStr, gvDBPwd);
    if (!ConnectADO(gvCntStr, gvCnt)) {
      gvPrompt = QStringLiteral("連線失敗!") + kCrLf + maskPasswords(gvCntStr) + kCrLf +
                 connectFailureReason();
      return refuse(gvPrompt, vbCritical);
    }
    SetDBType(gvCnt.get());
    ok = true;
  });
  // When mustEnd is set, ok is false.
  if (mustEnd) ui().endProgram(1);
  return ok;
}

bool SetINIGCNT() {
  // Asks whenever the string carries no password key of its own.
  return connectFromIni(QStringLiteral("basADODB_SetINIGCNT"),
                        [](const QString& s) { return !hasPassword(s); });
}

bool InitINIgCNT() {
  return connectFromIni(QStringLiteral("basADODB_InitINIgCNT"), [](const QString& s) {
    // Needs both "SQLOLE" at the second character or later and no password. A string that starts
    // with "SQLOLE" is never asked.
    return containsAfterFirst(s, QStringLiteral("SQLOLE")) && !hasPassword(s);
  });
}

bool ConnectADO(const QString& cntStr, std::shared_ptr<Connection>& cnt) {
  return guarded(QStringLiteral("ConnectADO"), LogRunError, false, [&](bool& ok) {
    // Connection limit 10 s; the command limit follows serverCommandTimeout, so a server gets
    // gvCmdTimeout and a file gets none.
    openNew(cnt, cntStr, 10);
    ok = true;
  });
}

// Err() is the current error, so this must be read right after ConnectADO returns false, before
// another call replaces it.
QString connectFailureReason() { return maskPasswords(Err().description.trimmed()); }

bool ConnectMDB(const QString& path, std::shared_ptr<Connection>& cnt) {
  return guarded(QStringLiteral("ConnectMDB"), ShowRunError, false, [&](bool& ok) {
    // The string carries an empty database password key.
    openNew(cnt,
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
                QStringLiteral(";Jet OLEDB:Database Password=;"),
            3);
    ok = true;
  });
}

bool ConnectSQL(const QString& server, const QString& database, const QString& userId,
                const QString& password, std::shared_ptr<Connection>& cnt) {
  // Unlike the other openers this one does not use guarded. It catches every exception, turns it
  // into the current error, and lets AskRunError report it under a label with server and database
  // joined by "-".
  bool ok = false;
  try {
    cnt = std::make_shared<Connection>();
    cnt->setConnectionTimeout(7);
    // Set directly rather than through serverCommandTimeout, because the provider is fixed to a
    // server here.
    cnt->setCommandTimeout(gvCmdTimeout);
    cnt->setProvider(QStringLiteral("SQLOLEDB"));
    cnt->setProperty(QStringLiteral("Data Source"), server);
    cnt->setProperty(QStringLiteral("Initial Catalog"), database);
    cnt->setProperty(QStringLiteral("User ID"), userId);
    cnt->setProperty(QStringLiteral("Password"), password);
    {
      // Scoped only around Open, so the busy pointer is gone before any error box is shown.
      const BusyPointer busy;
      cnt->Open();
    }
    ok = true;
  } catch (...) {
    setErrFromCurrentException();
    AskRunError(QStringLiteral("ConnectSQL") + server + u'-' + database);
  }
  return ok;
}

bool ConnectADB(const QString& cntStr) {
  return guarded(QStringLiteral("ConnectADB"), ShowRunError, false, [&](bool& ok) {
    // Writes into gvCnt itself: a failed open leaves gvCnt holding the unopened connection.
    openNew(gvCnt, cntStr, 7);
    ok = true;
  });
}

QString dialectKey(const QString& provider, const QString& cntStr, const QString& dbmsName) {
  // Checked before the provider, so a PostgreSQL driver named in an ODBC string wins over
  // "MSDASQL".
  if (containsAfterFirst(cntStr, QStringLiteral("PostgreSQL"))) return QStringLiteral("POSTGRE");
  // For example, "SQLOLEDB.1" gives "SQLOLED", and "Microsoft.Jet.OLEDB.4.0" gives "MICROSO".
  const QString key = provider.left(7).toUpper();
  if (key != u"MSDASQL" || dbmsName.isEmpty()) return key;
  // An ODBC source: the product the driver reports. Our SQLite files stand in for Access
  // files and take their dialect.
  const std::pair<const char16_t*, const char*> products[] = {
      {u"PostgreSQL", "POSTGRE"}, {u"SQL Server", "SQLOLED"}, {u"Oracle", "MSDAORA"},
      {u"SQLite", "MICROSO"},     {u"ACCESS", "MICROSO"},
  };
  // The first entry whose name occurs in dbmsName wins. For example, "Microsoft SQL Server" gives
  // "SQLOLED".
  for (const auto& [name, k] : products)
    if (dbmsName.contains(QStringView(name), Qt::CaseInsensitive)) return QString::fromLatin1(k);
  // A product without a dialect of its own gets plain SQL, not another product's forms.
  return QString::fromLatin1(kPlainDialectKey);
}

void applyDialect(const QString& key) {
  struct Dialect {
    const char* key;
    const char16_t* dbType;
    const char16_t* nowFunc;
    const char16_t* dateQuote;
    const char16_t* newRNoSQL;
  };
  static const Dialect kDialects[] = {
      {"SQLOLED", u"MS_SQL", u"getDate()", u"'", u" SELECT @@IDENTITY AS 'NewRNo' "},
      {"MSDAORA", u"ORACLE", u"SYSDATE", u"TO_DATE", u" SELECT @@IDENTITY AS 'NewRNo' "},
      {"MSDASQL", u"PG_SQL", u"now()", u"'", u" SELECT lastval() AS NewRNo "},
      {"MICROSO", u"ACCESS", u"now()", u"#", u" SELECT @@IDENTITY AS 'NewRNo' "},
      {"POSTGRE", u"PG_SQL", u"now()", u"'", u" SELECT lastval() AS NewRNo "},
      {kPlainDialectKey, u"SQL_DB", u"CURRENT_TIMESTAMP", u"'", u" SELECT @@IDENTITY AS 'NewRNo' "},
  };
  // A key found in no row gets "SQL_DB" with getDate(). That differs from kPlainDialectKey's
  // CURRENT_TIMESTAMP, though the type name is the same.
  static const Dialect kOther = {"", u"SQL_DB", u"getDate()", u"'",
                                 u" SELECT @@IDENTITY AS 'NewRNo' "};
  const Dialect* d = &kOther;
  for (const Dialect& candidate : kDialects)
    if (key == QLatin1String(candidate.key)) d = &candidate;
  gvDBType = QString::fromUtf16(d->dbType);
  gvNowFunc = QString::fromUtf16(d->nowFunc);
  gvWildcard = QStringLiteral("%");
  // For "MSDAORA" this holds the function name TO_DATE rather than a quote character.
  gvDateQuote = QString::fromUtf16(d->dateQuote);
  gvNewRNoSQL = QString::fromUtf16(d->newRNoSQL);
}

void SetDBType(Connection* cnt, const QString& key) {
  guardedSub(QStringLiteral("basADODB_SetDBType"), ShowRunError, [&] {
    Connection* c = cnt ? cnt : gvCnt.get();
    QString k;
    if (c) {
      const QString provider = c->Provider();
      const auto backend = c->backend();
      k = dialectKey(provider, c->ConnectionString(), backend ? backend->dbmsName() : QString());
      // Said once a run: which product it is, so that a wrong result can be traced to it.
      static bool told = false;
      // The static flag makes the message appear once per run, however many connections map to the
      // plain dialect.
      if (k == QLatin1String(kPlainDialectKey) && !told) {
        told = true;
        WriteLog(QStringLiteral("ODBC 資料庫產品 %1 沒有專屬的 SQL 方言，使用標準 SQL")
                     .arg(backend->dbmsName()));
      }
    }
    // A given key overrides the computed one; the log line above still follows the computed key.
    if (!key.isEmpty()) k = key;
    // With neither a connection nor a key, ShowRunError reports the error and the dialect
    // variables keep their values.
    if (!c && key.isEmpty())
      throw RunError(errObjectClosed, QStringLiteral("Object variable not set"));
    applyDialect(k);
  });
}

QVariant GetDBServerDate() {
  return guarded(QStringLiteral("GetDBServerDate"), ShowRunError, QVariant(),
                 [&](QVariant& result) {
                   // Uses only the provider's first seven characters, not dialectKey. A PostgreSQL
                   // ODBC string under "MSDASQL" therefore gets the local time, and any other key
                   // gives Null.
                   const QString key = mainConnection().Provider().left(7).toUpper();
                   QString sql;
                   if (key == u"SQLOLED")
                     sql = QStringLiteral("Select getdate() as SysDate");
                   else if (key == u"MSDAORA")
                     sql = QStringLiteral("Select SysDate From Dual");
                   else if (key == u"MICROSO")
                     sql = QStringLiteral("Select Now() as SysDate");
                   else if (key == u"MSDASQL") {
                     result = nowLocal();
                     return;
                   } else
                     return;
                   auto rs = gvCnt->Execute(sql);
                   // An empty result leaves the Null result.
                   if (!rs->Eof()) result = rs->Fields(0).Value();
                   rs->Close();
                 });
}

void ShowADOErrors(const Connection& cnt) {
  try {
    const ErrorList& errors = cnt.Errors();
    // An empty list shows no box.
    if (errors.Count() == 0) return;
    QString text;
    for (int i = 0; i < errors.Count(); ++i) {
      const DbError& e = errors.Item(i);
      text += QStringLiteral("錯誤代號: ") + QString::number(e.Number) + kCrLf +
              QStringLiteral("   說明: ") + e.Description + kCrLf + QStringLiteral("   來源: ") +
              e.Source + kCrLf + QStringLiteral("   SQL State: ") + e.SQLState + kCrLf +
              QStringLiteral("   Native Error: ") + QString::number(e.NativeError) + kCrLf;
    }
    text +=
        kCrLf + kCrLf + QStringLiteral("    ADO Error Count: ") + QString::number(errors.Count());
    ui().msgBox(text, vbCritical, {});
  } catch (...) {
  }
}

}  // namespace mat
