#include "app/file_append.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/run_error.h"

namespace mat {

void appendFileBytes(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) throw RunError(errBadFileName, QStringLiteral("Bad file name or number"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (!QFileInfo(path).dir().exists())
      throw RunError(errPathNotFound, QStringLiteral("Path not found"));
    throw RunError(errPathFileAccess, QStringLiteral("Path/File access error"));
  }
  if (f.write(bytes) != bytes.size() || !f.flush())
    throw RunError(errDeviceIO, QStringLiteral("Device I/O error"));
}

}  // namespace mat
