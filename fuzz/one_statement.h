#pragma once
// The check of the fuzz targets that build SQL: a text, as the SQLite connection sends
// it, must prepare as exactly one statement with nothing but blanks after it.
#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include "db/sqlite/access_sql.h"

namespace mat::fuzz {

// A database in memory made with the given statements (none: empty); traps on failure.
inline sqlite3* memoryDatabase(const char* schema = nullptr) {
  sqlite3* d = nullptr;
  if (sqlite3_open_v2(":memory:", &d, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      (schema && sqlite3_exec(d, schema, nullptr, nullptr, nullptr) != SQLITE_OK))
    __builtin_trap();
  return d;
}

inline bool preparesAsOneStatement(sqlite3* db, const QString& accessSql) {
  const QByteArray sql = mat::detail::translateAccessSql(accessSql).toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, &tail);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK || !stmt) return false;
  for (const char* p = tail; p < sql.constData() + sql.size(); ++p)
    if (*p != ' ') return false;
  return true;
}

}  // namespace mat::fuzz
