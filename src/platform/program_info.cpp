#include "platform/program_info.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/program_state.h"

namespace mat {
namespace {

QString& overridePath() {
  static QString path;
  return path;
}

const StateReset resetPath([] { overridePath().clear(); });

QFileInfo executable() {
  if (!overridePath().isEmpty()) return QFileInfo(overridePath());
  // Without a QCoreApplication Qt cannot tell; the kernel always can.
  if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath());
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

}  // namespace

QString programFolder() { return executable().absolutePath(); }

QString programName() { return executable().completeBaseName(); }

void setProgramPathForTest(const QString& exePath) { overridePath() = exePath; }

}  // namespace mat
