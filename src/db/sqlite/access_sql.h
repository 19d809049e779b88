#pragma once
// The SQL that the program writes for Access files, made to run on SQLite. This is the
// one place that knows the differences:
//   #2024/3/5#, #2024-03-05 8:05#   date literals -> '2024/03/05 00:00:00' text (dates are
//                                   stored as 'YYYY/MM/DD hh:mm:ss' text)
//   @@IDENTITY                      -> last_insert_rowid()
//   now(), getDate(), lastval()     SQL functions the connection registers
//                                   (registerAccessFunctions)
// Everything inside '...' and "..." literals and [...] names is left as written.
#include <QDateTime>
#include <QString>

struct sqlite3;

namespace mat::detail {

// The statement with the rewrites above. A "#...#" whose text does not read as a date
// stays as written (SQLite then reports the syntax error). Empty text gives empty text.
// inlineFunctions, for a connection that cannot register functions (the SQLite ODBC
// driver): now() and getDate() become the storage text of the current local time, and
// lastval() becomes last_insert_rowid().
QString translateAccessSql(const QString& sql, bool inlineFunctions = false);

// Registers now() and getdate() (local date and time as 'YYYY/MM/DD hh:mm:ss' text) and
// lastval() (the row id of the latest insert on this connection). Throws BackendError with
// SQLite's message when one cannot be registered: a connection without them would fail
// later on statements the program's SQL relies on.
void registerAccessFunctions(sqlite3* db);

// The storage text of a date: 'YYYY/MM/DD hh:mm:ss'.
QString accessDateText(const QDateTime& value);

// True when text has exactly the storage form of a date (used for expression columns,
// which carry no declared type).
bool looksLikeStoredDate(const char* text, int bytes);

}  // namespace mat::detail
