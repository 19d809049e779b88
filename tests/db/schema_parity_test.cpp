// The SQLite and PostgreSQL schema sets describe the same tables: every table, every
// column in the same place, with the same kind as the program reads it (the client's
// type code) and the same text width.
#include <QRegularExpression>

#include "app/values.h"
#include "support/db_fixture.h"

namespace mat::test {
namespace {

// "table.column type-code(width)" for every column, tables by name, columns in order.
QStringList describe(Connection& cnn, const QString& tablesSql, const QString& widthsSql) {
  QStringList tables;
  for (auto rs = cnn.Execute(tablesSql); !rs->Eof(); rs->MoveNext())
    tables << valueText(rs->Fields(0).Value()).toLower();
  tables.sort();
  QStringList out;
  for (const QString& table : tables) {
    QStringList widths;  // the declared text width of each column, in order
    for (auto rs = cnn.Execute(QString(widthsSql).arg(table)); !rs->Eof(); rs->MoveNext())
      widths << valueText(rs->Fields(0).Value());
    auto rs = cnn.Execute("SELECT * FROM " + table + " WHERE 1 = 0");
    const int n = rs->Fields().Count();
    if (n != widths.size()) {
      out << table + ": " + QString::number(n) + " columns, " + QString::number(widths.size()) +
                 " widths";
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const Field f = rs->Fields(i);
      out << table + u'.' + f.Name().toLower() + u' ' + QString::number(f.Type()) +
                 (widths[i].isEmpty() ? QString() : u'(' + widths[i] + u')');
    }
  }
  return out;
}

QStringList describeSqlite(Connection& cnn) {
  // The width is the number in the declared type: VARCHAR(30) -> 30, TEXT -> nothing.
  return describe(cnn,
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
                  "SELECT CASE WHEN instr(type, '(') > 0 THEN "
                  "replace(substr(type, instr(type, '(') + 1), ')', '') ELSE '' END "
                  "FROM pragma_table_info('%1') ORDER BY cid");
}

QStringList describePostgres(Connection& cnn) {
  return describe(
      cnn,
      "SELECT table_name FROM information_schema.tables "
      "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'",
      "SELECT coalesce(character_maximum_length::text, '') FROM information_schema.columns "
      "WHERE table_schema = current_schema() AND table_name = '%1' "
      "ORDER BY ordinal_position");
}

TEST(SchemaParity, BothSchemaSetsDescribeTheSameTables) {
  const auto backends = availableBackends();
  if (backends.size() < 2) {
    ASSERT_FALSE(postgresRequired()) << "MAT318_PG_CONN is not set";
    GTEST_SKIP() << "needs the PostgreSQL server (MAT318_PG_CONN)";
  }
  for (const char* schema : {"main", "menu", "msg"}) {
    DbContext sqlite(backends[0], {schema});
    DbContext pg(backends[1], {schema});
    const QStringList a = describeSqlite(*sqlite.connect());
    const QStringList b = describePostgres(*pg.connect());
    EXPECT_FALSE(a.isEmpty()) << schema;
    EXPECT_EQ(a, b) << schema;
  }
}

}  // namespace
}  // namespace mat::test
