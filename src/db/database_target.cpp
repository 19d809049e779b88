/*
 * Keeps a process-wide set of (device, inode) ids of opened database files, guarded by
 * openFilesLock, and checks a write target both against that set and against its first bytes.
 * noteOpenDatabaseFile must run after a database opens, or the open-file check cannot find it.
 * databaseTargetRefusal then catches any path spelling that stat resolves to the same file, and
 * refuseDatabaseTarget turns a refusal into a RunError.
 */
#include "db/database_target.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sys/stat.h>

#include <set>
#include <utility>

#include "app/run_error.h"
#include "db/jet/jet_signature.h"

namespace mat {
namespace {

using FileId = std::pair<dev_t, ino_t>;

QMutex openFilesLock;
std::set<FileId>& openFiles() {
  // Built on first use; only the functions in this file reach it, always under openFilesLock.
  static std::set<FileId> files;
  return files;
}

// The file's identity (links followed); false when there is no such file.
bool fileId(const QString& path, FileId& id) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

void noteOpenDatabaseFile(const QString& path) {
  FileId id;
  if (!fileId(path, id)) return;
  const QMutexLocker lock(&openFilesLock);
  openFiles().insert(id);
}

QString databaseTargetRefusal(const QString& path) {
  FileId id;
  if (!fileId(path, id)) return {};
  {
    // The lock covers only the set lookup and is released before the file is read.
    const QMutexLocker lock(&openFilesLock);
    if (openFiles().count(id))
      return QStringLiteral("%1 是程式開啟中的資料庫，不能寫入報表或匯出檔，請另選檔名。")
          .arg(path);
  }
  QFile file(path);
  // A target that is not a regular file, or that cannot be read, gets no refusal.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  const auto kind = detail::databaseFileKind(file.read(detail::kDatabaseSignatureBytes));
  switch (kind) {
    case detail::DatabaseFileKind::Sqlite:
    case detail::DatabaseFileKind::Jet3:
    case detail::DatabaseFileKind::Jet4:
    case detail::DatabaseFileKind::Ace:
      return QStringLiteral("%1 是資料庫檔案（%2），不能以報表或匯出檔取代，請另選檔名。")
          .arg(path, detail::databaseFileKindText(kind));
    case detail::DatabaseFileKind::Empty:
    case detail::DatabaseFileKind::Unknown:
      break;
  }
  return {};
}

void refuseDatabaseTarget(const QString& path) {
  const QString why = databaseTargetRefusal(path);
  if (!why.isEmpty()) throw RunError(errPathFileAccess, why);
}

}  // namespace mat
