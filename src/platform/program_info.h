#pragma once
// Where the running program lies and what it is called: the program folder (no trailing
// "/") and the executable's file name without the extension. The suite's DAT and LOG
// folders are siblings of the program folder.
#include <QString>

namespace mat {

// The folder of the executable when it lies in a suite tree (a DAT folder beside it);
// otherwise, as for an installed program, the EXE folder of the configured suite
// (suite_folder.h); the executable's own folder when no suite is configured.
QString programFolder();

// True when the executable does not lie in a suite tree (no DAT folder beside its folder).
bool programOutsideSuite();
QString programName();

// Tests and tools: makes the program appear to run from exePath (a full file name);
// empty text goes back to the real executable.
void setProgramPathForTest(const QString& exePath);

}  // namespace mat
