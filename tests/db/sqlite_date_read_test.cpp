// Reading dates from a SQLite file row after row: each row must give its own date, whatever
// the rows before it held (a kept earlier date must never stand in for a later text).
#include <QDateTime>

#include "db/client.h"
#include "db/schema.h"
#include "support/fixtures.h"

namespace mat::test {
namespace {

class SqliteDateRead : public MatTest {};

struct DateRow {
  const char* what;
  const char* stored;  // nullptr = NULL
  QVariant expected;   // for the DATETIME column and for an expression over it
};

TEST_F(SqliteDateRead, EachRowReadsItsOwnDate) {
  const QDateTime first(QDate(2024, 3, 15), QTime(8, 5, 9));
  const QDateTime nextDay(QDate(2024, 3, 16), QTime(8, 5, 9));
  const DateRow rows[] = {
      {"storage form", "2024/03/15 08:05:09", first},
      {"same text again", "2024/03/15 08:05:09", first},
      {"one character differs", "2024/03/16 08:05:09", nextDay},
      {"NULL between dates", nullptr, QVariant()},
      {"not a date stays text", "no date here", QStringLiteral("no date here")},
      {"back to the first date", "2024/03/15 08:05:09", first},
      {"midnight", "2000/01/01 00:00:00", QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
  };
  const QString path = tmpPath("dates.mdb");
  createDatabaseFile(path);
  Connection cnn;
  cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  cnn.Execute("CREATE TABLE d (id integer, stamp DATETIME)");
  int id = 0;
  for (const DateRow& r : rows) {
    const QString value = r.stored ? "'" + QString(r.stored) + "'" : QStringLiteral("NULL");
    cnn.Execute(QStringLiteral("INSERT INTO d VALUES (%1, %2)").arg(++id).arg(value));
  }
  auto rs = cnn.Execute("SELECT stamp, stamp || '' AS expr FROM d ORDER BY id");
  for (const DateRow& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_FALSE(rs->Eof());
    for (int column = 0; column < 2; ++column) {
      const QVariant v = rs->Fields(column).Value();
      EXPECT_EQ(v.isNull(), r.expected.isNull());
      EXPECT_EQ(v.typeId(), r.expected.typeId()) << "column " << column;
      EXPECT_EQ(v, r.expected) << "column " << column;
    }
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->Eof());
}

// A storage-form text that is no valid date (30 February) must not read as the date kept
// from the row before it.
TEST_F(SqliteDateRead, InvalidStorageFormAfterAValidDateIsNotThatDate) {
  const QString path = tmpPath("dates.mdb");
  createDatabaseFile(path);
  Connection cnn;
  cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  cnn.Execute("CREATE TABLE d (id integer, stamp DATETIME)");
  cnn.Execute("INSERT INTO d VALUES (1, '2024/02/28 10:00:00')");
  cnn.Execute("INSERT INTO d VALUES (2, '2024/02/30 10:00:00')");
  auto rs = cnn.Execute("SELECT stamp FROM d ORDER BY id");
  const QVariant valid = rs->Fields(0).Value();
  EXPECT_EQ(valid, QDateTime(QDate(2024, 2, 28), QTime(10, 0)));
  rs->MoveNext();
  const QVariant invalid = rs->Fields(0).Value();
  EXPECT_NE(invalid, valid);
  if (invalid.typeId() == QMetaType::QDateTime) {
    EXPECT_NE(invalid.toDateTime().date().day(), 28);
  }
}

}  // namespace
}  // namespace mat::test
