#pragma once
// Every file the program writes is replaced, never rewritten in place: the new content
// goes into a temporary file beside the target, is synced to disk, gets the old file's
// permissions (a new file those of the creation mask) and is renamed over the target's
// directory entry. A crash leaves the old file or the new one, never a part of one. A
// symbolic link at the target is itself replaced, not followed; one owned by another
// user in a sticky folder (/tmp), there or as any folder of the path, is refused, as the
// kernel refuses to follow it. The old file's mode is kept only when it is the user's
// own; a file no one may write (0444) is refused as read-only. The temporary file has a
// short name of its own (".mat318-XXXXXXXX.tmp"), whatever the target's length.
#include <QFile>
#include <QString>

#include <sys/types.h>

#include <memory>
#include <optional>

namespace mat {

// The process's file-creation mask, read once without changing it (no umask(0), which
// would open a window for every other thread's files).
mode_t fileCreationMask();

class FileReplacement {
 public:
  explicit FileReplacement(QString target);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Exactly these permissions, whatever the old file had or the creation mask says. The
  // temporary file is created with them, so the content is never readable by more.
  void setMode(mode_t mode) { mode_ = mode; }
  // Refuses to replace a file that exists (the new one appears only if the name is free).
  void setKeepExisting(bool keep) { keepExisting_ = keep; }

  // Checks the target and creates the temporary file; false with errorString() set.
  bool open();
  // The temporary file, open for writing (after open()).
  QFile& file() { return *file_; }
  // Its name, for a writer that takes a file name; close file() before handing it out.
  QString temporaryPath() const { return temp_; }

  // Flushes, syncs, renames over the target and syncs the folder. False with
  // errorString() set; the target is then as it was.
  bool commit();

  // The system's error number of the failure (EACCES, EISDIR, ENOENT, EEXIST ...), and
  // its text, with the path.
  int error() const { return errno_; }
  QString errorString() const { return errorString_; }

 private:
  bool fail(int err, const QString& text = {});

  QString target_;
  QString temp_;
  std::unique_ptr<QFile> file_;
  std::optional<mode_t> mode_;
  bool keepExisting_ = false;
  bool committed_ = false;
  int lock_ = -1;
  int errno_ = 0;
  QString errorString_;
};

// Removes the temporary files of FileReplacement in folder that a killed run left: ours
// by their name, owned by this user, older than a minute and not locked by a live
// writer. FileReplacement::open() does it for the target's folder.
void removeStaleTemporaries(const QString& folder);

// The system's reason for an error number, in the program's language where it has one
// ("沒有權限", "磁碟空間不足" ...), else the C library's text.
QString systemReason(int err);

}  // namespace mat
