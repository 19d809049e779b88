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
  const SQLRETURN rc = SQLGetDiagRecW(type, h, rec, state, &out.native, text,
                                      SQLSMALLINT(std::size(text)), &len);
  if (!odbcOk(rc)) return false;
  out.state = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
  out.message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                   qMin<qsizetype>(len, qsizetype(std::size(text)) - 1));
  return true;
}

long packSqlState(const QString& state) {
  long code = 0;
  for (int i = 0; i < 5 && i < state.size(); ++i)
    code += long((state[i].unicode() - '0') & 0x3F) << (6 * i);
  return code;
}

}  // namespace

QString odbcSqlState(SQLSMALLINT handleType, SQLHANDLE handle) {
  Diag d;
  return handle && diag(handleType, handle, 1, d) ? d.state : QString();
}

void throwOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& source,
                    const QString& sql, const char* fallbackState) {
  DbError e;
  e.Source = source.isEmpty() ? QStringLiteral("ODBC") : source;
  Diag d;
  if (handle && diag(handleType, handle, 1, d)) {
    e.SQLState = d.state;
    e.NativeError = d.native;
    e.Description = d.message.trimmed();
    for (SQLSMALLINT rec = 2; rec < 8 && diag(handleType, handle, rec, d); ++rec)
      if (!d.message.trimmed().isEmpty()) e.Description += u' ' + d.message.trimmed();
  } else {
    e.SQLState = QString::fromLatin1(fallbackState);
    e.Description = QStringLiteral("The ODBC driver reported an error without a message.");
  }
  if (e.SQLState.size() != 5) e.SQLState = QStringLiteral("HY000");
  e.Number = packSqlState(e.SQLState);
  // On a statement: the link to the server broke under it (08S01, 08003, a server shut
  // down ...). The client reports that once and opens the connection again for the next
  // statement.
  if (handleType == SQL_HANDLE_STMT && sqlStateMeansSessionGone(e.SQLState)) {
    e.Number = errConnectionLost;
    e.Description = QStringLiteral("The connection to the database server was lost: %1").arg(e.Description);
  }
  e.Description = maskPasswords(e.Description);
  throw BackendError(std::move(e), sql);
}

}  // namespace mat::detail
