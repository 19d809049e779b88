#include <QFile>
#include <QFileInfo>

#include "db/backend.h"
#include "db/database_target.h"
#include "db/jet/jet_signature.h"

namespace mat::detail {

namespace {
// The number SQLite gives a file that is no database: kept, so a file that is no database
// gives one number whichever check finds it.
constexpr long errNotADatabase = 26;
}  // namespace

// The suite names its files .MDB whatever they hold: the first bytes tell. The file is
// only read here.
std::shared_ptr<BackendConnection> openDatabaseFile(const QString& path, long timeoutSeconds) {
  QFile file(path);
  if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    return openSqlite(path, timeoutSeconds);  // its own "could not find file" error
  const DatabaseFileKind kind = databaseFileKind(file.read(kDatabaseSignatureBytes));
  file.close();
  switch (kind) {
    case DatabaseFileKind::Sqlite: {
      auto opened = openSqlite(path, timeoutSeconds);
      noteOpenDatabaseFile(path);
      return opened;
    }
    case DatabaseFileKind::Jet3:
    case DatabaseFileKind::Jet4:
    case DatabaseFileKind::Ace: {
      auto opened = openJet(path, timeoutSeconds);
      noteOpenDatabaseFile(path);
      return opened;
    }
    case DatabaseFileKind::Empty:
    case DatabaseFileKind::Unknown: break;
  }
  throwClientError(errNotADatabase, QStringLiteral("'%1' is not a database: it is %2.")
                                        .arg(path, databaseFileKindText(kind)));
}

}  // namespace mat::detail
