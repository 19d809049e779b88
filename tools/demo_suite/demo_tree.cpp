/*
 * Lists the files a complete suite tree holds and finds a running process whose executable is the
 * tree's program. allTreeParts gives the expected paths, missingTreeParts keeps those that are not
 * regular files, and copyRunningOn scans /proc, comparing each process's exe link with EXE/MAT318.
 */
#include "demo_tree.h"

#include <QDir>
#include <QFileInfo>

namespace mat::demo {

// Holds two to five paths: an SQLite tree with a program copy needs all five.
QStringList allTreeParts(bool sqliteData, bool programCopy) {
  QStringList parts = {QStringLiteral("DAT/OXPARAM.INI"), QStringLiteral("DAT/OXMSG.MDB")};
  if (programCopy) parts.prepend(QStringLiteral("EXE/MAT318"));
  if (sqliteData) parts << QStringLiteral("DAT/MAT318.MDB") << QStringLiteral("DAT/OXMENU.MDB");
  return parts;
}

QStringList missingTreeParts(const QString& folder, bool sqliteData, bool programCopy) {
  QStringList missing;
  const QDir root(folder);
  // A directory standing at a part's path also counts as missing.
  for (const QString& part : allTreeParts(sqliteData, programCopy))
    if (!QFileInfo(root.filePath(part)).isFile()) missing << part;
  return missing;
}

std::optional<qint64> copyRunningOn(const QString& folder) {
  const QString exe = QDir(folder).absoluteFilePath(QStringLiteral("EXE/MAT318"));
  // Empty when EXE/MAT318 does not exist, so then only the plain path is compared.
  const QString canonical = QFileInfo(exe).canonicalFilePath();
  // The kernel names a replaced executable "<path> (deleted)".
  const QString deletedSuffix = QStringLiteral(" (deleted)");
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    if (!isPid) continue;
    QString target = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
    if (target.isEmpty()) continue;  // ended meanwhile, or another user's process
    // Lets a process still running a copy replaced since its start match.
    if (target.endsWith(deletedSuffix)) target.chop(deletedSuffix.size());
    // The first matching process found is returned.
    if (target == exe || (!canonical.isEmpty() && target == canonical)) return pid;
  }
  return std::nullopt;
}

}  // namespace mat::demo
