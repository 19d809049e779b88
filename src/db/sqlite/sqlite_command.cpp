// Stored procedures on SQLite files: an Access file has none, and neither has SQLite.
// Numbering on these files goes through the pessimistic row set instead.
#include "db/sqlite/sqlite_connection.h"

namespace mat::detail {

std::vector<Parameter> SqliteConnection::procedureParameters(const QString& name) {
  throwClientError(
      errNotSupported,
      QStringLiteral("Stored procedures are not supported by this provider: %1").arg(name));
}

void SqliteConnection::callProcedure(const QString& name, std::vector<Parameter*>&, long) {
  procedureParameters(name);
}

}  // namespace mat::detail
