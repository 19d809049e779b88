#pragma once
// ODBC diagnostics as client errors: number = the SQLSTATE packed six bits a character (as
// on PostgreSQL), native error = the driver's own number, source = the database product
// the driver reports ("ODBC" before a connection is made).
#include <QString>

#include <sql.h>

namespace mat::detail {

// Throws BackendError for the first diagnostic record of the handle; the messages of any
// further records follow in the description. fallbackState is used when the driver left
// no record. Passwords in the messages are masked.
[[noreturn]] void throwOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& source,
                                 const QString& sql, const char* fallbackState = "HY000");

// The SQLSTATE of the first diagnostic record of the handle ("" when there is none).
QString odbcSqlState(SQLSMALLINT handleType, SQLHANDLE handle);

// True when rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline bool odbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace mat::detail
