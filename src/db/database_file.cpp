#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

#include "db/backend.h"
#include "db/database_target.h"
#include "db/jet/jet_signature.h"

namespace mat::detail {

namespace {
// The number SQLite gives a file that is no database: kept, so a file that is no database
// gives one number whichever check finds it.
constexpr long errNotADatabase = 26;

// What stands at path when it is no regular file: empty when nothing does (missing), so
// the message says what the user finds there instead of "could not find".
QString notAFileKind(const QString& path) {
  struct stat st {};
  const QByteArray name = QFile::encodeName(path);
  if (::stat(name.constData(), &st) != 0) {
    if (errno == ELOOP) return QStringLiteral("a link that loops");
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
      return QStringLiteral("a link to nothing");
    return {};
  }
  if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(st.st_mode)) return QStringLiteral("a named pipe (fifo)");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("a device");
  if (S_ISSOCK(st.st_mode)) return QStringLiteral("a socket");
  return {};
}
}  // namespace

// The suite names its files .MDB whatever they hold: the first bytes tell. The file is
// only read here.
std::shared_ptr<BackendConnection> openDatabaseFile(const QString& path, long timeoutSeconds) {
  QFile file(path);
  if (!path.isEmpty() && !QFileInfo(path).isFile())
    if (const QString what = notAFileKind(path); !what.isEmpty())
      throwClientError(errNotADatabase,
                       QStringLiteral("'%1' is not a database: it is %2.").arg(path, what));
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
    case DatabaseFileKind::Unknown:
      break;
  }
  throwClientError(
      errNotADatabase,
      QStringLiteral("'%1' is not a database: it is %2.").arg(path, databaseFileKindText(kind)));
}

}  // namespace mat::detail
