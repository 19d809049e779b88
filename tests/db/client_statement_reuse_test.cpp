// The same statement text run again and again, as a unit of work repeats its statements:
// every run must see the database as it is now and read its own rows from the first, on
// every backend (a backend may keep a prepared statement for the next run of its text).
#include "app/values.h"
#include "support/db_fixture.h"

namespace mat::test {
namespace {

class StatementReuse : public DbTest {
 protected:
  // The values of column 0 of every row of sql, as text.
  QStringList column0(const QString& sql) {
    QStringList out;
    for (auto rs = cnn->Execute(sql); !rs->Eof(); rs->MoveNext())
      out << valueText(rs->Fields(0).Value());
    return out;
  }
  void makeTable() {
    cnn->Execute("CREATE TABLE reuse_t (k integer, v varchar(10))");
    for (int k = 1; k <= 3; ++k)
      cnn->Execute(QStringLiteral("INSERT INTO reuse_t (k, v) VALUES (%1, 'v%1')").arg(k));
  }
};

TEST_P(StatementReuse, TableMadeAgainWithOtherColumnsIsReadAsItIsNow) {
  makeTable();
  const QString sql = "SELECT * FROM reuse_t ORDER BY 1";
  for (int run = 0; run < 3; ++run) EXPECT_EQ(column0(sql), QStringList({"1", "2", "3"}));
  cnn->Execute("DROP TABLE reuse_t");
  cnn->Execute("CREATE TABLE reuse_t (name varchar(10), k integer, extra integer)");
  cnn->Execute("INSERT INTO reuse_t (name, k, extra) VALUES ('b', 7, 70)");
  cnn->Execute("INSERT INTO reuse_t (name, k, extra) VALUES ('a', 8, 80)");
  auto rs = cnn->Execute(sql);
  ASSERT_EQ(rs->Fields().Count(), 3);
  EXPECT_EQ(rs->Fields(0).Name().toLower(), "name");
  EXPECT_EQ(valueText(rs->Fields("extra").Value()), "80");
  rs.reset();
  EXPECT_EQ(column0(sql), QStringList({"a", "b"}));
  // Gone altogether: the run fails with the driver's error and its statement.
  cnn->Execute("DROP TABLE reuse_t");
  try {
    cnn->Execute(sql);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.sql(), sql);
    EXPECT_EQ(cnn->Errors().Count(), 1);
  }
}

TEST_P(StatementReuse, FailedRunIsReportedEachTimeAndTheNextRunSucceeds) {
  cnn->Execute("CREATE TABLE reuse_u (k integer PRIMARY KEY, v varchar(10))");
  const QString insert = "INSERT INTO reuse_u (k, v) VALUES (1, 'x')";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    long n = 0;
    cnn->Execute(insert, &n);
    EXPECT_EQ(n, 1);
    for (int again = 0; again < 2; ++again) {
      try {
        cnn->Execute(insert);
        FAIL() << "a second row with key 1 was taken";
      } catch (const RunError& e) {
        EXPECT_EQ(e.sql(), insert);
        EXPECT_EQ(cnn->Errors().Count(), 1);
      }
    }
    cnn->Execute("DELETE FROM reuse_u");
  }
  // The values of a marked statement are those of its own run.
  const QString marked = "INSERT INTO reuse_u (k, v) VALUES (?, ?)";
  cnn->Execute(marked, {2, "two"});
  cnn->Execute(marked, {3, QVariant()});
  cnn->Execute(marked, {4, "four"});
  EXPECT_EQ(column0("SELECT COALESCE(v, 'null') FROM reuse_u ORDER BY k"),
            QStringList({"two", "null", "four"}));
}

TEST_P(StatementReuse, SameTextReadTwiceAtOnceAndLeftHalfRead) {
  makeTable();
  const QString sql = "SELECT k, v FROM reuse_t ORDER BY k";
  for (int run = 0; run < 2; ++run) EXPECT_EQ(column0(sql), QStringList({"1", "2", "3"}));
  auto outer = cnn->Execute(sql);
  ASSERT_FALSE(outer->Eof());
  EXPECT_EQ(valueText(outer->Fields(0).Value()), "1");
  outer->MoveNext();
  // The same text while the first one's rows are still being read: its own rows.
  EXPECT_EQ(column0(sql), QStringList({"1", "2", "3"}));
  auto inner = cnn->Execute(sql);
  EXPECT_EQ(valueText(inner->Fields(1).Value()), "v1");
  EXPECT_EQ(valueText(outer->Fields(1).Value()), "v2");
  outer->MoveNext();
  EXPECT_EQ(valueText(outer->Fields(0).Value()), "3");
  outer->MoveNext();
  EXPECT_TRUE(outer->Eof());
  inner.reset();  // left after one row
  outer.reset();
  EXPECT_EQ(column0(sql), QStringList({"1", "2", "3"}));

  // Rows left half read hold nothing: another connection writes at once.
  auto half = cnn->Execute(sql);
  half->MoveNext();
  half.reset();
  auto other = db->connect();
  other->setCommandTimeout(2);
  other->Execute("INSERT INTO reuse_t (k, v) VALUES (4, 'v4')");
  EXPECT_EQ(column0(sql), QStringList({"1", "2", "3", "4"}));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Db, StatementReuse, MAT_DB_BACKENDS);

}  // namespace mat::test
