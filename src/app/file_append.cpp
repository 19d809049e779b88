/*
 * Opens the file for appending and turns each failure into a RunError, checking the folder first
 * so a missing folder gives 76 rather than 75.
 */
#include "app/file_append.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/file_error.h"
#include "app/run_error.h"

namespace mat {

void appendFileBytes(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) throw RunError(errBadFileName, QStringLiteral("Bad file name or number"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (!QFileInfo(path).dir().exists())
      throw RunError(errPathNotFound, withFileWriteReason(QStringLiteral("Path not found"), path));
    throwFileAccessError(path, 0, f.errorString());
  }
  // A short write and a failed flush both count as a device error, so a partial append never
  // passes silently.
  if (f.write(bytes) != bytes.size() || !f.flush())
    throw RunError(errDeviceIO, withFileWriteReason(QStringLiteral("Device I/O error"), path, 0,
                                                    f.errorString()));
}

}  // namespace mat
