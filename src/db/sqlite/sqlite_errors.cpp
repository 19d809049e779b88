#include "db/sqlite/sqlite_errors.h"

#include <sqlite3.h>

#include "db/backend.h"

namespace mat::detail {

namespace {
// The SQL state that fits the primary result code; "HY000" (general error) otherwise.
QString sqlStateFor(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
      return QStringLiteral("23000");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("40001");
    case SQLITE_CANTOPEN:
      return QStringLiteral("08001");
    case SQLITE_INTERRUPT:
      return QStringLiteral("HYT00");
    default:
      return QStringLiteral("HY000");
  }
}
}  // namespace

void throwSqliteError(sqlite3* db, int rc, const QString& sql) {
  // The connection's message when it is about this failure; some calls (registering a
  // function) return their code without leaving a message on the connection.
  const bool connectionSaysWhy = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
  throwDbError(QStringLiteral("SQLite"), sqlStateFor(rc), rc,
               QString::fromUtf8(connectionSaysWhy ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), sql);
}

}  // namespace mat::detail
