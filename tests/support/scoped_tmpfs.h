#pragma once
// A small tmpfs mounted on a folder for the life of the object: a file system that fills
// up or is read-only, as a test of file errors needs. Mounting needs root; mounted() says
// whether it happened, and the cases that need it are skipped otherwise.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace mat::test {

class ScopedTmpfs {
 public:
  // options: "size=64k", with readOnly the mount is read-only from the start.
  ScopedTmpfs(const QString& folder, const QByteArray& options, bool readOnly = false)
      : folder_(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                       options.constData()) == 0;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
  bool mounted() const { return mounted_; }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

}  // namespace mat::test
