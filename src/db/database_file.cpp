#include "db/backend.h"

namespace mat::detail {

// The suite names its files .MDB whatever they hold.
std::shared_ptr<BackendConnection> openDatabaseFile(const QString& path, long timeoutSeconds) {
  return openSqlite(path, timeoutSeconds);
}

}  // namespace mat::detail
