/*
 * Updates a local suite tree from a master copy using paths that may mix "\" and "/"; joinPath
 * reuses the separator a folder already contains, and fsPath gives the file-system form only where
 * a file is touched. UpdateAP walks the EXE and DAT folders and hands each to UpdateDirFiles,
 * which copies on any difference of modification time and stops at the first error. UpdateEXE
 * sorts one flat folder into EXE and DAT, copies only newer files and passes over each failure.
 * Both skip the running program's own executable.
 */
#include "maintenance/program_update.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "maintenance/file_copy.h"
#include "platform/program_info.h"
#include "platform/ui_services.h"
#include "text/paths.h"

namespace mat {
namespace {

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

QString withoutTrailingSeparator(const QString& path) {
  return !path.isEmpty() && isSeparator(path.back()) ? path.chopped(1) : path;
}

// folder + separator + name, with the separator the folder's path ends its levels with.
QString joinPath(const QString& folder, const QString& name) {
  const auto last = std::find_if(folder.rbegin(), folder.rend(), isSeparator);
  // The separator is the last one found in the folder, so C:\SUITE with EXE gives C:\SUITE\EXE; a
  // folder with none gets "/".
  return folder + (last != folder.rend() ? *last : QChar(u'/')) + name;
}

// A drive ("D:"), nothing left of "/" or "\", or a folder that resolves to the file-system
// root: never a tree to update.
bool isRootFolder(const QString& root) {
  // Checked on the text first, since a name like "D:" has no file-system path here;
  // canonicalFilePath is empty for a missing folder, so that case is not a root.
  if (root.endsWith(u':')) return true;
  if (std::all_of(root.begin(), root.end(), isSeparator)) return true;
  const QString canonical = QFileInfo(fsPath(root)).canonicalFilePath();
  return canonical == u"/";
}

// The running program's own executable, by file name.
bool isOwnExecutable(const QString& name) {
  const QString program = programName();
  return name.compare(program + QStringLiteral(".exe"), Qt::CaseInsensitive) == 0 ||
         name.compare(program, Qt::CaseInsensitive) == 0;
}

// Ordinary (not hidden) files of the folder in the order the file system lists them.
QStringList filesOf(const QString& folder) {
  return QDir(fsPath(folder)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
}

// A program of this platform: an ELF file carries no ".exe" in its name.
bool isPlatformProgram(const QString& path) {
  QFile file(fsPath(path));
  // Only the first four bytes are read; a file that is shorter or cannot be opened is not a
  // program.
  return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray(
                                                               "\x7f"
                                                               "ELF");
}

QString localRootOr(const QString& localRoot) {
  return withoutTrailingSeparator(localRoot.isEmpty() ? programFolder() : localRoot);
}

void makeFolder(const QString& folder) {
  try {
    // A folder that cannot be made is passed over here; a later copy into it then fails on its
    // own.
    MkDirs(folder);
  } catch (const RunError&) {
  }
}

}  // namespace

void UpdateAP(const QString& masterRoot, const QString& localRoot) {
  if (masterRoot.isEmpty()) return;
  const QString master = withoutTrailingSeparator(masterRoot);
  const QString local = localRootOr(localRoot);
  // A drive root is refused before the folder test: "D:\" is no folder on this platform.
  const auto refuse = [] {
    ui().msgBox(QStringLiteral("Can Not Use root dir for update.."), vbOKOnly, {});
  };
  // The master root is refused before its existence test, the local root only after it, so a
  // missing master ends silently even with a root local tree.
  if (isRootFolder(master)) return refuse();
  if (!IsDir(master)) return;
  if (isRootFolder(local)) return refuse();
  makeFolder(joinPath(local, QStringLiteral("LOG")));
  for (const QString& sub : {QStringLiteral("EXE"), QStringLiteral("DAT")}) {
    const QString from = joinPath(master, sub);
    if (!IsDir(from)) continue;
    const QString to = joinPath(local, sub);
    makeFolder(to);
    if (!UpdateDirFiles(from, to)) WriteLog(QStringLiteral("Update Dir Failed:") + from);
  }
}

bool UpdateDirFiles(const QString& sourceFolder, const QString& targetFolder) {
  const QString source = withoutTrailingSeparator(sourceFolder);
  const QString target = withoutTrailingSeparator(targetFolder);
  return guarded(QStringLiteral("UpdateDirFiles"), ShowRunError, false, [&](bool& done) {
    for (const QString& name : filesOf(source)) {
      if (isOwnExecutable(name)) continue;
      const QString from = joinPath(source, name);
      const QString to = joinPath(target, name);
      const auto t = fileModifiedTime(from);
      if (!t) continue;  // gone since the folder was listed
      if (IsFile(to)) {
        // Any difference counts, so an older master file also replaces a newer local one.
        if (fileModifiedTime(to) == t) continue;
        copyFileKeepingTime(from, to);
        WriteLog(QStringLiteral("UPDATE:") + to);
      } else {
        copyFileKeepingTime(from, to);
        WriteLog(QStringLiteral("ADDNEW:") + to);
      }
    }
    done = true;
  });
}

void UpdateEXE(const QString& masterFolder, const QString& localRoot) {
  if (masterFolder.isEmpty() || !IsDir(masterFolder)) return;
  const QString master = withoutTrailingSeparator(masterFolder);
  const QString local = localRootOr(localRoot);
  const QString exeFolder = joinPath(local, QStringLiteral("EXE"));
  const QString datFolder = joinPath(local, QStringLiteral("DAT"));
  for (const QString& folder : {exeFolder, datFolder, joinPath(local, QStringLiteral("LOG"))})
    makeFolder(folder);
  for (const QString& name : filesOf(master)) {
    const QString from = joinPath(master, name);
    const auto t = fileModifiedTime(from);
    if (!t) continue;
    // A name merely ending in those letters, such as SETUPEXE, also counts as a program.
    const bool program =
        name.right(3).compare(u"EXE", Qt::CaseInsensitive) == 0 || isPlatformProgram(from);
    const QString to = joinPath(program ? exeFolder : datFolder, name);
    const auto lt = fileModifiedTime(to);
    // A missing local file counts as older; equal times copy nothing.
    if ((!lt || *t > *lt) && !isOwnExecutable(name)) {
      try {
        copyFileKeepingTime(from, to);
      } catch (const RunError&) {
      }
    }
    // Logged after the copy attempt with the local time read before it, so a copied file's line
    // still shows the old local time.
    WriteLog(name + QStringLiteral(", UpdateTime:") + dateValueText(fileTimeToLocal(*t)) +
             QStringLiteral(", LocalTime:") +
             (lt ? dateValueText(fileTimeToLocal(*lt)) : QStringLiteral("0")));
  }
}

}  // namespace mat
