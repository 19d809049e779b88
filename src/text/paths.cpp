/*
 * Splits paths at the last "\" or "/" and runs small file-system chores. The path-part routines
 * only read the text. The routines that touch the disk pass the path through fsPath first, so
 * either separator works. MkDirs throws RunError when it cannot create a folder; ClearFile ignores
 * its failures.
 */
#include "text/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/run_error.h"
#include "text/text_control.h"

namespace mat {

namespace {

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// Scans from the end, so "A\B/C.TXT" gives 3, the "/"; -1 without a separator.
qsizetype lastSeparator(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (isSeparator(path.at(i))) return i;
  return -1;
}

}  // namespace

QString fsPath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

QString GetPath(const QString& path) {
  const qsizetype i = lastSeparator(path);
  // An index of 0 also gives empty text, so "\B.TXT" has no folder part, while "A\B" gives "A".
  return i <= 0 ? QString() : path.left(i);
}

QString GetFileName(const QString& path) {
  const qsizetype i = lastSeparator(path);
  return i <= 0 ? path : path.mid(i + 1);
}

QString GetFileNameNoExt(const QString& path) {
  const qsizetype i = path.lastIndexOf(u'.');
  return i < 0 ? path : path.left(i);
}

QString GetFileExt(const QString& path) {
  const qsizetype i = path.lastIndexOf(u'.');
  return i < 0 ? QString() : path.mid(i + 1);
}

bool IsDir(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(fsPath(path));
  return info.exists() && info.isDir();
}

bool IsFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(fsPath(path));
  return info.exists() && !info.isDir();
}

void MkDirs(const QString& folder) {
  const QString p = fsPath(folder);
  // i runs one past the end so the whole path is the last level tried: "C:/X/Y" tries "C:"
  // (skipped), "C:/X", then "C:/X/Y".
  for (qsizetype i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p.at(i) != u'/') continue;
    const QString level = p.left(i);
    // An empty level comes from a leading "/" or an empty path; one ending in "/" comes from a
    // doubled or trailing separator and was already tried one step earlier.
    if (level.isEmpty() || level.endsWith(u':') || level.endsWith(u'/')) continue;
    if (QFileInfo::exists(level)) continue;
    if (!QDir().mkdir(level)) throw RunError(errPathNotFound, QStringLiteral("Path not found"));
  }
}

void ListDirFiles(ListControl& list, const QString& folder) {
  QString p = fsPath(folder);
  if (!p.endsWith(u'/')) p += u'/';
  const QDir dir(p);
  list.clear();
  const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& name : names) list.addItem(name);
}

void ClearFile(const QString& path) {
  QFile file(fsPath(path));
  // Removing first and then truncating still leaves an empty file when the removal fails.
  if (file.exists()) file.remove();
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
}

QString AddEndChar(const QString& text, const QString& ch) {
  if (text.isEmpty() || text.endsWith(ch)) return text;
  return text + ch;
}

}  // namespace mat
