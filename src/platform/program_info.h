#pragma once
// Where the running program lies and what it is called: the folder of the executable
// (no trailing "/") and its file name without the extension. The suite's DAT and LOG
// folders are siblings of that folder.
#include <QString>

namespace mat {

QString programFolder();
QString programName();

// Tests and tools: makes the program appear to run from exePath (a full file name);
// empty text goes back to the real executable.
void setProgramPathForTest(const QString& exePath);

}  // namespace mat
