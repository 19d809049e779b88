/*
 * Turns libpq failures into the program's database errors. Both entry points collect an SQLSTATE
 * and a message and pass them to raise, which throws through throwDbError with the source
 * "PostgreSQL", native number 0 and the message trimmed of the line break libpq appends.
 */
#include "db/postgres/pg_errors.h"

#include <libpq-fe.h>

#include "db/backend.h"

namespace mat::detail {

namespace {
[[noreturn]] void raise(QByteArray state, QString message, const QString& sql) {
  throwDbError(QStringLiteral("PostgreSQL"), QString::fromLatin1(state), 0, message.trimmed(), sql);
}
}  // namespace

void throwPgResultError(PGconn* conn, const PGresult* res, const QString& sql) {
  // With no result at all, the state and the message both come from the connection instead.
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  const char* msg = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  QString text = QString::fromUtf8(msg ? msg : PQerrorMessage(conn));
  if (res) {
    // The detail, when the server sent one, follows the primary message after a single blank.
    if (const char* detail = PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL))
      text += u' ' + QString::fromUtf8(detail);
  }
  // A result without an SQLSTATE is reported as 08006.
  raise(state ? QByteArray(state) : QByteArray("08006"), text, sql);
}

void throwPgConnectionError(PGconn* conn, const char* state, const QString& sql) {
  // A null connection has no error text of its own, so "out of memory" is used.
  raise(QByteArray(state), QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory"), sql);
}

}  // namespace mat::detail
