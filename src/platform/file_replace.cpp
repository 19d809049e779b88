#include "platform/file_replace.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace mat {

namespace {

mode_t readCreationMask() {
  // Linux shows the mask in /proc; reading it there leaves the process's mask alone. Plain
  // C here: this runs before main.
  mode_t mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = mode_t(value & 0777);
        break;
      }
    std::fclose(f);
  }
  return mask;
}

// A mask read while the process is still single-threaded (before main).
const mode_t kMaskAtStart = readCreationMask();

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

}  // namespace

mode_t fileCreationMask() { return kMaskAtStart; }

QString systemReason(int err) {
  switch (err) {
    case ENOENT:
      return QStringLiteral("找不到資料夾或檔案");
    case ENOTDIR:
      return QStringLiteral("路徑中有一段不是資料夾");
    case EISDIR:
      return QStringLiteral("這是資料夾");
    case EROFS:
      return QStringLiteral("唯讀的檔案系統");
    case EACCES:
    case EPERM:
      return QStringLiteral("沒有權限");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("磁碟空間不足");
    case ENAMETOOLONG:
      return QStringLiteral("名稱太長");
    case EEXIST:
      return QStringLiteral("檔案已存在");
    case ELOOP:
      return QStringLiteral("連結太多層");
    default:
      return QString::fromLocal8Bit(std::strerror(err));
  }
}

namespace {

// Temporary files are named ".mat318-" + random + ".tmp": short, so any name the folder
// takes can be replaced, and known, so the ones a killed run left can be removed.
constexpr char kTempPrefix[] = ".mat318-";
constexpr char kTempSuffix[] = ".tmp";

void removeStaleTemporaryFiles(const QString& folder) {
  const QByteArray dirPath = encoded(folder);
  DIR* d = ::opendir(dirPath.constData());
  if (!d) return;
  const time_t old = ::time(nullptr) - 60;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) continue;
    const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // Only our own, older than a minute (between its creation and its lock a live one is
    // young), and not locked by the run that is still writing it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_mtime < old && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(::dirfd(d), e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

// A symbolic link in a sticky world-writable folder, not owned by us nor by the folder's
// owner, anywhere in path's folders: the kernel refuses to follow it (protected_symlinks)
// and so do we, since whoever planted it chooses where we write.
bool plantedLinkOnPath(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
  QString prefix;
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {  // the last name is checked by open()
    const QString parent = prefix.isEmpty() ? QStringLiteral("/") : prefix;
    prefix += u'/' + parts[i];
    struct stat link {};
    if (::lstat(encoded(prefix).constData(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
    struct stat dir {};
    if (::stat(encoded(parent).constData(), &dir) != 0) continue;
    if ((dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) && link.st_uid != ::geteuid() &&
        link.st_uid != dir.st_uid)
      return true;
  }
  return false;
}

}  // namespace

void removeStaleTemporaries(const QString& folder) { removeStaleTemporaryFiles(folder); }

FileReplacement::FileReplacement(QString target) : target_(std::move(target)) {}

FileReplacement::~FileReplacement() {
  if (file_ && file_->isOpen()) file_->close();
  if (!committed_ && !temp_.isEmpty()) ::unlink(encoded(temp_).constData());
  if (lock_ >= 0) ::close(lock_);
}

bool FileReplacement::fail(int err, const QString& text) {
  errno_ = err;
  // Every failure here is one of writing.
  const QString reason = !text.isEmpty()                   ? text
                         : (err == EACCES || err == EPERM) ? QStringLiteral("沒有寫入權限")
                                                           : systemReason(err);
  errorString_ = reason + QStringLiteral("：") + target_;
  if (file_ && file_->isOpen()) file_->close();
  if (!temp_.isEmpty()) ::unlink(encoded(temp_).constData());
  temp_.clear();
  return false;
}

bool FileReplacement::open() {
  const QFileInfo info(target_);
  const QString folder = info.absolutePath();
  const QByteArray target = encoded(target_);
  struct stat dir {};
  if (::stat(encoded(folder).constData(), &dir) != 0) return fail(errno);
  if (!S_ISDIR(dir.st_mode)) return fail(ENOTDIR);

  if (plantedLinkOnPath(target_))
    return fail(EPERM, QStringLiteral("路徑中有其他使用者在共用資料夾中建立的連結，不寫入"));

  mode_t mode = mode_.value_or(0666 & ~fileCreationMask());
  struct stat old {};
  if (::lstat(target.constData(), &old) == 0) {
    if (keepExisting_) return fail(EEXIST);
    if (S_ISDIR(old.st_mode)) return fail(EISDIR);
    // A file no one may write is one its owner keeps: not replaced behind their back.
    if (S_ISREG(old.st_mode) &&
        ((old.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0))
      return fail(EACCES, QStringLiteral("唯讀檔案"));
    if (S_ISLNK(old.st_mode)) {
      // A link planted by someone else in a shared sticky folder: the kernel would not
      // follow it (protected_symlinks), and we do not take its name over either.
      if ((dir.st_mode & S_ISVTX) && old.st_uid != ::geteuid() && old.st_uid != dir.st_uid)
        return fail(EPERM, QStringLiteral("目標是其他使用者在共用資料夾中建立的連結，不寫入"));
    } else if (!mode_ && old.st_uid == ::geteuid()) {
      // Only our own file gives its mode: another user's (planted in a shared folder,
      // writable by all) would keep the report open to them.
      mode = old.st_mode & 0777;
    }
  } else if (errno != ENOENT) {
    return fail(errno);
  }

  // The temporary file: a fresh name beside the target, created by us alone (O_EXCL,
  // never through a link) and with its final permissions from the start.
  removeStaleTemporaryFiles(folder);
  const QString stem = folder + u'/' + QLatin1String(kTempPrefix);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = stem + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36) +
            QLatin1String(kTempSuffix);
    fd = ::open(encoded(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                mode & 0600);
    if (fd < 0 && errno != EEXIST) {
      // The folder is there (checked above): one that takes no new file (a system folder
      // such as /proc answers ENOENT) is one the user may not write to.
      const int err = errno == ENOENT ? EACCES : errno;
      temp_.clear();
      return fail(err);
    }
  }
  if (fd < 0) {
    temp_.clear();
    return fail(EEXIST);
  }
  // The mask may have taken bits that the mode asks for; set them on the open file.
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  // Held until the file is renamed or removed: the mark of a live temporary file, also
  // when a writer closes file() and writes by name.
  lock_ = ::open(encoded(temp_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  file_ = std::make_unique<QFile>();
  if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(EIO);
  }
  return true;
}

bool FileReplacement::commit() {
  if (temp_.isEmpty()) return fail(errno_ ? errno_ : EBADF);
  const QByteArray temp = encoded(temp_);
  if (file_->isOpen()) {
    errno = 0;
    // A write that failed earlier (a full disk) left its error on the file.
    if (!file_->flush() || file_->error() != QFileDevice::NoError) return fail(errno ? errno : EIO);
    if (::fsync(file_->handle()) != 0) return fail(errno);
    file_->close();
  } else {
    // Written by name (a library that opens the file itself): sync it through a new handle.
    const int fd = ::open(temp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return fail(err);
  }
  const QByteArray target = encoded(target_);
  if (keepExisting_) {
    // The name is taken only while it is free; a file that appeared meanwhile stays.
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0)
      return fail(errno);
  } else if (::rename(temp.constData(), target.constData()) != 0) {
    return fail(errno);
  }
  committed_ = true;
  temp_.clear();
  // The new directory entry survives a crash only once the folder itself is synced.
  const int dirFd = ::open(encoded(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace mat
