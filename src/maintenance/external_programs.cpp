#include "maintenance/external_programs.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "maintenance/command_line.h"
#include "maintenance/process_start.h"
#include "maintenance/x11_windows.h"
#include "platform/settings_store.h"
#include "text/paths.h"

namespace mat {
namespace {

// The shell-open results as callers test them.
constexpr long kOpened = 42;
constexpr long kDocumentNotFound = 2;
constexpr long kAccessDenied = 5;
constexpr long kNoAssociation = 31;
constexpr long kOpenerVerdictMs = 2000;

bool programExists(const QString& program) {
  if (program.contains(u'/')) return QFileInfo(program).isFile();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// Starts the command line for a start-and-wait routine; the start failure code when it
// could not be started.
std::optional<long> startFor(const QString& commandLine, std::optional<int> windowStyle,
                             StartedProgram& started) {
  normalWindowStyle(windowStyle);
  started = startProgram(commandLine);
  if (!started.started()) return startFailureCode(started.error);
  return std::nullopt;
}

}  // namespace

bool SetIDRun(const QString& commandLine) {
  return guarded(QStringLiteral("SetIDRun"), ShowRunError, false, [&](bool& ok) {
    const QString sys = QStringLiteral("SYS"), ox = QStringLiteral("OX");
    // One write: the started program finds the whole login or none of it.
    if (!SaveSettings({{sys, ox, QStringLiteral("OXMENUCNTSTR"), gvMenuCntStr},
                       {sys, ox, QStringLiteral("GrpID"), gvGrpID},
                       {sys, ox, QStringLiteral("UserID"), gvUserID}}))
      throw RunError(errPathFileAccess, QStringLiteral("Path/File access error"));

    const std::optional<QStringList> words = splitCommandLine(commandLine);
    if (!words || words->isEmpty() || words->first().isEmpty()) throw startError(errInvalidCall);
    const QString program = fsPath(words->first());
    if (!QProcess::startDetached(program, words->mid(1)))
      throw startError(programExists(program) ? errPathFileAccess : errFileNotFound);
    ok = true;
  });
}

long ShellAndWait(const QString& commandLine, std::optional<int> windowStyle) {
  StartedProgram p;
  if (auto failed = startFor(commandLine, windowStyle, p)) return *failed;
  return pollUntilEnded(p.pid).value_or(-1);
}

long ShellWaitClose(const QString& commandLine, std::optional<int> windowStyle) {
  StartedProgram p;
  if (auto failed = startFor(commandLine, windowStyle, p)) return *failed;
  const X11Windows desktop;
  quint32 window = 0;
  return pollUntilEnded(p.pid,
                        [&] {
                          // The program makes its window some time after its start: look until it
                          // shows.
                          if (!desktop.connected()) return;
                          if (!window) window = desktop.topLevelWindowOf(p.pid);
                          if (window && desktop.title(window).toUpper().startsWith(u"FINISHED"))
                            desktop.close(window);
                        })
      .value_or(-1);
}

long ShellWaitTime(const QString& commandLine, std::optional<int> windowStyle, long timeoutMs) {
  StartedProgram p;
  if (auto failed = startFor(commandLine, windowStyle, p)) return *failed;
  return waitForEnd(p.pid, timeoutMs);
}

long ShellHwnd(const QString& commandLine, std::optional<int> windowStyle) {
  StartedProgram p;
  if (startFor(commandLine, windowStyle, p)) return 0;
  reapWhenEnded(p.pid);
  return X11Windows().topLevelWindowOf(p.pid);
}

long OpenDoc(const QString& documentPath) {
  const QFileInfo doc(fsPath(documentPath));
  if (documentPath.isEmpty() || !doc.exists()) return kDocumentNotFound;
  // The full path, so a document whose name begins with "-" is never read as an option.
  const StartedProgram opener =
      spawnProgram({QStringLiteral("xdg-open"), doc.absoluteFilePath()}, doc.absolutePath());
  if (!opener.started()) return kNoAssociation;
  int code = 0;
  switch (waitForEnd(opener.pid, kOpenerVerdictMs, &code)) {
    case 0:
      if (code == 0) return kOpened;
      if (code == 2) return kDocumentNotFound;
      return code == 5 ? kAccessDenied : kNoAssociation;
    default:  // still busy with the document's program: it was taken
      return kOpened;
  }
}

}  // namespace mat
