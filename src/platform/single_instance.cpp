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
  // A lock left by a dead process is taken over at once; a live holder is never stale.
  lock_->setStaleLockTime(0);
  locked_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

}  // namespace mat
