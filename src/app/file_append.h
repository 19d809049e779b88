#pragma once
// Appending bytes to the end of a file, as the ERR, LOG and text writers do.
#include <QByteArray>
#include <QString>

namespace mat {

// Appends bytes at the end of the file, creating the file (never its folder) when it is
// missing. Throws RunError: 52 for an empty path, 76 when the folder does not exist, 75
// when the file cannot be opened for writing, 57 when the bytes cannot all be written.
void appendFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace mat
