// Connection set-up: the start-up connection handed over by the main menu, the dialect
// taken from a connection, the smaller connection routines and the error box.
#include <QFile>

#include <QRegularExpression>
#include "app/settings.h"
#include "db/connection_string.h"
#include "platform/cp950.h"
#include "platform/dev_build.h"
#include "platform/settings_store.h"
#include "suite/connect.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"
#include "text/dates.h"
#include "text/scrambler.h"

namespace mat::test {
namespace {

// No database is needed, because SetDBType reads only an unopened Connection's provider and
// string.
class Dialect : public MatTest {};

// A non-empty key wins over everything. Next, a string naming postgresql wins over the provider,
// and MSDASQL is taken as PostgreSQL. An unknown provider or key gives SQL_DB. In these cases only
// PG_SQL reads lastval(), and every case gets gvWildcard "%".
TEST_F(Dialect, TakenFromProviderOrStringOrKey) {
  struct Case {
    const char* name;
    QString provider, cntStr, key;
    QString dbType, nowFunc, dateQuote, newRNoSQL;
  } cases[] = {
      {"SQL Server provider", "SQLOLEDB.1", "Data Source=s", "", "MS_SQL", "getDate()", "'",
       " SELECT @@IDENTITY AS 'NewRNo' "},
      {"Oracle provider", "MSDAORA", "", "", "ORACLE", "SYSDATE", "TO_DATE",
       " SELECT @@IDENTITY AS 'NewRNo' "},
      {"ODBC is taken as PostgreSQL", "MSDASQL.1", "DSN=x", "", "PG_SQL", "now()", "'",
       " SELECT lastval() AS NewRNo "},
      {"Jet provider", "Microsoft.Jet.OLEDB.4.0", "Data Source=a", "", "ACCESS", "now()", "#",
       " SELECT @@IDENTITY AS 'NewRNo' "},
      {"string naming PostgreSQL wins over the provider", "SQLOLEDB", "Provider=postgresql;Host=h",
       "", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
      {"unknown provider is a generic server", "SQLNCLI11", "", "", "SQL_DB", "getDate()", "'",
       " SELECT @@IDENTITY AS 'NewRNo' "},
      {"a given key wins over the connection", "SQLOLEDB", "", "MICROSO", "ACCESS", "now()", "#",
       " SELECT @@IDENTITY AS 'NewRNo' "},
      {"an unknown key gives the generic server", "Microsoft.Jet.OLEDB.4.0", "", "WHATEVER",
       "SQL_DB", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
  };
  for (const Case& c : cases) {
    Connection cnt;  // never opened: provider and string are all SetDBType reads
    cnt.setProvider(c.provider);
    cnt.setConnectionString(c.cntStr);
    // Each case sets all five globals afresh, so nothing carries over from the previous case.
    SetDBType(&cnt, c.key);
    EXPECT_EQ(gvDBType, c.dbType) << c.name;
    EXPECT_EQ(gvNowFunc, c.nowFunc) << c.name;
    EXPECT_EQ(gvWildcard, "%") << c.name;
    EXPECT_EQ(gvDateQuote, c.dateQuote) << c.name;
    EXPECT_EQ(gvNewRNoSQL, c.newRNoSQL) << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Each test starts as a normal run, with no global connection and an error log of its own in the
// temp folder. Any gvCnt it sees is therefore one the routine under test opened.
class ConnectSetUp : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    setDevelopmentRunForTest(false);  // a development build starts as a development run
    gvErrFile = tmpPath("MAT318.ERR");
    // Without this reset, a connection left open by an earlier test could satisfy the State()
    // checks.
    gvCnt.reset();
  }
  // What the main menu leaves for application id "APP1": the string without its
  // password, and the password scrambled.
  void handOver(const QString& cntStr, const QString& password) {
    // InitGCNT finds the application id under SYS/OX/APID, then the string and the scrambled
    // password under that id in OX_FEN.
    SaveSetting("SYS", "OX", "APID", "APP1");
    SaveSetting("OX_FEN", "ADOCntStr", "APP1", cntStr);
    SaveSetting("OX_FEN", "DBPWD", "APP1", Encrypt(password, scrambleKey()));
  }
  // Both sections are removed so a later test never finds this hand-over.
  void TearDown() override {
    DeleteSetting("SYS");
    DeleteSetting("OX_FEN");
    DbTest::TearDown();
  }
  // Reads the log as CP950 text, or gives "" when nothing was logged.
  QString errFileText() {
    QFile f(gvErrFile);
    return f.open(QIODevice::ReadOnly) ? fromCp950(f.readAll()) : QString();
  }
};

// On PostgreSQL the password is cut out of the string and handed over separately. InitGCNT must
// then rebuild a working string from the scrambled setting. Other backends hand over an empty
// password.
TEST_P(ConnectSetUp, InitGCNTOpensTheHandedOverConnectionWithItsPassword) {
  QString cntStr = db->connectionString();
  QString password;
  if (isPostgres()) {
    password = *connectionStringValue(cntStr, {"Password"});
    cntStr = cntStr.replace(";Password=" + password, "");
  }
  handOver(cntStr, password);
  EXPECT_TRUE(InitGCNT());
  ASSERT_TRUE(gvCnt);
  EXPECT_EQ(gvCnt->State(), adStateOpen);
  EXPECT_EQ(gvDBType, GetParam().dbType);
  EXPECT_EQ(gvDBPwd, password);
  EXPECT_EQ(scalar(*gvCnt, "SELECT count(*) FROM xxPARAM"), "0");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// The missing string for "NOAPP" gives exactly one critical box, and the routine ends by throwing
// ProgramEnded rather than returning.
TEST_P(ConnectSetUp, InitGCNTWithoutConnectionStringEndsTheProgram) {
  EXPECT_THROW(InitGCNT("NOAPP"), ProgramEnded);
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text,
            "未設定連線字串!"
            "\r\n請系統管理人員檢查主選單系統設定\r\n沒有主選單交付的登入，請由主選單啟動程式。");
  EXPECT_EQ(ui.boxes[0].style, vbCritical);
}

// The string is made to fail: on PostgreSQL the database name is prefixed with "nosuchdb",
// elsewhere a missing .mdb is used. The password is always the handed-over secret. It must show
// only as **** in the box and must appear in no box, in gvPrompt or in the log.
TEST_P(ConnectSetUp, RefusedConnectionShowsTheStringWithPasswordMaskedAndEnds) {
  const QString secret = "S3cret-pw";
  const QString bad = isPostgres()
                          ? db->connectionString().replace("Database=", "Database=nosuchdb")
                          : "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + tmpPath("none.mdb");
  // Removing any ";Password=…" means only the handed-over secret is used.
  handOver(QString(bad).remove(QRegularExpression(";Password=[^;]*")), secret);
  EXPECT_THROW(InitGCNT(), ProgramEnded);
  ASSERT_FALSE(ui.boxes.isEmpty());
  const RecordedBox& box = ui.boxes.last();
  EXPECT_TRUE(box.text.startsWith("連線失敗!\r\n")) << box.text.toStdString();
  EXPECT_EQ(box.style, vbCritical);
  EXPECT_TRUE(box.text.contains("****"));
  for (const RecordedBox& b : ui.boxes)
    EXPECT_FALSE(b.text.contains(secret)) << b.text.toStdString();
  EXPECT_FALSE(gvPrompt.contains(secret));
  EXPECT_FALSE(errFileText().contains(secret));
  EXPECT_TRUE(errFileText().contains("(ConnectADO)"));  // the attempt is logged silently
  // After the string stands the driver's reason, as the ERR record of the attempt has it.
  const QString why = box.text.section("\r\n", 2);
  EXPECT_FALSE(why.trimmed().isEmpty()) << box.text.toStdString();
  EXPECT_TRUE(errFileText().contains("     " + why)) << why.toStdString();
  if (isPostgres()) {
    EXPECT_TRUE(why.contains("password authentication failed"))
        << why.toStdString();  // the wrong password
  }
}

// ConnectADO only logs, and it leaves c as the new closed connection. ConnectMDB, ConnectSQL and
// ConnectADB each show a box labelled with the routine; ConnectSQL's label adds server and
// database. style & 7 keeps the button bits, showing the SQL Server box asks Yes/No.
TEST_P(ConnectSetUp, SmallerConnectionRoutinesReportTheirOwnWay) {
  std::shared_ptr<Connection> c;
  EXPECT_TRUE(ConnectADO(db->connectionString(), c));
  EXPECT_EQ(c->State(), adStateOpen);

  EXPECT_FALSE(ConnectADO("Provider=SQLOLEDB;Data Source=x;Password=zz9", c));
  ASSERT_TRUE(c);  // the new, unopened connection
  EXPECT_EQ(c->State(), adStateClosed);
  EXPECT_TRUE(ui.boxes.isEmpty());  // logged only

  EXPECT_FALSE(ConnectMDB(tmpPath("missing.mdb"), c));
  EXPECT_FALSE(ConnectSQL("srv", "db1", "sa", "pw", c));
  EXPECT_FALSE(ConnectADB("Provider=MSDAORA;Data Source=x"));
  EXPECT_EQ(reportedLabels(ui), QStringList({"ConnectMDB", "ConnectSQLsrv-db1", "ConnectADB"}));
  EXPECT_EQ(ui.boxes[1].style & 7, vbYesNo);  // the SQL Server box asks
  EXPECT_FALSE(ui.busy);
  EXPECT_FALSE(errFileText().contains("zz9"));

  // Given a working string, ConnectADB opens gvCnt itself.
  EXPECT_TRUE(ConnectADB(db->connectionString()));
  EXPECT_EQ(gvCnt->State(), adStateOpen);
}

TEST_P(ConnectSetUp, ServerDateAndErrorList) {
  ASSERT_TRUE(ConnectADB(db->connectionString()));
  const QVariant now = GetDBServerDate();
  if (isPostgres() && !isOdbc()) {
    EXPECT_TRUE(now.isNull());  // no clock query for this provider (ODBC gives the local time)
  } else {
    ASSERT_TRUE(readAsDate(now)) << now.toString().toStdString();
    // The server's date must be within 120 seconds of the local clock.
    EXPECT_LT(std::abs(readAsDate(now)->secsTo(QDateTime::currentDateTime())), 120);
  }

  // With an empty error list ShowADOErrors shows nothing. After the failed SELECT it shows one
  // critical box built from the first error's fields, ending with the count line.
  ShowADOErrors(*gvCnt);
  EXPECT_TRUE(ui.boxes.isEmpty());  // nothing to show
  EXPECT_THROW(gvCnt->Execute("SELECT * FROM NoSuchTable"), RunError);
  ShowADOErrors(*gvCnt);
  ASSERT_EQ(ui.boxes.size(), 1);
  const DbError& e = gvCnt->Errors()[0];
  EXPECT_EQ(ui.boxes[0].text, "錯誤代號: " + QString::number(e.Number) +
                                  "\r\n   說明: " + e.Description + "\r\n   來源: " + e.Source +
                                  "\r\n   SQL State: " + e.SQLState +
                                  "\r\n   Native Error: " + QString::number(e.NativeError) +
                                  "\r\n\r\n\r\n    ADO Error Count: 1");
  EXPECT_EQ(ui.boxes[0].style, vbCritical);
}

// SetINIGCNT reads GCNT from the PARAM section. It asks for a password only when the string has
// none, which here means the non-PostgreSQL backends. The typed answer is appended as
// ;Password="typed;pw";.
TEST_P(ConnectSetUp, SettingsFileStringAsksForAMissingPassword) {
  gvIniFile = tmpPath("OXPARAM.INI");
  const QString full = db->connectionString();  // holds a password on PostgreSQL only
  WriteIni(gvIniFile, "PARAM", "GCNT", full);
  // This queued input answers the password box.
  ui.inputs.enqueue(QString("typed;pw"));
  EXPECT_TRUE(SetINIGCNT());
  EXPECT_EQ(gvCnt->State(), adStateOpen);
  EXPECT_EQ(gvDBType, GetParam().dbType);
  if (isPostgres()) {
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_EQ(gvCntStr, full);
  } else {
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Input);
    EXPECT_EQ(ui.boxes[0].text, full);
    EXPECT_EQ(ui.boxes[0].title, "資料庫連線密碼");
    EXPECT_EQ(gvDBPwd, "typed;pw");
    EXPECT_EQ(gvCntStr, full + ";Password=\"typed;pw\";");
  }

  ui.boxes.clear();
  ui.inputs.clear();
  gvCnt.reset();
  EXPECT_TRUE(InitINIgCNT());  // asks only for SQL Server strings
  EXPECT_TRUE(ui.boxes.isEmpty());
  // gvCntStr is the file's string unchanged, with no password added.
  EXPECT_EQ(gvCntStr, full);

  // An ODBC string's PWD is its password: nothing is asked and nothing added to it.
  WriteIni(gvIniFile, "PARAM", "GCNT", "Provider=SQLOLEDB;Data Source=srv;PWD=odbc-secret");
  EXPECT_FALSE(InitINIgCNT());  // refused: logged only
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(gvCntStr, "Provider=SQLOLEDB;Data Source=srv;PWD=odbc-secret");
  // The refused attempt is logged without the PWD value.
  EXPECT_FALSE(errFileText().contains("odbc-secret"));
  EXPECT_TRUE(errFileText().contains("(ConnectADO)"));
}

// In a normal build a development run is refused, returning false. InitGCNT("NOAPP") still ends
// the program, although the settings file holds a working string.
TEST_P(ConnectSetUp, NormalBuildAlwaysTakesTheHandedOverLogin) {
  if (isDevelopmentBuild()) GTEST_SKIP() << "development build";
  EXPECT_FALSE(setDevelopmentRunForTest(true));
  gvIniFile = tmpPath("OXPARAM.INI");
  WriteIni(gvIniFile, "PARAM", "GCNT", db->connectionString());
  EXPECT_THROW(InitGCNT("NOAPP"), ProgramEnded);  // the settings file is not looked at
  EXPECT_EQ(ui.boxes.value(0).text,
            "未設定連線字串!"
            "\r\n請系統管理人員檢查主選單系統設定\r\n沒有主選單交付的登入，請由主選單啟動程式。");
}

// In a development build, a development run takes GCNT from the settings file and uses it as
// written.
TEST_P(ConnectSetUp, DevelopmentRunUsesTheSettingsFileUnchanged) {
  if (!isDevelopmentBuild()) GTEST_SKIP() << "only a development build has a development path";
  ASSERT_TRUE(setDevelopmentRunForTest(true));
  gvIniFile = tmpPath("OXPARAM.INI");
  WriteIni(gvIniFile, "PARAM", "GCNT", db->connectionString());
  EXPECT_TRUE(InitGCNT());
  EXPECT_EQ(gvCntStr, db->connectionString());
  EXPECT_EQ(gvDBType, GetParam().dbType);
  // Switched back so later tests start as normal runs.
  setDevelopmentRunForTest(false);
}

// Creates one instance of every test per backend listed in MAT_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Db, ConnectSetUp, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
