#include "material/suite_choice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "app/settings.h"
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

// A folder's DAT/ or EXE/ chosen for the tree itself stands for the tree.
QString treeOfChoice(const QString& folder) {
  const QFileInfo info(folder);
  const QString name = info.fileName().toUpper();
  if ((name == u"DAT" || name == u"EXE") && isSuiteTree(info.absolutePath()))
    return info.absolutePath();
  return folder;
}

}  // namespace

QStringList missingSuiteParts(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return {QStringLiteral("資料夾本身（不存在）")};
  const QDir root(folder);
  QStringList missing;
  if (!QFileInfo(root.filePath(QStringLiteral("DAT"))).isDir()) {
    missing << QStringLiteral("DAT 資料夾");
    return missing;
  }
  const QString ini = root.filePath(QStringLiteral("DAT/OXPARAM.INI"));
  QFile iniFile(ini);
  if (!QFileInfo(ini).isFile() || !iniFile.open(QIODevice::ReadOnly)) {
    missing << QStringLiteral("可讀取的 DAT/OXPARAM.INI");
    return missing;
  }
  iniFile.close();
  const bool menu =
      QFileInfo(root.filePath(QStringLiteral("DAT/OXMENU.MDB"))).isFile() ||
      !ReadIni(ini, QStringLiteral("PARAM"), QStringLiteral("OXMENUCNTSTR")).trimmed().isEmpty();
  if (!menu)
    missing << QStringLiteral("主選單資料庫（DAT/OXMENU.MDB，或 OXPARAM.INI 的 OXMENUCNTSTR）");
  return missing;
}

QString defaultDemoFolder() { return QDir::homePath() + QStringLiteral("/mat318-demo"); }

bool findSuiteFolder(const MakeDemoSuite& makeDemo) {
  if (!programOutsideSuite()) return true;
  const QString configured = configuredSuiteFolder();
  if (isSuiteTree(configured)) return QDir().mkpath(configured + QStringLiteral("/EXE"));
  const QString demo = defaultDemoFolder();
  QString problem =
      configured.isEmpty()
          ? QStringLiteral("尚未設定套件資料夾（內含 EXE、DAT、LOG 的資料夾）。")
          : QStringLiteral("設定的套件資料夾找不到 DAT/OXPARAM.INI:\r\n") + configured;
  for (;;) {
    const int answer =
        ui().msgBox(problem + QStringLiteral("\r\n\r\n是: 指定現有的套件資料夾\r\n否: 在 ") + demo +
                        QStringLiteral(" 建立示範套件\r\n取消: 結束程式"),
                    vbYesNoCancel + vbQuestion, QString());
    if (answer == vbYes) {
      const std::optional<QString> folder =
          ui().chooseFolder(QStringLiteral("選擇套件資料夾（內含 EXE、DAT、LOG）"),
                            configured.isEmpty() ? QDir::homePath() : configured);
      if (!folder) continue;
      const QString chosen = treeOfChoice(QDir::cleanPath(QDir(folder->trimmed()).absolutePath()));
      const QStringList missing = missingSuiteParts(chosen);
      if (missing.isEmpty() && useSuite(chosen)) return true;
      problem = missing.isEmpty()
                    ? QStringLiteral("無法使用這個套件資料夾（設定無法儲存）:\r\n") + chosen
                    : QStringLiteral("不是套件資料夾，缺少: ") +
                          missing.join(QStringLiteral("、")) + QStringLiteral("\r\n") + chosen;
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
  return runDemoToolAt(QCoreApplication::applicationDirPath() + QStringLiteral("/mat318-demo"),
                       folder);
}

bool runDemoToolAt(const QString& tool, const QString& folder) {
  if (!QFileInfo(tool).isExecutable()) return false;
  QProcess p;
  // Its notes go where this program's go; what it prints for the user (the demo users'
  // password, shown once) is shown in a box, since a program started from the desktop
  // menu has no terminal.
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(tool, {QStringLiteral("--no-start"), folder});
  const bool ok =
      p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  if (ok && !said.isEmpty()) ui().msgBox(said, vbInformation, {});
  return ok;
}

}  // namespace mat
