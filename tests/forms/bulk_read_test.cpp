// The bulk read path (Recordset::view) and the field path (Field::Value) read the same
// values: every column kind, NULL, hostile texts and odd dates, on every backend.
#include <QDateTime>

#include "app/values.h"
#include "forms/grid_loading.h"
#include "support/db_fixture.h"
#include "text/dates.h"

namespace mat::test {
namespace {

class BulkRead : public DbTest {
 protected:
  // One column per kind; the declared types each backend gives the suite's tables.
  void createTable() {
    const QString ddl =
        isPostgres() ? "CREATE TABLE kinds (id integer, txt varchar(80), memo text, whole integer, "
                       "big bigint, small smallint, dec numeric(18,4), real float8, flag boolean, "
                       "day date, stamp timestamp)"
                     : "CREATE TABLE kinds (id integer, txt VARCHAR(80), memo TEXT, whole INTEGER, "
                       "big BIGINT, small SMALLINT, dec NUMERIC(18,4), real DOUBLE, flag BIT, "
                       "day DATE, stamp DATETIME)";
    cnn->Execute(ddl);
  }
  void insert(int id, const QVariantList& values) {
    Command cmd;
    cmd.ActiveConnection = cnn;
    cmd.CommandText = "INSERT INTO kinds VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    cmd.Parameters().Append(Command::CreateParameter({}, adInteger, adParamInput, 0, id));
    for (const QVariant& v : values)
      cmd.Parameters().Append(Command::CreateParameter({}, adVarWChar, adParamInput, 0, v));
    cmd.Execute();
  }
  // The record line written through the field path: display dates for date columns, the
  // stamp columns FileDate and UpdDate as stored unless they hold a day alone.
  static QString fieldPathLine(Recordset& rs, bool displayDates) {
    QString line;
    for (int i = 0; i < rs.Fields().Count(); ++i) {
      const QVariant v = rs.Fields(i).Value();
      const int type = rs.Fields(i).Type();
      const QString name = rs.Fields(i).Name().toLower();
      const bool stamp = name == u"filedate" || name == u"upddate";
      const bool date = type == adDBDate || ((type == adDBTimeStamp || type == adDate) && !stamp);
      line += displayDates && date ? (v.isNull() ? QString() : DBDateDisp(v)) : valueText(v);
      line += u'\t';
    }
    return line;
  }
  // Compares the two paths on every column of every remaining row; returns the rows read.
  static int compareRows(Recordset& rs, const char* what) {
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) {
      for (int i = 0; i < rs.Fields().Count(); ++i) {
        SCOPED_TRACE(::testing::Message()
                     << what << " row " << rows << " column " << rs.Fields(i).Name().toStdString());
        const QVariant field = rs.Fields(i).Value();
        const mat::ValueView view = rs.view(i);
        const QVariant fromView = view.toVariant();
        EXPECT_EQ(fromView.isNull(), field.isNull());
        EXPECT_EQ(fromView.typeId(), field.typeId());
        EXPECT_EQ(fromView, field);
        EXPECT_EQ(view.text(), valueText(field));
        QString appended = QStringLiteral("前");
        view.appendText(appended);
        EXPECT_EQ(appended, QStringLiteral("前") + valueText(field));
      }
      for (bool displayDates : {false, true})
        EXPECT_EQ(recordLine(rs, displayDates), fieldPathLine(rs, displayDates)) << what;
    }
    return rows;
  }
};

TEST_P(BulkRead, BothPathsReadEveryColumnKindAlike) {
  createTable();
  const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58));
  const QDateTime midnight(QDate(1999, 12, 31), QTime(0, 0));
  const QVariant null;
  insert(1, {"A001", "一般說明", 42, Q_INT64_C(9000000000), 7, 1.25, 0.1, true, midnight, stamp});
  insert(2, {null, null, null, null, null, null, null, null, null, null});
  insert(3, {"O'Brien''s '", "x');DELETE FROM kinds--", -2147483647 - 1, Q_INT64_C(-1), -32768,
             123456789.5, 1e20, false, QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
             QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1))});
  // Big5 characters whose trail byte is 0x5C, a backslash, tabs and line breaks, a
  // byte-order mark, an empty text.
  insert(4, {"許功蓋\\", "a\tb\r\nc\u00e9\uFEFF", 0, 0, 0, 0.0, -0.5, true, stamp, midnight});
  insert(5, {"", QStringLiteral("\uFEFF開頭"), 1, 2, 3, 0.0001, 1.0 / 3, false, stamp, stamp});

  auto rs = cnn->Execute("SELECT * FROM kinds ORDER BY id");
  EXPECT_EQ(compareRows(*rs, "table"), 5);

  // Expression columns (no declared type on SQLite), a stamp column written as stored,
  // and text in a date column that reads as a date in another form or as none.
  if (!isPostgres()) {
    cnn->Execute("INSERT INTO kinds (id, day, stamp) VALUES (6, '2024-3-5', 'no date here')");
    cnn->Execute(
        "INSERT INTO kinds (id, day, stamp) VALUES (7, '2024/13/45 10:00:00', "
        "'2024/03/05 7:08')");
  }
  rs = cnn->Execute(
      "SELECT id * 2 AS twice, txt || '' AS expr, '2024/03/15 08:05:09' AS datetext, "
      "stamp AS UpdDate, day, stamp FROM kinds ORDER BY id");
  EXPECT_EQ(compareRows(*rs, "expressions"), isPostgres() ? 5 : 7);
}

TEST_P(BulkRead, UpdatableRowSetViewsItsOwnRowsAndEdits) {
  createTable();
  insert(1,
         {"許功蓋", "memo", 5, Q_INT64_C(5000000000), 1, 2.5, 0.25, true,
          QDateTime(QDate(2024, 1, 2), QTime(0, 0)), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))});
  insert(2, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant(), QVariant()});
  Recordset rs;
  rs.Open(
      "SELECT id, txt, memo, whole, big, small, dec, real, flag, day, stamp FROM kinds "
      "ORDER BY id",
      *cnn, adOpenDynamic, adLockPessimistic);
  rs.Fields("txt") = QStringLiteral("改過的");
  rs.Fields("real") = 1.5f;  // a single: written with its own seven digits
  for (int i = 0; i < rs.Fields().Count(); ++i)
    EXPECT_EQ(rs.view(i).text(), valueText(rs.Fields(i).Value())) << "column " << i;
  rs.Close();
  rs.Open(
      "SELECT id, txt, memo, whole, big, small, dec, real, flag, day, stamp FROM kinds "
      "ORDER BY id",
      *cnn, adOpenDynamic, adLockPessimistic);
  EXPECT_EQ(compareRows(rs, "updatable"), 2);
}

TEST_P(BulkRead, AViewReadsTheCurrentRowAndFailsAsValueDoes) {
  createTable();
  auto rs = cnn->Execute("SELECT id FROM kinds");
  EXPECT_THROW(rs->view(0), RunError);  // no current row
  rs->Close();
  try {
    rs->view(0);
    ADD_FAILURE() << "a closed row set gave a view";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errObjectClosed);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, BulkRead, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
