#include "material/suite_choice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/program_info.h"
#include "platform/suite_folder.h"
#include "platform/ui_services.h"

namespace mat {
namespace {

// Takes folder as the suite from now on: for this run and, saved, for the next ones.
// A tree copied without its EXE folder gets an empty one to stand in.
bool useSuite(const QString& folder) {
  const QString abs = QDir::cleanPath(QDir(folder).absolutePath());
  if (!QDir().mkpath(abs + QStringLiteral("/EXE"))) return false;
  qputenv("MAT318_SUITE", QFile::encodeName(abs));
  return saveSuiteFolder(abs);
}

}  // namespace

QString defaultDemoFolder() { return QDir::homePath() + QStringLiteral("/mat318-demo"); }

bool findSuiteFolder(const MakeDemoSuite& makeDemo) {
  if (!programOutsideSuite()) return true;
  const QString configured = configuredSuiteFolder();
  if (isSuiteTree(configured)) return QDir().mkpath(configured + QStringLiteral("/EXE"));
  const QString demo = defaultDemoFolder();
  QString problem = configured.isEmpty()
                        ? QStringLiteral("尚未設定套件資料夾（內含 EXE、DAT、LOG 的資料夾）。")
                        : QStringLiteral("設定的套件資料夾找不到 DAT/OXPARAM.INI:\r\n") + configured;
  for (;;) {
    const int answer = ui().msgBox(
        problem + QStringLiteral("\r\n\r\n是: 指定現有的套件資料夾\r\n否: 在 ") + demo +
            QStringLiteral(" 建立示範套件\r\n取消: 結束程式"),
        vbYesNoCancel + vbQuestion, QString());
    if (answer == vbYes) {
      const std::optional<QString> folder =
          ui().inputBox(QStringLiteral("套件資料夾（內含 DAT/OXPARAM.INI）:"), QString(),
                        configured.isEmpty() ? QDir::homePath() : configured);
      if (!folder) continue;
      const QString chosen = QDir::cleanPath(QDir(folder->trimmed()).absolutePath());
      if (isSuiteTree(chosen) && useSuite(chosen)) return true;
      problem = QStringLiteral("不是套件資料夾（找不到 DAT/OXPARAM.INI）或無法使用:\r\n") + chosen;
    } else if (answer == vbNo) {
      ui().setBusyPointer(true);
      const bool made = makeDemo(demo);
      ui().setBusyPointer(false);
      if (made && isSuiteTree(demo) && useSuite(demo)) return true;
      problem = QStringLiteral("無法建立示範套件:\r\n") + demo;
    } else {
      return false;
    }
  }
}

bool runDemoTool(const QString& folder) {
  const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/mat318-demo");
  if (!QFileInfo(tool).isExecutable()) return false;
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(tool, {QStringLiteral("--no-start"), folder});
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace mat
