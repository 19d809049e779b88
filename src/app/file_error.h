#pragma once
// The system's reason for a file that could not be written, put after the program's own
// text ("Path/File access error") so the box, the ERR record and standard error say why:
// no such folder, is a folder, read-only file system, permission denied, no space left,
// name too long. The reason is systemReason's wording (platform/file_replace.h), the same
// the file writers give.
#include <QString>

namespace mat {

// Why a file at path cannot be created or replaced, as "<system's reason>: <where>": the
// folder that is missing or not writable, or the path itself. The cause is read from the
// file system as it stands (name lengths, the target, its folders, their rights, a
// read-only mount, a full one); when none shows there, `errorNumber` (the errno the
// failing call left) or else `systemText` (a message the library built from it) gives
// the reason. Empty when nothing is known.
QString fileWriteReason(const QString& path, int errorNumber = 0, const QString& systemText = {});

// text followed by the reason in brackets, when there is one.
QString withFileWriteReason(const QString& text, const QString& path, int errorNumber = 0,
                            const QString& systemText = {});

// "Path/File access error" followed by the reason in brackets, when there is one.
QString fileAccessErrorText(const QString& path, int errorNumber = 0,
                            const QString& systemText = {});

// Throws RunError 75 with fileAccessErrorText and path as its source.
[[noreturn]] void throwFileAccessError(const QString& path, int errorNumber = 0,
                                       const QString& systemText = {});

}  // namespace mat
