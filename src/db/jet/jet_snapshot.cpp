#include "db/jet/jet_snapshot.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "db/backend.h"
#include "db/jet/jet_apart.h"
#include "db/jet/jet_copy.h"
#include "db/jet/jet_errors.h"
#include "platform/file_replace.h"

namespace mat::detail {

namespace {

// Bumped when the copy's layout changes, so older snapshots are not reused.
constexpr int kSnapshotLayout = 3;

}  // namespace

QString jetCacheFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base))
    base = QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/mat318/jet");
}

namespace {

// What tells one version of a file from another: a file replaced by another of the same
// size and time (a copy kept its time) has another inode, a rewritten one another ctime.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Temporary copies left by a program that was killed: ours by their name, not locked by
// a live writer (each holds a lock on its own while it works) and older than a minute.
void removeStaleTemporaries(const QString& folder) {
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("*.sqlite.*.tmp")}, QDir::Files | QDir::Hidden);
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
  for (const QString& name : names) {
    const QString path = folder + u'/' + name;
    if (QFileInfo(path).lastModified().toUTC() > old) continue;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      QFile::remove(path);
      QFile::remove(path + QStringLiteral("-journal"));
    }
    ::close(fd);
  }
}

QString makeSnapshot(const QString& jetPath, bool reuse) {
  const QFileInfo info(jetPath);
  std::optional<FileIdentity> before = identityOf(jetPath);
  if (!info.isFile() || !before)
    throwJetError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(jetPath));
  const QString folder = jetCacheFolder();
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(20));
  const auto nameOf = [&](const FileIdentity& id) {
    return QStringLiteral("%1-%2-%3.%4-%5.%6.%7-v%8.sqlite")
        .arg(key)
        .arg(qint64(id.size))
        .arg(qint64(id.modified.tv_sec))
        .arg(qint64(id.modified.tv_nsec))
        .arg(quint64(id.inode))
        .arg(qint64(id.changed.tv_sec))
        .arg(qint64(id.changed.tv_nsec))
        .arg(kSnapshotLayout);
  };
  QString name = nameOf(*before);
  QString target = folder + u'/' + name;
  if (reuse && QFileInfo(target).isFile()) return target;

  const auto cacheFail = [&](const QString& why) {
    throwJetError(errPathFileAccess,
                  QStringLiteral("The copy of Access file '%1' cannot be made in cache folder "
                                 "'%2': %3")
                      .arg(jetPath, folder, why));
  };
  if (!QDir().mkpath(folder))
    cacheFail(QStringLiteral("the folder cannot be created: ") + systemReason(errno));
  removeStaleTemporaries(folder);
  // A file that changes while it is read gives a copy of neither version: read again
  // once, then give up.
  for (int attempt = 0;; ++attempt) {
    QTemporaryFile tmp(folder + u'/' + name + QStringLiteral(".XXXXXX.tmp"));
    if (!tmp.open()) cacheFail(systemReason(errno));
    ::flock(tmp.handle(), LOCK_EX);  // held until this copy is renamed or dropped
    const QString tmpPath = tmp.fileName();
    try {
      copyJetFileApart(jetPath, tmpPath);
    } catch (const BackendError& e) {
      removeDatabaseFiles(tmpPath);
      if (e.entry().Source == QLatin1String("SQLite")) cacheFail(e.description());
      throw;
    }
    const std::optional<FileIdentity> after = identityOf(jetPath);
    if (!after || !(*after == *before)) {
      removeDatabaseFiles(tmpPath);
      if (!after)
        throwJetError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(jetPath));
      if (attempt > 0)
        throwJetError(errBadFileFormat,
                      QStringLiteral("'%1' changed while it was read, twice; try again when it "
                                     "is no longer being written.")
                          .arg(jetPath));
      before = after;
      name = nameOf(*before);
      target = folder + u'/' + name;
      continue;
    }
    tmp.setAutoRemove(false);
    if (std::rename(QFile::encodeName(tmpPath).constData(),
                    QFile::encodeName(target).constData()) != 0) {
      const QString why = QString::fromLocal8Bit(std::strerror(errno));
      removeDatabaseFiles(tmpPath);
      cacheFail(why);
    }
    break;
  }
  syncPath(folder);
  // Snapshots of earlier versions of the same file are not needed any more.
  const QStringList stale =
      QDir(folder).entryList({key + QStringLiteral("-*.sqlite")}, QDir::Files);
  for (const QString& f : stale)
    if (f != name) QFile::remove(folder + u'/' + f);
  return target;
}

}  // namespace

QString jetSnapshot(const QString& jetPath) { return makeSnapshot(jetPath, true); }

QString rebuildJetSnapshot(const QString& jetPath) { return makeSnapshot(jetPath, false); }

}  // namespace mat::detail
