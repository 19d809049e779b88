/*
 * Finds the suite's tree folder. The MAT318_SUITE environment variable wins; otherwise the value
 * saved under suite/folder in an INI file in the user's generic config location is used. Either is
 * made absolute and cleaned. A candidate folder counts as a tree when DAT/OXPARAM.INI is there.
 */
#include "platform/suite_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace mat {
namespace {

const QString kKey = QStringLiteral("suite/folder");

}  // namespace

QString suiteFolderSettingFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/mat318/mat318.conf");
}

QString savedSuiteFolder() {
  const QString file = suiteFolderSettingFile();
  // A missing file gives empty text without constructing QSettings at all.
  if (!QFileInfo::exists(file)) return {};
  return QSettings(file, QSettings::IniFormat).value(kKey).toString();
}

bool saveSuiteFolder(const QString& folder) {
  QSettings s(suiteFolderSettingFile(), QSettings::IniFormat);
  // Stored absolute and cleaned, so "/home/u/work/../suite/" is saved as "/home/u/suite".
  s.setValue(kKey, QDir::cleanPath(QDir(folder).absolutePath()));
  // Writes now rather than at destruction, so status() reports a failed write.
  s.sync();
  return s.status() == QSettings::NoError;
}

bool isSuiteTree(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/DAT/OXPARAM.INI")).isFile();
}

QString configuredSuiteFolder() {
  QString folder = qEnvironmentVariable("MAT318_SUITE");
  if (folder.isEmpty()) folder = savedSuiteFolder();
  if (folder.isEmpty()) return {};
  return QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace mat
