#pragma once
// PostgreSQL failures as client errors: number and native error = the SQLSTATE packed
// six bits a character (the server's own internal error code), source "PostgreSQL".
#include <QString>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace mat::detail {

// Throws BackendError for a failed result (its SQLSTATE and primary message).
[[noreturn]] void throwPgResultError(PGconn* conn, const PGresult* res, const QString& sql);
// Throws BackendError for a connection that failed to open or broke (SQLSTATE 08001/08006).
[[noreturn]] void throwPgConnectionError(PGconn* conn, const char* state, const QString& sql);

}  // namespace mat::detail
