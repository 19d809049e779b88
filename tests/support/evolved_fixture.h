#pragma once
// The fixture evolved/EVOLVED.MDB (an Access file as shops have it after years of use)
// and its record EVOLVED.expected.sqlite: every table, column and value a reader must
// give back. Copies of the file are compared with the record value by value, each value
// as its class and text: "NULL", "T:text", "I:42", "B:<hex>" and, for Currency and
// Decimal, "X:<decimal>" with trailing zeros dropped (35.5000 and 35.5 are one value; a
// copy that stored it through a double, or as anything but text, fails).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <vector>

#include "db/client.h"
#include "support/db_fixture.h"

namespace mat::test {

struct EvolvedColumn {
  QString name, kind;  // kind: text, int, exact, date, bool, guid, blob
};
struct EvolvedTable {
  QString name;
  std::vector<EvolvedColumn> columns;
};

inline QString evolvedFolder() { return jetFixtureFolder() + QStringLiteral("/evolved"); }
inline QString evolvedRecord() {
  return evolvedFolder() + QStringLiteral("/EVOLVED.expected.sqlite");
}

// A decimal's text without trailing fraction zeros: "35.5000" -> "35.5", "-0.0" -> "0".
inline QString plainDecimalText(QString t) {
  if (t.contains(u'.')) {
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
  }
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  return t;
}

using SqliteHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
inline SqliteHandle openSqliteFile(const QString& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  return SqliteHandle(db, sqlite3_close);
}

// The tables of the record with their columns in order.
inline std::vector<EvolvedTable> evolvedTables() {
  std::vector<EvolvedTable> tables;
  const SqliteHandle db = openSqliteFile(evolvedRecord());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db.get(),
                     "SELECT table_name, column_name, kind FROM _column_kinds ORDER BY rowid", -1,
                     &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    const auto text = [&](int i) {
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    };
    if (tables.empty() || tables.back().name != text(0)) tables.push_back({text(0), {}});
    tables.back().columns.push_back({text(1), text(2)});
  }
  sqlite3_finalize(st);
  return tables;
}

// The rows of table in a SQLite file (the record or a copy), each its values joined by
// " | ", sorted. The copy's own collations are not needed: nothing is ordered by them.
inline QStringList sqliteEvolvedRows(const QString& file, const EvolvedTable& table) {
  const SqliteHandle db = openSqliteFile(file);
  QStringList cols;
  for (const EvolvedColumn& c : table.columns) cols << u'"' + c.name + u'"';
  const QByteArray sql = ("SELECT " + cols.join(u',') + " FROM \"" + table.name + u'"').toUtf8();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
    return {QString::fromUtf8(sqlite3_errmsg(db.get()))};
  QStringList rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList values;
    for (int i = 0; i < int(table.columns.size()); ++i) {
      // The class first: reading a value as text makes it text.
      const int type = sqlite3_column_type(st, i);
      const auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
      };
      switch (type) {
        case SQLITE_NULL:
          values << QStringLiteral("NULL");
          break;
        case SQLITE_INTEGER:
          values << QStringLiteral("I:") + text();
          break;
        case SQLITE_FLOAT:
          values << QStringLiteral("R:") + text();
          break;
        case SQLITE_BLOB:
          values << QStringLiteral("B:") +
                        QString::fromLatin1(
                            QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                       sqlite3_column_bytes(st, i))
                                .toHex()
                                .toUpper());
          break;
        default:
          values << (table.columns[size_t(i)].kind == QLatin1String("exact")
                         ? QStringLiteral("X:") + plainDecimalText(text())
                         : QStringLiteral("T:") + text());
      }
    }
    rows << values.join(QStringLiteral(" | "));
  }
  sqlite3_finalize(st);
  rows.sort();
  return rows;
}

// The same rows of a table on PostgreSQL, through the server's own text of each value;
// the columns are taken by position, under whatever names the server holds them.
inline QStringList postgresEvolvedRows(Connection& cnn, const QString& pgTable,
                                       const EvolvedTable& table,
                                       QStringList* pgColumns = nullptr) {
  QString quotedTable = pgTable;
  quotedTable.replace(u'"', QStringLiteral("\"\""));
  quotedTable = u'"' + quotedTable + u'"';
  QStringList names;
  auto rs = cnn.Execute(
      QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = '") +
      QString(quotedTable).replace(u'\'', QStringLiteral("''")) +
      QStringLiteral("'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum"));
  for (; !rs->Eof(); rs->MoveNext()) names << rs->value(0).toString();
  if (pgColumns) *pgColumns = names;
  if (names.size() != qsizetype(table.columns.size()))
    return {QStringLiteral("columns: ") + names.join(u',')};
  QStringList exprs;
  for (int i = 0; i < names.size(); ++i) {
    const QString c = u'"' + QString(names[i]).replace(u'"', QStringLiteral("\"\"")) + u'"';
    const QString& kind = table.columns[size_t(i)].kind;
    if (kind == QLatin1String("date"))
      exprs << QStringLiteral("to_char(%1, 'YYYY/MM/DD HH24:MI:SS')").arg(c);
    else if (kind == QLatin1String("bool"))
      exprs << c + QStringLiteral("::int::text");
    else if (kind == QLatin1String("blob"))
      exprs << QStringLiteral("upper(encode(%1, 'hex'))").arg(c);
    else
      exprs << c + QStringLiteral("::text");
  }
  QStringList rows;
  rs = cnn.Execute(QStringLiteral("SELECT ") + exprs.join(u',') + QStringLiteral(" FROM ") +
                   quotedTable);
  for (; !rs->Eof(); rs->MoveNext()) {
    QStringList values;
    for (int i = 0; i < names.size(); ++i) {
      const QVariant v = rs->value(i);
      const QString& kind = table.columns[size_t(i)].kind;
      if (v.isNull())
        values << QStringLiteral("NULL");
      else if (kind == QLatin1String("int") || kind == QLatin1String("bool"))
        values << QStringLiteral("I:") + v.toString();
      else if (kind == QLatin1String("blob"))
        values << QStringLiteral("B:") + v.toString();
      else if (kind == QLatin1String("exact"))
        values << QStringLiteral("X:") + plainDecimalText(v.toString());
      else
        values << QStringLiteral("T:") + v.toString();
    }
    rows << values.join(QStringLiteral(" | "));
  }
  rows.sort();
  return rows;
}

}  // namespace mat::test
