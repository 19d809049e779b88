#include "platform/store_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "platform/file_replace.h"

namespace mat {

namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The whole file in one go; nullopt when it exists but cannot be read, empty bytes when
// it is missing.
std::optional<QByteArray> readWhole(const QString& path) {
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
  QByteArray bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, n);
  }
  ::close(fd);
  return bytes;
}

// A private scratch file (0600) for QSettings: in the store folder, else in the user's
// runtime folder or the temporary folder (a read-only store can still be read).
std::unique_ptr<QTemporaryFile> scratchFile(const QString& folder) {
  for (const QString& dir :
       {folder, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
        QDir::tempPath()}) {
    if (dir.isEmpty()) continue;
    auto f = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/.parse.XXXXXX"));
    if (f->open()) return f;  // QTemporaryFile creates 0600
  }
  return nullptr;
}

// The entries of INI bytes as QSettings reads them.
std::optional<StoreEntries> parsed(const QByteArray& bytes, const QString& folder) {
  StoreEntries entries;
  if (bytes.isEmpty()) return entries;
  auto scratch = scratchFile(folder);
  if (!scratch || scratch->write(bytes) != bytes.size() || !scratch->flush()) return std::nullopt;
  scratch->close();
  QSettings s(scratch->fileName(), QSettings::IniFormat);
  for (const QString& key : s.allKeys()) entries.insert(key, s.value(key));
  return entries;
}

// The last content read per file and its entries: reading again costs one read when
// nothing changed. Keyed by content, never by time or size.
struct Snapshot {
  QByteArray bytes;
  StoreEntries entries;
};
QMutex snapshotsLock;
QHash<QString, Snapshot>& snapshots() {
  static QHash<QString, Snapshot> s;
  return s;
}

// Holds the writers' lock of one store file for its lifetime.
class WriterLock {
 public:
  explicit WriterLock(const QString& path) {
    const QFileInfo info(path);
    const QString name =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
    fd_ = ::open(encoded(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

bool makePrivateFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  const QString parent = QFileInfo(folder).absolutePath();
  if (!QDir().mkpath(parent)) return false;
  const QByteArray name = encoded(folder);
  if (::mkdir(name.constData(), 0700) != 0) return errno == EEXIST && QFileInfo(folder).isDir();
  // A creation mask that took owner bits: give them back (others never had any).
  struct stat st {};
  if (::stat(name.constData(), &st) == 0 && (st.st_mode & 0777) != 0700)
    ::chmod(name.constData(), 0700);
  return true;
}

bool readStoreFile(const QString& path, StoreEntries& entries) {
  const std::optional<QByteArray> bytes = readWhole(path);
  if (!bytes) return false;
  QMutexLocker locker(&snapshotsLock);
  Snapshot& last = snapshots()[path];
  if (last.bytes != *bytes || bytes->isEmpty()) {
    const std::optional<StoreEntries> fresh = parsed(*bytes, QFileInfo(path).absolutePath());
    if (!fresh) return false;
    last = {*bytes, *fresh};
  }
  entries = last.entries;
  return true;
}

bool updateStoreFile(const QString& path, const std::function<bool(StoreEntries&)>& change) {
  if (!makePrivateFolder(QFileInfo(path).absolutePath())) return false;
  const WriterLock lock(path);
  if (!lock.held()) return false;
  StoreEntries entries;
  if (!readStoreFile(path, entries)) return false;
  if (!change(entries)) return true;

  FileReplacement out(path);
  out.setMode(0600);
  if (!out.open()) return false;
  out.file().close();
  {
    QSettings s(out.temporaryPath(), QSettings::IniFormat);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) s.setValue(it.key(), it.value());
    s.sync();
    if (s.status() != QSettings::NoError) return false;
  }
  return out.commit();
}

QStringList tightenPrivateFolder(const QString& folder) {
  QStringList changed;
  // Group and other bits go; the owner's stay (a store made read-only stays read-only).
  const auto tighten = [&](const QString& path, const QString& shown) {
    struct stat st {};
    const QByteArray name = encoded(path);
    if (::lstat(name.constData(), &st) != 0 || st.st_uid != ::geteuid()) return;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;  // links are left alone
    if ((st.st_mode & 077) == 0) return;
    if (::chmod(name.constData(), st.st_mode & 0700) == 0)
      changed << shown + QStringLiteral(" %1").arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
  };
  tighten(folder, folder);
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    tighten(dir.filePath(name), name);
  return changed;
}

}  // namespace mat
