#pragma once
// SQLite failures as client errors: number = the extended result code, source "SQLite".
#include <QString>

struct sqlite3;

namespace mat::detail {

// Throws BackendError for result code rc with the connection's message (or the code's
// own text when db is null) and the statement.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc, const QString& sql);

}  // namespace mat::detail
