/*
 * Reads a file's modification time through std::filesystem and copies a file through a
 * FileReplacement, whose temporary file beside the target is put in place only by commit. The copy
 * takes the source time first, checks the source and the target folder, sets the mode, streams the
 * data in 1 MiB chunks, flushes, stamps the temporary file with the source time and commits last.
 */
#include "maintenance/file_copy.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/run_error.h"
#include "platform/file_replace.h"
#include "text/paths.h"

namespace mat {

namespace fs = std::filesystem;

std::optional<fs::file_time_type> fileModifiedTime(const QString& path) {
  std::error_code ec;
  // The path goes through the file-name codec, so non-ASCII names reach the file system as Qt
  // writes them.
  const fs::path p(QFile::encodeName(fsPath(path)).toStdString());
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  const fs::file_time_type t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

QDateTime fileTimeToLocal(fs::file_time_type time) {
  const auto sys = std::chrono::file_clock::to_sys(time);
  // Floored, not truncated: a time before 1970 with a fraction of a second goes to the earlier
  // second.
  const auto secs = std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
  return QDateTime::fromSecsSinceEpoch(secs);
}

void copyFileKeepingTime(const QString& source, const QString& target) {
  const QString src = fsPath(source);
  const QString dst = fsPath(target);
  const auto time = fileModifiedTime(src);
  QFile in(src);
  if (!time || !in.open(QIODevice::ReadOnly))
    throw RunError(errFileNotFound, QStringLiteral("File not found"));
  const QFileInfo targetInfo(dst);
  if (!QFileInfo(targetInfo.absolutePath()).isDir())
    throw RunError(errPathNotFound, QStringLiteral("Path not found"));

  const RunError accessError(errPathFileAccess, QStringLiteral("Path/File access error"));
  // The copy replaces the target in one step, even a program that is running, and has
  // the source's permissions (a program stays executable).
  FileReplacement out(dst);
  struct stat sourceStat {};
  if (::fstat(in.handle(), &sourceStat) != 0) throw accessError;
  out.setMode(sourceStat.st_mode & 0777);
  if (!out.open()) throw accessError;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) throw accessError;
    if (out.file().write(chunk) != chunk.size()) throw accessError;
  }
  std::error_code ec;
  if (!out.file().flush()) throw accessError;
  // The time is set after the flush, because buffered data written later would move the
  // modification time again.
  fs::last_write_time(fs::path(QFile::encodeName(out.temporaryPath()).toStdString()), *time, ec);
  if (ec) throw accessError;
  if (!out.commit()) throw accessError;
}

}  // namespace mat
