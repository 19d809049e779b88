#pragma once
// Copying one program or data file into place for the program update: the copy keeps the
// source's modification time and permission bits, and it is written to a temporary file
// in the target folder and renamed over the target only when complete, so a failed or
// interrupted copy never leaves a half-written file under the target's name.
#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>

namespace mat {

// The file's last-modified time (nanosecond precision), or nullopt when it does not exist
// or cannot be read. Paths may be written with "\".
std::optional<std::filesystem::file_time_type> fileModifiedTime(const QString& path);

// The time as local date and time, to the second.
QDateTime fileTimeToLocal(std::filesystem::file_time_type time);

// Copies source over target (created when missing). Throws RunError: 53 when the source
// cannot be read, 76 when the target folder does not exist, 75 when the temporary file
// cannot be created, written or renamed into place. On a throw the target is unchanged.
void copyFileKeepingTime(const QString& source, const QString& target);

}  // namespace mat
