#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace mat {

QString SingleInstance::lockFilePath(const QString& programName) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + u'/' + programName + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& programName)
    : lock_(std::make_unique<QLockFile>(lockFilePath(programName))) {
  // The lock never goes stale by age (a copy may run for days); one left by a process
  // that has died is taken over at once.
  lock_->setStaleLockTime(0);
  locked_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

}  // namespace mat
