#pragma once
// The connection strings the suite writes, as strings for the ODBC driver manager.
//
//   Provider=SQLOLEDB (SQLNCLI..., MSOLEDBSQL): Data Source "host", "host,port",
//     "host\instance", "tcp:host,port", "(local)" or "."; Initial Catalog/Database;
//     User ID/UID; Password/PWD -> the FreeTDS driver with Server, Port, Database, UID,
//     PWD and ClientCharset=UTF-8. Integrated Security / Trusted_Connection is refused.
//   Provider=MSDASQL, or no provider with DSN/Driver/FileDSN: the string as written,
//     without Provider; User ID and Password become UID and PWD, a Data Source without
//     DSN or Driver becomes the DSN.
//   Provider=MSDAORA: Data Source -> DSN, User ID -> UID, Password -> PWD.
// user/password, when not empty, replace the string's own.
#include <QString>

#include "db/connection_string.h"

namespace mat::detail {

enum class OdbcRoute { Passthrough, SqlServer, Oracle };

struct OdbcTarget {
  OdbcRoute route = OdbcRoute::Passthrough;
  QString odbc;        // for SQLDriverConnect (password in clear: show through maskPasswords)
  QString dataSource;  // what the connection's "Data Source" property shows
};

// Throws BackendError errBadConnectionString for Integrated Security and for a SQL Server
// or Oracle string without a Data Source.
OdbcTarget odbcTarget(const ParsedConnectionString& connStr, const QString& provider,
                      const QString& user, const QString& password);

// A value as an ODBC connection string writes it: braced, with "}" doubled, when it holds
// ; { } = or outer blanks; as it is otherwise.
QString odbcValue(const QString& value);

}  // namespace mat::detail
