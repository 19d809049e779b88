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
  // Tries to take the lock of programName (e.g. "MAT318") at once, without waiting, in
  // folder, or in the runtime folder (lockFilePath) when folder is empty.
  explicit SingleInstance(const QString& programName, const QString& folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True only when another copy holds the lock: this copy is not alone and should end.
  // A lock file that cannot be made (runtime folder missing or not writable) proves
  // nothing about other copies: the check is then skipped and this gives false.
  bool anotherRunning() const { return another_; }

  // Why the check was skipped, as one line for the LOG file ("單一執行檢查略過：..."
  // with the lock file's path and the cause); empty when the check was made.
  QString skippedReason() const { return skipped_; }

  // The lock file used for programName in the runtime folder; the temporary folder when
  // the system gives no usable runtime folder.
  static QString lockFilePath(const QString& programName);

 private:
  std::unique_ptr<QLockFile> lock_;
  bool another_ = false;
  QString skipped_;
};

}  // namespace mat
