/*
 * Finds why a write to a path fails by probing the file system itself, then adds that cause to the
 * program's own error wording. probe checks in order: name lengths, the target being a folder, the
 * nearest existing folder, its rights, then free space. The first cause found wins.
 * fileWriteReason prefers the probed cause over the caller's errno, and that over the library's
 * message; the other functions only wrap it.
 */
#include "app/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "app/run_error.h"
#include "platform/file_replace.h"

namespace mat {

namespace {

struct Cause {
  int errorNumber = 0;
  QString where;
};

// The cause the file system shows for a write at path, or errorNumber 0.
Cause probe(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QByteArray name = QFile::encodeName(absolute);
  // A whole name at or above PATH_MAX, or any one part longer than NAME_MAX, is reported against
  // the path as the caller gave it.
  if (name.size() >= PATH_MAX) return {ENAMETOOLONG, path};
  for (const QByteArray& part : name.split('/'))
    if (part.size() > NAME_MAX) return {ENAMETOOLONG, path};

  struct stat st {};
  const bool exists = ::stat(name.constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return {EISDIR, path};

  // The nearest folder that exists: a missing one on the way is the cause.
  QString folder = QFileInfo(absolute).path();
  QString missing;
  // Walks up until stat succeeds, leaving missing as the highest absent folder: for /a/b/c/f with
  // only /a present it ends as /a/b. Any error other than ENOENT is reported for that folder at
  // once.
  while (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
    if (errno != ENOENT) return {errno, folder};
    missing = folder;
    const QString up = QFileInfo(folder).path();
    if (up == folder) break;
    folder = up;
  }
  if (!missing.isEmpty()) return {ENOENT, missing};
  if (!S_ISDIR(st.st_mode)) return {ENOTDIR, folder};
  const QByteArray folderName = QFile::encodeName(folder);
  if (::access(folderName.constData(), W_OK | X_OK) != 0) return {errno, folder};
  if (exists && ::access(name.constData(), W_OK) != 0) return {errno, path};
  struct statvfs fs {};
  // An f_bavail of zero means no blocks are left for an unprivileged writer.
  if (::statvfs(folderName.constData(), &fs) == 0 && fs.f_bavail == 0) return {ENOSPC, path};
  return {};
}

}  // namespace

QString fileWriteReason(const QString& path, int errorNumber, const QString& systemText) {
  const Cause cause = probe(path);
  if (cause.errorNumber != 0)
    return systemReason(cause.errorNumber) + QStringLiteral(": ") + cause.where;
  if (errorNumber != 0) return systemReason(errorNumber) + QStringLiteral(": ") + path;
  if (!systemText.isEmpty()) return systemText + QStringLiteral(": ") + path;
  return {};
}

QString withFileWriteReason(const QString& text, const QString& path, int errorNumber,
                            const QString& systemText) {
  const QString reason = fileWriteReason(path, errorNumber, systemText);
  return reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + u')';
}

QString fileAccessErrorText(const QString& path, int errorNumber, const QString& systemText) {
  return withFileWriteReason(QStringLiteral("Path/File access error"), path, errorNumber,
                             systemText);
}

void throwFileAccessError(const QString& path, int errorNumber, const QString& systemText) {
  throw RunError(errPathFileAccess, fileAccessErrorText(path, errorNumber, systemText), {}, path);
}

}  // namespace mat
