// System tables: parameters, code descriptions, document numbering and the activity log.
#include "suite/system_tables.h"
#include "suite/connect.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

// Each test gets a fresh database on every available backend, and the user and workstation set
// here come back as the UserID and LoginWS columns of the activity log rows that ActivityLogRows
// checks.
class SystemTables : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
    gvUserID = "u01";
    gvComputerName = "WS-7";
  }
  // Text of the single value a query returns, so counts and dates are compared as strings, for
  // example count(*) as "1".
  QString one(const QString& sql) { return scalar(*cnn, sql); }
};

// The first call inserts the row and stamps FileDate. The second call updates that same row: the
// count stays 1, FileDate keeps its first value, and only then is UpdDate filled.
TEST_P(SystemTables, SetParamValueInsertsThenUpdates) {
  EXPECT_TRUE(SetParamValue("ReportHeader", "A"));
  EXPECT_EQ(one("SELECT count(*) FROM xxPARAM"), "1");
  EXPECT_NE(one("SELECT FileDate FROM xxPARAM"), "");
  EXPECT_EQ(one("SELECT UpdDate FROM xxPARAM"), "");  // left to the database on insert
  const QString fileDate = one("SELECT FileDate FROM xxPARAM");

  EXPECT_TRUE(SetParamValue("ReportHeader", "B"));
  EXPECT_EQ(one("SELECT count(*) FROM xxPARAM"), "1");
  EXPECT_EQ(ParamValue("ReportHeader"), "B");
  EXPECT_NE(one("SELECT UpdDate FROM xxPARAM"), "");
  EXPECT_EQ(one("SELECT FileDate FROM xxPARAM"), fileDate);
  // An empty box list means neither call showed the user a message.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(SystemTables, ParameterLookups) {
  cnn->Execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('CUSTAPP', 'ABC')");
  cnn->Execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('EmptyOne', '')");
  cnn->Execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('NullOne', NULL)");
  // Empty and NULL values count as not found but still overwrite the caller's value with "", while
  // a missing id leaves "old" in place. For "custapp", getParamValue matches on every backend, but
  // ParamValue gives "" on PostgreSQL, whose text comparison is not case-blind.
  struct Case {
    const char* name;
    QString id;
    bool found;
    QString value;  // starts as "old"
    QString plain;  // ParamValue
  } cases[] = {
      {"existing", "CUSTAPP", true, "ABC", "ABC"},
      {"empty value is not found, value emptied", "EmptyOne", false, "", ""},
      {"NULL value reads as empty", "NullOne", false, "", ""},
      {"missing leaves the value", "Nothing", false, "old", ""},
      {"lower case: found through the upper-case comparison", "custapp", true, "ABC",
       isPostgres() ? "" : "ABC"},
  };
  for (const Case& c : cases) {
    // The value is reset for each case so the missing id can show that it was left untouched.
    QString value = "old";
    EXPECT_EQ(getParamValue(c.id, value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(ParamValue(c.id), c.plain) << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A NULL description is still found, giving an empty text. Type and code both match regardless of
// letter case, and a missing code leaves "old".
TEST_P(SystemTables, CodeDescriptions) {
  cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('UNIT', 'PCS', '個')");
  cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('UNIT', 'BOX', NULL)");
  struct Case {
    const char* name;
    QString type, code;
    bool found;
    QString dscp;
  } cases[] = {
      {"existing", "UNIT", "PCS", true, "個"},
      {"NULL description", "UNIT", "BOX", true, ""},
      {"letter case does not matter", "unit", "pcs", true, "個"},
      {"missing", "UNIT", "KG", false, "old"},
  };
  for (const Case& c : cases) {
    QString dscp = "old";
    EXPECT_EQ(getCodeDscp(c.type, c.code, dscp), c.found) << c.name;
    EXPECT_EQ(dscp, c.dscp) << c.name;
  }
}

// Numbers below 1000 are zero-padded to three digits after a minus; from four digits they follow
// the series directly: 999 gives "S-999", 1000 gives "S1000".
TEST(NumberText, SeriesThenThreeOrFourDigits) {
  struct Case {
    const char* name;
    long next;
    QString expected;
  } cases[] = {{"first", 1, "S-001"},
               {"last with minus", 999, "S-999"},
               {"four digits", 1000, "S1000"},
               {"five digits", 12345, "S12345"}};
  for (const Case& c : cases) EXPECT_EQ(numberText("S", c.next), c.expected) << c.name;
}

// Each NoCode and NoBy pair keeps its own counter: the first take returns 1 and stores NoNext 2.
TEST_P(SystemTables, NumbersOfASeriesFollowOneAnother) {
  long next = 0;
  QString text;
  ASSERT_TRUE(getXXNo("PO", "202405", next, text));
  EXPECT_EQ(next, 1);
  EXPECT_EQ(text, "202405-001");
  EXPECT_EQ(one("SELECT NoNext FROM xxNO WHERE NoCode = 'PO'"), "2");
  EXPECT_NE(one("SELECT FileDate FROM xxNO"), "");

  ASSERT_TRUE(getXXNo("PO", "202406", next, text));
  EXPECT_EQ(text, "202406-001");  // a new series starts at 1
  // Setting the counter to 999 crosses the three-digit boundary: the next takes give "202405-999",
  // then "2024051000".
  cnn->Execute("UPDATE xxNO SET NoNext = 999 WHERE NoBy = '202405'");
  ASSERT_TRUE(getXXNo("PO", "202405", next, text));
  EXPECT_EQ(text, "202405-999");
  ASSERT_TRUE(getXXNo("PO", "202405", next, text));
  EXPECT_EQ(text, "2024051000");
  EXPECT_EQ(next, 1000);
  // getNoMDB advances the same counter, from 1000 to 1001.
  EXPECT_TRUE(getNoMDB("PO", "202405", next));  // without number text
  EXPECT_EQ(next, 1001);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(SystemTables, SeriesStartedElsewhereMeanwhileIsTakenFrom) {
  // On SQLite the counter's write lock keeps every other workstation out from the look on;
  // on PostgreSQL a series that does not exist yet has no row to lock, so another
  // workstation may add it between the look and the insert.
  if (!isPostgres()) GTEST_SKIP() << "the write lock covers the whole take";
  auto other = db->connect();
  int calls = 0;
  // The hook runs while numbering holds its lock. Its first call inserts the series from a second
  // connection with NoNext 5, so getXXNo must take 5 from that row instead of adding its own,
  // leaving one row at 6.
  setNumberingLockedHookForTest([&] {
    if (calls++ == 0)
      other->Execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('PO', 'S', 5)");
  });
  long next = 0;
  QString text;
  const bool ok = getXXNo("PO", "S", next, text);
  // The hook is cleared before any expectation, so a failure cannot leave it installed.
  setNumberingLockedHookForTest({});
  EXPECT_TRUE(ok);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(text, "S-005");
  EXPECT_EQ(one("SELECT NoNext FROM xxNO"), "6");
  EXPECT_EQ(one("SELECT count(*) FROM xxNO"), "1");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Without xxNO, numbering returns false and leaves the text untouched. It reports once under
// getNoMDB and logs a row naming NoCode and NoBy.
TEST_P(SystemTables, FailedNumberingIsLoggedAndIsNoSuccess) {
  cnn->Execute("DROP TABLE xxNO");
  long next = -1;
  QString text = "untouched";
  EXPECT_FALSE(getXXNo("PO", "S", next, text));
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(reportedLabels(ui), QStringList({"getNoMDB"}));
  EXPECT_EQ(one("SELECT ProgID FROM xxAPLOG"), "BASADODB");
  EXPECT_EQ(one("SELECT ActionID FROM xxAPLOG"), "編號程序錯誤-NoCode:PO/NoBy:S");
  EXPECT_EQ(one("SELECT LogMsg FROM xxAPLOG"), "");
}

TEST_P(SystemTables, ServerDialectsNumberThroughTheStoredProcedure) {
  // Backends without stored procedures fail with getNoNext as the first report. The others number
  // through the procedure, and getNoNext continues the same series: "S-002", then NoNext 3.
  applyDialect("SQLOLED");  // gvNowFunc getDate(): numbering goes to the server
  long next = 0;
  QString text;
  if (!GetParam().storedProcedures) {
    EXPECT_FALSE(getXXNo("PO", "S", next, text));
    // (The activity-log row of the failure follows in SQL Server's form, N'...' literals,
    // which a SQLite file does not read: its own report comes second.)
    EXPECT_EQ(reportedLabels(ui).value(0), "getNoNext");
    return;
  }
  ASSERT_TRUE(getXXNo("PO", "S", next, text));
  EXPECT_EQ(next, 1);
  EXPECT_EQ(text, "S-001");
  ASSERT_TRUE(getNoNext("PO", "S", text));
  EXPECT_EQ(text, "S-002");
  EXPECT_EQ(one("SELECT NoNext FROM xxNO"), "3");
}

TEST_P(SystemTables, ActivityLogRows) {
  WriteAPLog("MAT318", "PRINT", "list");
  // The message is trimmed ("  padded  " becomes "padded"), and an omitted remark reads as empty.
  WriteAPLog("MAT318", "QUERY", "  padded  ", QString("note"));
  auto rs = cnn->Execute(
      "SELECT UserID, LoginWS, ProgID, ActionID, LogMsg, Remark, FileDate FROM xxAPLOG ORDER BY "
      "RNo");
  QStringList rows;
  for (; !rs->Eof(); rs->MoveNext()) {
    QStringList f;
    // Only the first six columns are compared; FileDate changes from run to run, so it is only
    // checked for being set.
    for (int i = 0; i < 6; ++i) f << valueText(rs->Fields(i).Value());
    EXPECT_FALSE(rs->Fields(6).Value().isNull());
    rows << f.join('|');
  }
  EXPECT_EQ(rows,
            QStringList({"u01|WS-7|MAT318|PRINT|list|", "u01|WS-7|MAT318|QUERY|padded|note"}));
  // Once the table is dropped, WriteAPLog reports a single failure under its own label.
  cnn->Execute("DROP TABLE xxAPLOG");
  WriteAPLog("MAT318", "X", "y");
  EXPECT_EQ(reportedLabels(ui), QStringList({"WriteAPLog"}));
}

// Runs every test once per entry of availableBackends: SQLite always, PostgreSQL when
// MAT318_PG_CONN is set.
INSTANTIATE_TEST_SUITE_P(Db, SystemTables, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
