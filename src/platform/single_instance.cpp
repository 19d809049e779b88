#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace mat {

QString SingleInstance::lockFilePath(const QString& programName) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + u'/' + programName + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& programName, const QString& folder) {
  const QString path = folder.isEmpty() ? lockFilePath(programName)
                                        : folder + u'/' + programName + QStringLiteral(".lock");
  lock_ = std::make_unique<QLockFile>(path);
  // The lock never goes stale by age (a copy may run for days); one left by a process
  // that has died is taken over at once.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return;
  if (lock_->error() == QLockFile::LockFailedError) {
    another_ = true;
    return;
  }
  const QFileInfo lockFolder(QFileInfo(path).absolutePath());
  const QString cause = !lockFolder.isDir() ? QStringLiteral("資料夾不存在")
                        : lock_->error() == QLockFile::PermissionError
                            ? QStringLiteral("資料夾無法寫入")
                            : QStringLiteral("無法建立檔案");
  skipped_ = QStringLiteral("單一執行檢查略過：無法建立鎖定檔 %1 (%2)")
                 .arg(QDir::toNativeSeparators(path), cause);
}

SingleInstance::~SingleInstance() = default;

}  // namespace mat
