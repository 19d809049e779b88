/*
 * Finds the running executable from a test override, Qt or the kernel's /proc link. From it,
 * derives the program folder: its own folder inside a suite tree, else the configured suite's EXE
 * folder.
 */
#include "platform/program_info.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/program_state.h"
#include "platform/suite_folder.h"

namespace mat {
namespace {

QString& overridePath() {
  static QString path;
  return path;
}

// Program-state resets drop any test override.
const StateReset resetPath([] { overridePath().clear(); });

QFileInfo executable() {
  if (!overridePath().isEmpty()) return QFileInfo(overridePath());
  // Without a QCoreApplication Qt cannot tell; the kernel always can.
  if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath());
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

}  // namespace

QString programFolder() {
  const QString own = executable().absolutePath();
  if (!programOutsideSuite()) return own;
  const QString suite = configuredSuiteFolder();
  // An empty configured suite falls back to the executable's own folder.
  return suite.isEmpty() ? own : suite + QStringLiteral("/EXE");
}

bool programOutsideSuite() {
  return !QFileInfo(executable().absolutePath() + QStringLiteral("/../DAT")).isDir();
}

QString programName() { return executable().completeBaseName(); }

void setProgramPathForTest(const QString& exePath) { overridePath() = exePath; }

}  // namespace mat
