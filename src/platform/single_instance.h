#pragma once
// One running copy per program and user: a lock file named after the program in the
// user's runtime folder ($XDG_RUNTIME_DIR). The lock is held while the object lives and
// released by the system when the process dies, so a crashed copy never blocks the next.
#include <QString>

#include <memory>

class QLockFile;

namespace mat {

class SingleInstance {
 public:
  // Tries to take the lock of programName (e.g. "MAT318") at once, without waiting.
  explicit SingleInstance(const QString& programName);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another copy holds the lock (or the lock file cannot be made): this copy is
  // not alone and should end.
  bool anotherRunning() const { return !locked_; }

  // The lock file used for programName.
  static QString lockFilePath(const QString& programName);

 private:
  std::unique_ptr<QLockFile> lock_;
  bool locked_ = false;
};

}  // namespace mat
