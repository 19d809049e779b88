// Run rights at start-up, function flags, menus and department rights, against a menu
// database on every backend.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include "app/values.h"
#include "platform/cp950.h"
#include "platform/dev_build.h"
#include "platform/settings_store.h"
#include "rights/dept_rights.h"
#include "rights/function_rights.h"
#include "rights/login.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "support/db_fixture.h"
#include "text/scrambler.h"
#include "text/sql_text.h"

namespace mat::test {
namespace {

// Runs the query and gives the first field of its first row as text, or an empty string when there
// is no row, so a missing row and an empty value read the same (the 39-character check below
// relies on that).
QString one(Connection& c, const QString& sql) {
  auto rs = c.Execute(sql);
  return rs->Eof() ? QString() : valueText(rs->Fields(0).Value());
}

// Each test runs against every backend listed in the instantiation at the end, on a test database
// that SetUp fills with the message catalogue, one user and two groups.
class Rights : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    setDevelopmentRunForTest(false);  // a development build starts as a development run
    SetDBType();
    // The ERR log goes under the test's temporary folder; the unreachable-database test reads it
    // back to find the driver's reason.
    gvErrFile = tmpPath("MAT318.ERR");
    // The catalogue's lookup, on the Msg table of the test database.
    for (const char* row :
         {"('ErrorNoUserRec', '查無使用者資料')", "('ErrorNoRunRight', '無執行權限')",
          "('Connect_OXMENU_Fail', '主選單資料庫連線失敗')"})
      cnn->Execute(QStringLiteral("INSERT INTO Msg (MsgID, MsgText) VALUES ") + row);
    // The message command looks up Msg by its one 30-character text parameter, so refusal reasons
    // such as "查無使用者資料" come from the rows inserted just above.
    gvMsgCmd = std::make_shared<Command>();
    gvMsgCmd->ActiveConnection = cnn;
    gvMsgCmd->CommandText = "Select * From Msg Where MsgID = ?";
    gvMsgCmd->Parameters().Append(Command::CreateParameter({}, adVarChar, adParamInput, 30));
    cnn->Execute("INSERT INTO OX_User (UserID, GrpID) VALUES ('u01', 'G1')");
    // The blanks around G1's list are kept so the department test can see them trimmed; G2's
    // remark has no '#', which reads as no restriction.
    cnn->Execute("INSERT INTO OX_grp (GrpID, Remark) VALUES ('G1', ' D01#D02# ')");
    cnn->Execute("INSERT INTO OX_grp (GrpID, Remark) VALUES ('G2', 'no list')");
  }
  void TearDown() override {
    gvMsgCmd.reset();
    // Removing the SYS settings keeps one test's hand-over from reaching the next test's SetRight.
    DeleteSetting("SYS");
    setDevelopmentRunForTest(false);
    DbTest::TearDown();
  }
  // Writes the three keys SetRight reads; SetRight empties them, so each successful start needs a
  // fresh hand-over.
  void handOver(const QString& user, const QString& grp, const QString& menuCntStr) {
    SaveSetting("SYS", "OX", "UserID", user);
    SaveSetting("SYS", "OX", "GrpID", grp);
    SaveSetting("SYS", "OX", "OXMENUCNTSTR", menuCntStr);
  }
  // Flags go in the order R, A, D, U, Q, P; "-" becomes SQL NULL and any other text is quoted as
  // it stands, e.g. "Y,N,-" gives 'Y', 'N', NULL.
  void setRight(const QString& grp, const QString& prog, const QString& flags) {
    const QStringList f = flags.split(',');  // R,A,D,U,Q,P; "-" for NULL
    QString values;
    for (const QString& v : f) values += ", " + (v == "-" ? QString("NULL") : "'" + v + "'");
    cnn->Execute(
        "INSERT INTO OX_Right (GrpID, ProgID, RFlag, AFlag, DFlag, UFlag, QFlag, PFlag) VALUES ('" +
        grp + "', '" + prog + "'" + values + ")");
  }
};

TEST_P(Rights, SetRightDecidesFromUserAndRightsRow) {
  struct Case {
    const char* name;
    // "''" in rflag stands for an empty string stored in RFlag, and "-" for NULL.
    QString user, rflag;  // rflag empty text: no rights row
    bool allowed;
    QString reason;
    RightFailure failure = RightFailure::None;
  } cases[] = {
      {"unknown user", "nobody", "Y", false, "查無使用者資料", RightFailure::Refused},
      {"no user id is no login, not a refusal", "", "Y", false, "查無使用者資料",
       RightFailure::StartError},
      {"no rights row gives its SELECT", "u01", "", false,
       "Select * from OX_Right  Where GrpID = 'G1' And ProgID = 'MAT318'", RightFailure::Refused},
      {"run right N", "u01", "N", false, "無執行權限", RightFailure::Refused},
      {"run right Y", "u01", "Y", true, ""},
      {"run right empty lets it run", "u01", "''", true, ""},
      {"run right NULL lets it run", "u01", "-", true, ""},
  };
  for (const Case& c : cases) {
    cnn->Execute("DELETE FROM OX_Right");
    if (!c.rflag.isEmpty())
      setRight("G1", "MAT318", (c.rflag == "''" ? QString("") : c.rflag) + ",Y,Y,Y,Y,Y");
    handOver(c.user, "G1", db->connectionString());
    // Seeded with "stale" to show that SetRight always overwrites the reason, even with an empty
    // one when the run is allowed.
    QString reason = "stale";
    EXPECT_EQ(SetRight("MAT318", reason), c.allowed) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(lastRightFailure(), c.failure) << c.name;
    // The user, group and menu string are taken over from the hand-over whether or not the run is
    // allowed.
    EXPECT_EQ(gvUserID, c.user) << c.name;
    EXPECT_EQ(gvGrpID, "G1") << c.name;
    EXPECT_EQ(gvMenuCntStr, db->connectionString()) << c.name;
    // "absent" is GetSetting's default, so an empty answer shows each key still exists but was
    // emptied.
    for (const char* key : {"UserID", "GrpID", "OXMENUCNTSTR"})
      EXPECT_EQ(GetSetting("SYS", "OX", key, "absent"), "") << c.name << key;  // emptied
  }
  // SetRight reports these outcomes only through the reason, never in a message box.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// The log-in box's check: the password in the user table's stored form; a wrong
// password and an unknown user id give the same nothing.
TEST_P(Rights, LogInChecksThePasswordInItsStoredForm) {
  // The quote and double quote check that both the stored form and the check's query survive
  // quoting.
  const QString pwd = "pw 'x\"y";
  cnn->Execute("UPDATE OX_User SET UserPwd = " + QuoteStr(EncryptPwd(pwd)) +
               " WHERE UserID = 'u01'");
  // u02's stored form is in lower case and is still expected to log in, so the stored form's
  // letter case does not count.
  cnn->Execute("INSERT INTO OX_User (UserID, GrpID, UserPwd) VALUES ('u02', 'G2', " +
               QuoteStr(EncryptPwd(pwd).toLower()) + ")");
  // u03 has no password kept: only an empty answer lets it in.
  cnn->Execute("INSERT INTO OX_User (UserID, GrpID) VALUES ('u03', 'G2')");
  const struct {
    const char* name;
    QString user, password;
    std::optional<QString> group;
  } cases[] = {
      {"the right password", "u01", pwd, "G1"},
      {"a wrong password", "u01", "pw 'x", std::nullopt},
      {"the password with a character more", "u01", pwd + "x", std::nullopt},
      {"an unknown user id", "u09", pwd, std::nullopt},
      {"no user id", "", "", std::nullopt},
      {"a user id that would be SQL", "u01' OR '1'='1", pwd, std::nullopt},
      {"a stored form in lower case", "u02", pwd, "G2"},
      {"a user without a password kept, answered empty", "u03", "", "G2"},
      {"a user without a password kept, answered", "u03", pwd, std::nullopt},
      {"a password the stored form cannot hold", "u03", "密碼", std::nullopt},
  };
  // Both sides map a refusal to the same marker, so an expected refusal compares equal.
  for (const auto& c : cases)
    EXPECT_EQ(checkLogIn(*cnn, c.user, c.password).value_or("(refused)"),
              c.group.value_or("(refused)"))
        << c.name;
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Rights, SecondStartWithoutTheMenuFindsNoLogin) {
  setRight("G1", "MAT318", "Y,Y,Y,Y,Y,Y");
  handOver("u01", "G1", db->connectionString());
  QString reason;
  ASSERT_TRUE(SetRight("MAT318", reason));
  // The first call emptied the hand-over keys, so this call has no user and no connection string.
  EXPECT_FALSE(SetRight("MAT318", reason));  // the connection string is gone too
  // The suite's text and the cause, once (shown by the start), not a connection
  // attempt on an empty string with the driver's words.
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(reason,
            "主選單資料庫連線失敗\r\n"
            "主選單交付的登入已被另一次啟動使用（每次交付只能啟動一次），請由主選單重新啟動。");
}

// A start without a login, or on a menu database that cannot be read, is a start error
// that names its cause, never a refusal of the rights tables.
TEST_P(Rights, NoLoginOrAnUnreadableMenuDatabaseIsNoRefusal) {
  setRight("G1", "MAT318", "Y,Y,Y,Y,Y,Y");
  QString reason;
  // With no hand-over at all the keys are never created, as the check at the end of this block
  // shows.
  DeleteSetting("SYS");
  EXPECT_FALSE(SetRight("MAT318", reason));
  EXPECT_EQ(lastRightFailure(), RightFailure::StartError);
  EXPECT_TRUE(reason.endsWith("\r\n沒有主選單交付的登入，請由主選單啟動程式。"))
      << reason.toStdString();
  EXPECT_EQ(GetSetting("SYS", "OX", "UserID", "absent"), "absent");  // still never handed over

  handOver("u01", "G1", db->connectionString());
  ASSERT_TRUE(SetRight("MAT318", reason));
  EXPECT_EQ(lastRightFailure(), RightFailure::None);
  EXPECT_FALSE(SetRight("MAT318", reason));  // a second run on the same hand-over
  EXPECT_EQ(lastRightFailure(), RightFailure::StartError);
  EXPECT_TRUE(reason.endsWith(
      "\r\n主選單交付的登入已被另一次啟動使用（每次交付只能啟動一次），請由主選單重新啟動。"))
      << reason.toStdString();

  // 4096 bytes of 'x' give a file that exists but is no database, so opening it fails instead of
  // finding no file.
  const QString damaged = tmpPath("OXMENU.MDB");
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  handOver("u01", "G1", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + damaged + ";");
  // Cleared so that the check below sees only the box from this attempt.
  ui.boxes.clear();
  EXPECT_FALSE(SetRight("MAT318", reason));
  EXPECT_EQ(lastRightFailure(), RightFailure::StartError);
  EXPECT_FALSE(ui.boxes.isEmpty());  // the cause is shown
}

TEST_P(Rights, UnreachableMenuDatabaseShowsTheStringMasked) {
  // The database password at the end of the string must not appear in anything shown.
  const QString bad = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + tmpPath("none.mdb") +
                      ";Jet OLEDB:Database Password=Top$ecret";
  handOver("u01", "G1", bad);
  EXPECT_FALSE(SetRight("MAT318", gvPrompt));  // as the start routine calls it
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].style, vbCritical);
  // Everything up to the last '=' is kept and the rest is replaced, e.g. "…Database
  // Password=Top$ecret" is shown as "…Database Password=****".
  const QString shown =
      "主選單資料庫連線失敗\r\n" + bad.left(bad.lastIndexOf('=') + 1) + "****\r\n";
  EXPECT_TRUE(ui.boxes[0].text.startsWith(shown)) << ui.boxes[0].text.toStdString();
  // The driver's reason follows, as the ERR record of the attempt has it.
  const QString why = ui.boxes[0].text.mid(shown.size());
  EXPECT_FALSE(why.trimmed().isEmpty());
  EXPECT_FALSE(why.contains("Top$ecret"));
  QFile err(gvErrFile);
  ASSERT_TRUE(err.open(QIODevice::ReadOnly));
  // The ERR file is in CP950 and holds the driver's reason indented by five blanks.
  EXPECT_TRUE(fromCp950(err.readAll()).contains("     " + why)) << why.toStdString();
  EXPECT_EQ(gvPrompt, ui.boxes[0].text);  // shown again by the start routine
}

TEST_P(Rights, ButtonsOfDeniedRightsAreHidden) {
  // Only an exact "Y" keeps the Add, Update and Print buttons: "N", NULL and lower-case "y" each
  // hide theirs.
  setRight("G1", "MAT318", "Y,N,Y,-,Y,y");  // R, A, D, U, Q, P
  handOver("u01", "G1", db->connectionString());
  QWidget form;
  QStringList names = {"cmdAddnew", "cmdQuery", "cmdBrowse", "cmdUpdate",
                       "cmdDelete", "cmdPrint", "cmdExit"};
  for (const QString& n : names) (new QPushButton(&form))->setObjectName(n);
  QString reason;
  ASSERT_TRUE(SetRight("MAT318", reason, &form));
  QStringList hidden;
  for (const QString& n : names)
    if (form.findChild<QPushButton*>(n)->isHidden()) hidden << n;
  EXPECT_EQ(hidden, QStringList({"cmdAddnew", "cmdUpdate", "cmdPrint"}));  // "y" is no "Y"
}

TEST_P(Rights, NormalBuildNeverTakesTheDevelopmentPath) {
  if (isDevelopmentBuild()) GTEST_SKIP() << "development build";
  // A normal build refuses to turn the development run on, so the empty hand-over below is refused
  // like any other.
  EXPECT_FALSE(setDevelopmentRunForTest(true));
  handOver("", "", db->connectionString());
  QString reason;
  EXPECT_FALSE(SetRight("MAT318", reason));
  EXPECT_EQ(reason, "查無使用者資料");
  EXPECT_NE(gvUserID, "OXFEN");

  // OXFEN as user and group is checked like anyone else.
  gvUserID = gvGrpID = "OXFEN";
  EXPECT_FALSE(ChkRight("OXFEN", "MAT318"));
  EXPECT_FALSE(EXEChkFlag("OXFEN", "MAT318", db->connectionString(), "A"));
  handOver("", "", db->connectionString());
  // The hand-over gives no group, so no department row is found.
  EXPECT_FALSE(getDeptRight());
}

TEST_P(Rights, DevelopmentRunIsUserAndGroupOXFEN) {
  if (!isDevelopmentBuild()) GTEST_SKIP() << "only a development build has a development path";
  ASSERT_TRUE(setDevelopmentRunForTest(true));
  QString reason;
  EXPECT_TRUE(SetRight("MAT318", reason));
  EXPECT_EQ(gvUserID, "OXFEN");
  EXPECT_EQ(gvGrpID, "OXFEN");
  // While both user and group are OXFEN, any group and program passes, even one with no rights
  // row.
  EXPECT_TRUE(ChkRight("ANY", "NOPROG"));
  gvUserID = "someone";  // one of the two alone is not enough
  EXPECT_FALSE(ChkRight("OXFEN", "NOPROG"));
}

TEST_P(Rights, UpdUserPwdStoresTheScrambledForm) {
  EXPECT_TRUE(UpdUserPwd("n3w'pw", "u01"));
  EXPECT_EQ(one(*cnn, "SELECT UserPwd FROM OX_User WHERE UserID = 'u01'"), EncryptPwd("n3w'pw"));
  EXPECT_NE(one(*cnn, "SELECT PwdUpdDate FROM OX_User WHERE UserID = 'u01'"), "");
  // The update counts as done when it runs without error, whatever number of rows it changed.
  EXPECT_TRUE(UpdUserPwd("x", "nobody"));  // no row changed: still true

  // Without the table the update fails, and its one error box shows the SQL with the password
  // replaced by '****'.
  cnn->Execute("DROP TABLE OX_User");
  EXPECT_FALSE(UpdUserPwd("n3w'pw", "u01"));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(
      ui.boxes[0].text.startsWith("處理程序: (UpdUserPwd\r\nSQL: UPDATE OX_User SET UserPwd = "
                                  "'****' , PwdUpdDate = now() WHERE UserID = 'u01')"))
      << ui.boxes[0].text.toStdString();
  EXPECT_FALSE(ui.boxes[0].text.contains(EncryptPwd("n3w'pw")));
}

TEST_P(Rights, LongPasswordIsStoredWholeAndLogsIn) {
  // 4 hex digits per character: 40 characters take 160.
  const QString password = QString("pass-word-").repeated(3) + "Z0123456'9";
  ASSERT_EQ(EncryptPwd(password).size(), 160);
  ASSERT_EQ(password.size(), 40);
  ASSERT_TRUE(UpdUserPwd(password, "u01"));
  EXPECT_TRUE(ui.boxes.isEmpty());
  const QString stored = one(*cnn, "SELECT UserPwd FROM OX_User WHERE UserID = 'u01'");
  EXPECT_EQ(stored.size(), 160);
  // The log-in compares the stored form of what the user types.
  EXPECT_EQ(one(*cnn, "Select UserID from OX_User  Where UserID = 'u01' And UserPwd = " +
                          QuoteStr(EncryptPwd(password))),
            "u01");
  // The first 39 characters give a different stored form, so the comparison is of the whole stored
  // value.
  EXPECT_EQ(one(*cnn, "Select UserID from OX_User  Where UserID = 'u01' And UserPwd = " +
                          QuoteStr(EncryptPwd(password.left(39)))),
            "");
}

TEST_P(Rights, ChkRightNeedsRunFlagY) {
  setRight("G1", "P1", "y,-,-,-,-,-");
  // setRight quotes "''" as it stands, which stores a single quote character; the UPDATE below
  // turns it into the empty string the case needs.
  setRight("G1", "P2", "'',-,-,-,-,-");
  setRight("G1", "P3", "N,-,-,-,-,-");
  struct Case {
    const char* name;
    QString prog;
    bool allowed;
  } cases[] = {{"lower-case y passes", "P1", true},
               {"empty fails (stricter than the start-up check)", "P2", false},
               {"N fails", "P3", false},
               {"no row fails", "P9", false}};
  cnn->Execute("UPDATE OX_Right SET RFlag = '' WHERE ProgID = 'P2'");
  // ChkRight accepts lower-case "y", while the button check above hides on it, and refuses an
  // empty flag that SetRight lets run.
  for (const Case& c : cases) EXPECT_EQ(ChkRight("G1", c.prog), c.allowed) << c.name;
  // A group id written as SQL finds no row and is refused.
  EXPECT_FALSE(ChkRight("G1' OR '1'='1", "P1"));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Rights, EXEChkFlagReadsTheLettersColumn) {
  // With these flags the letters A, Q, P, B and the two-letter codes pass; D (N), U (NULL),
  // lower-case "a" and the unknown "X" do not.
  setRight("G1", "P1", "Y,y,N,-,Y,Y");  // R, A, D, U, Q, P
  struct Case {
    const char* letter;
    bool held;
  } cases[] = {{"A", true},  {"D", false}, {"U", false}, {"Q", true},  {"P", true},  {"B", true},
               {"AA", true}, {"AP", true}, {"BA", true}, {"BP", true}, {"a", false}, {"X", false}};
  for (const Case& c : cases)
    EXPECT_EQ(EXEChkFlag("G1", "P1", db->connectionString(), c.letter), c.held) << c.letter;
  EXPECT_FALSE(EXEChkFlag("G1", "P9", db->connectionString(), "A"));
  // A string that cannot connect gives false; the failure is logged and not shown.
  EXPECT_FALSE(EXEChkFlag("G1", "P1", "Provider=MSDAORA;Data Source=x", "A"));
  EXPECT_TRUE(ui.boxes.isEmpty());  // a failed connection is only logged
}

TEST_P(Rights, EnableMenuDisablesItemsOfProgramsTheGroupMayNotRun) {
  setRight("G1", "STK100", "Y,-,-,-,-,-");
  setRight("G1", "ACC200", "N,-,-,-,-,-");
  gvGrpID = "G1";
  QWidget form;
  struct Item {
    const char* name;
    const char* tag;
    bool enabledBefore, enabledAfter;
  } items[] = {
      {"menuFile", "NOPROG.exe", true, true},             // top-level menus are never touched
      {"mnuStk", "C:\\OX\\EXE\\STK100.exe", true, true},  // Windows path of the suite
      {"mnuStk2", "/opt/ox/EXE/STK100", true, true},      // path of ours
      {"mnuAcc", "ACC200.EXE", true, false},
      {"mnuNone", "", true, false},            // an empty Tag names no program
      {"mnuOff", "STK100.exe", false, false},  // never enabled
  };
  for (const Item& i : items) {
    auto* a = new QAction(&form);
    a->setObjectName(i.name);
    a->setProperty("Tag", QString(i.tag));
    a->setEnabled(i.enabledBefore);
  }
  // EnableMenu only disables: an item that starts disabled stays so even when its program is
  // allowed.
  EnableMenu(&form);
  for (const Item& i : items)
    EXPECT_EQ(form.findChild<QAction*>(i.name)->isEnabled(), i.enabledAfter) << i.name;
}

TEST_P(Rights, EnableMenuLeavesTheMenusOfARealMenuBarAlone) {
  setRight("G1", "STK100", "Y,-,-,-,-,-");
  gvGrpID = "G1";
  QWidget form;
  auto* bar = new QMenuBar(&form);
  QMenu* file = bar->addMenu("檔案");
  // A Tag set to an empty string disables its item, but an item with no Tag property at all, like
  // this menu, the separator and "關於", is left as it is.
  file->setObjectName("mnuFile");  // not "menu...": only its missing Tag keeps it enabled
  QAction* stk = file->addAction("物料");
  stk->setObjectName("mnuStk");
  stk->setProperty("Tag", "STK100.exe");
  QAction* line = file->addSeparator();
  QMenu* more = file->addMenu("其他");
  QAction* acc = more->addAction("會計");
  acc->setObjectName("mnuAcc");
  acc->setProperty("Tag", "ACC200.exe");
  QAction* about = more->addAction("關於");  // an item that starts no program
  EnableMenu(&form);
  EXPECT_TRUE(file->menuAction()->isEnabled());
  EXPECT_TRUE(more->menuAction()->isEnabled());
  EXPECT_TRUE(line->isEnabled());
  EXPECT_TRUE(about->isEnabled());
  EXPECT_TRUE(stk->isEnabled());
  EXPECT_FALSE(acc->isEnabled());
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Rights, DepartmentRightsOfTheGroup) {
  struct Case {
    const char* name;
    QString grp;
    bool found;
    QString list;
  } cases[] = {{"list trimmed and prefixed", "G1", true, "#D01#D02#"},
               {"remark without # is no restriction", "G2", true, ""},
               {"group without a row", "G9", false, ""}};
  for (const Case& c : cases) {
    handOver("u01", c.grp, db->connectionString());
    // Seeded so that each case shows getDeptRight overwrites the list, also with an empty one when
    // no row is found.
    gvDeptRight = "stale";
    EXPECT_EQ(getDeptRight(), c.found) << c.name;
    EXPECT_EQ(gvDeptRight, c.list) << c.name;
    // Unlike SetRight, getDeptRight leaves the group key in the settings store.
    EXPECT_EQ(GetSetting("SYS", "OX", "GrpID"), c.grp) << c.name;  // left in the store
  }
}

TEST(CheckDeptRight, FirstThreeCharactersAgainstTheList) {
  struct Case {
    const char* name;
    QString list, dept;
    bool permitted;
    QString written;
  } cases[] = {
      {"listed", "#D01#D02#", "D01", true, "#D01"},
      {"not listed", "#D01#D02#", "D03", false, "#D03"},
      {"a prefix of a code passes", "#D01#D02#", "D0", true, "#D0"},
      {"only three characters count", "#D01#D02#", "D01X", true, "#D01"},
      {"letter case counts", "#D01#", "d01", false, "#d01"},
      {"empty department", "#D01#", "", true, ""},
      {"no restriction", "", "D09", true, "D09"},
  };
  for (const Case& c : cases) {
    gvDeptRight = c.list;
    QString dept = c.dept;
    EXPECT_EQ(CheckDeptRight(dept), c.permitted) << c.name;
    EXPECT_EQ(dept, c.written) << c.name;
  }
  // The list is a global, so it is emptied here to keep it from reaching later tests.
  gvDeptRight.clear();
}

INSTANTIATE_TEST_SUITE_P(Db, Rights, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
