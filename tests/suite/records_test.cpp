// Record helpers: one statement from a table, a field and a value, on every backend.
#include "suite/records.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

// SetUp adds three rows, two of type M and one of type N, in the order A1, A2, B1; rnoOf and rows
// read back one value by plain SQL.
class Records : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const char* row :
         {"('M', 'A1', 'first')", "('M', 'A2', 'second')", "('N', 'B1', 'third')"})
      cnn->Execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ") + row);
  }
  qint64 rnoOf(const QString& code) {
    return scalar(*cnn, "SELECT RNo FROM xxCODE WHERE Code = '" + code + "'").toLongLong();
  }
  int rows() { return scalar(*cnn, "SELECT count(*) FROM xxCODE").toInt(); }
};

// Each case checks the return value and, when rows came, the first row's Dscp. QryByKey uses the
// value as the caller wrote it, quotes included; QryByKeyText quotes the text itself, so "A1' OR
// 'x'='x" is one value and matches no row.
TEST_P(Records, QueriesTellWhetherRowsCame) {
  std::shared_ptr<Recordset> rs;
  struct Case {
    const char* name;
    std::function<bool()> call;
    bool found;
    QString firstDscp;
  } cases[] = {
      {"getRst with rows", [&] { return getRst("SELECT * FROM xxCODE ORDER BY Code", rs); }, true,
       "first"},
      {"getRst without rows", [&] { return getRst("SELECT * FROM xxCODE WHERE 1 = 0", rs); }, false,
       ""},
      {"getRec by condition", [&] { return getRec("xxCODE", "CodeType = 'N'", rs); }, true,
       "third"},
      {"getRecByRNo", [&] { return getRecByRNo("xxCODE", rnoOf("A2"), rs); }, true, "second"},
      {"getRecByRNo of a missing row", [&] { return getRecByRNo("xxCODE", 9999, rs); }, false, ""},
      {"QryByKey with a value the caller quoted",
       [&] { return QryByKey("xxCODE", "Code", "'B1'", rs); }, true, "third"},
      {"QryByKeyText quotes the text", [&] { return QryByKeyText("xxCODE", "Code", "A1", &rs); },
       true, "first"},
      {"QryByKeyText of a missing key",
       [&] { return QryByKeyText("xxCODE", "Code", "A1' OR 'x'='x", &rs); }, false, ""},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.call(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(valueText(rs->Fields("Dscp").Value()), c.firstDscp) << c.name;
    }
  }
  // Without a recordset pointer QryByKeyText only tells whether the key exists.
  EXPECT_TRUE(QryByKeyText("xxCODE", "Code", "A2"));  // existence only
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Each failure is reported under its own label, and GetRecCount gives 0 for a statement that
// fails.
TEST_P(Records, UnquotedTextValueFailsAndIsReported) {
  std::shared_ptr<Recordset> rs;
  EXPECT_FALSE(QryByKey("xxCODE", "Code", "A1", rs));
  EXPECT_FALSE(getRec("NoSuchTable", "1 = 1", rs));
  EXPECT_EQ(GetRecCount("SELECT * FROM NoSuchTable"), 0);
  EXPECT_EQ(reportedLabels(ui), QStringList({"QryByKey", "getRec", "basADODB_GetRecCount"}));
}

// The cases run in order on the same rows, so rowsLeft counts down. DelByRNo returns false for 0
// or a negative number without running, and false when no row matched; DelByKey trims the value
// and returns true even when nothing matched; DelByPKey doubles the apostrophe, so the whole text
// matches no row and one row stays.
TEST_P(Records, DeletesReportWhatTheyDid) {
  struct Case {
    const char* name;
    std::function<bool()> call;
    bool result;
    int rowsLeft;
  } cases[] = {
      {"DelByRNo of 0 sends nothing", [&] { return DelByRNo("NoSuchTable", 0); }, false, 3},
      {"DelByRNo of a negative number sends nothing", [&] { return DelByRNo("NoSuchTable", -4); },
       false, 3},
      {"DelByRNo matching no row", [&] { return DelByRNo("xxCODE", 9999); }, false, 3},
      {"DelByRNo matching one row", [&] { return DelByRNo("xxCODE", rnoOf("A1")); }, true, 2},
      {"DelByKey matching nothing still ran", [&] { return DelByKey("xxCODE", "Code", " ZZ "); },
       true, 2},
      {"DelByKey trims and quotes", [&] { return DelByKey("xxCODE", "Code", " A2 "); }, true, 1},
      {"DelByPKey doubles an apostrophe",
       [&] { return DelByPKey("xxCODE", "Code", "B1' OR '1'='1"); }, true, 1},
      {"DelByPKey on a given connection",
       [&] { return DelByPKey("xxCODE", "Code", "B1", cnn.get()); }, true, 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_EQ(rows(), c.rowsLeft) << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A condition deletes only the two M rows; an empty one deletes the rest; a missing table fails
// and is reported.
TEST_P(Records, DelTableWithAndWithoutCondition) {
  EXPECT_TRUE(DelTable("xxCODE", "CodeType = 'M'"));
  EXPECT_EQ(rows(), 1);
  EXPECT_TRUE(DelTable("xxCODE", {}, cnn.get()));
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(DelTable("NoSuchTable"));
  EXPECT_EQ(reportedLabels(ui), QStringList({"DelTable"}));
}

// GetNextRNo gives the highest RNo plus one, here B1's, the row added last; an empty table and a
// missing table both give 0 with nothing reported, and FieldDscp returns "STKNo" for STKNo.
TEST_P(Records, CountsAndNextRecordNumber) {
  EXPECT_EQ(GetRecCount("SELECT * FROM xxCODE"), 3);
  EXPECT_EQ(GetRecCount("SELECT * FROM xxCODE WHERE CodeType = 'none'"), 0);
  EXPECT_EQ(GetNextRNo("xxCODE"), rnoOf("B1") + 1);
  EXPECT_EQ(GetNextRNo("xxPARAM"), 0);      // empty table: 0, not 1
  EXPECT_EQ(GetNextRNo("NoSuchTable"), 0);  // failures are silent
  EXPECT_EQ(FieldDscp("STKNo"), "STKNo");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Db, Records, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
