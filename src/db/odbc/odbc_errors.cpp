/*
 * Turns the diagnostic records of an ODBC handle into the client's error. diag reads one record,
 * and odbcSqlState keeps only the first record's state. throwOdbcError takes the first record's
 * state and native number and joins the messages of up to seven records. On a statement it marks a
 * lost link with errConnectionLost, then throws through throwDbError.
 */
#include "db/odbc/odbc_errors.h"

#include <sqlext.h>

#include <iterator>

#include "app/run_error.h"
#include "db/backend.h"
#include "db/connection_string.h"

namespace mat::detail {

namespace {

struct Diag {
  QString state;
  SQLINTEGER native = 0;
  QString message;
};

bool diag(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT rec, Diag& out) {
  SQLWCHAR state[6] = {};
  SQLWCHAR text[1024];
  SQLSMALLINT len = 0;
  const SQLRETURN rc =
      SQLGetDiagRecW(type, h, rec, state, &out.native, text, SQLSMALLINT(std::size(text)), &len);
  if (!odbcOk(rc)) return false;
  out.state = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
  // len counts the driver's whole message, which can be longer than text; the minimum keeps the
  // read within the 1023 units before the NUL.
  out.message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                   qMin<qsizetype>(len, qsizetype(std::size(text)) - 1));
  return true;
}

}  // namespace

QString odbcSqlState(SQLSMALLINT handleType, SQLHANDLE handle) {
  Diag d;
  return handle && diag(handleType, handle, 1, d) ? d.state : QString();
}

void throwOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& source,
                    const QString& sql, const char* fallbackState) {
  QString state, description;
  long native = 0;
  Diag d;
  if (handle && diag(handleType, handle, 1, d)) {
    state = d.state;
    native = d.native;
    description = d.message.trimmed();
    // Records 2 to 7 add their non-empty messages after a blank; the loop stops at the first
    // record the driver does not have.
    for (SQLSMALLINT rec = 2; rec < 8 && diag(handleType, handle, rec, d); ++rec)
      if (!d.message.trimmed().isEmpty()) description += u' ' + d.message.trimmed();
  } else {
    // A null handle, or one with no first record, gets the caller's fallback state and a fixed
    // message.
    state = QString::fromLatin1(fallbackState);
    description = QStringLiteral("The ODBC driver reported an error without a message.");
  }
  long number = 0;  // the state packed
  // On a statement: the link to the server broke under it (08S01, 08003, a server shut
  // down ...). The client reports that once and opens the connection again for the next
  // statement.
  if (handleType == SQL_HANDLE_STMT && sqlStateMeansSessionGone(state)) {
    number = errConnectionLost;
    description =
        QStringLiteral("The connection to the database server was lost: %1").arg(description);
  }
  throwDbError(source.isEmpty() ? QStringLiteral("ODBC") : source, state, number, description, sql,
               native);
}

}  // namespace mat::detail
