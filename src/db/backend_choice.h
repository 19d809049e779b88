#pragma once
// Which backend serves a connection string. The provider decides; a string without one
// that names an ODBC data source or driver goes to ODBC.
#include <QString>

#include <optional>

#include "db/connection_string.h"

namespace mat {

enum class BackendKind {
  Postgres,  // libpq: the string names PostgreSQL
  File,      // a database file (Jet provider): SQLite file or Access (Jet) file, by content
  Odbc,      // unixODBC: MSDASQL, SQLOLEDB/SQLNCLI/MSOLEDBSQL (FreeTDS), MSDAORA
};

// The backend for connStr with the given Provider value (already taken from the string
// or the connection's property); nullopt when no backend serves it.
std::optional<BackendKind> chooseBackend(const ParsedConnectionString& connStr,
                                         const QString& provider);

}  // namespace mat
