#pragma once
// Keeping a workstation's suite tree (a root folder with EXE, DAT and LOG) up to date from
// a master copy. Every file event is written to the LOG file with WriteLog. Paths may be
// written with "\" or "/". A copy keeps the master file's modification time, so the next
// run finds equal times and copies nothing; it is renamed into place only when complete.
// The running program's own executable is never copied: the file named like the program
// (its name on this platform, or that name + ".exe"), letters compared without case.
#include <QString>

namespace mat {

// Mirrors the EXE and DAT folders of the master tree into the local tree (the program
// folder when localRoot is empty). An empty or missing master root ends silently. A root
// that is a drive ("D:", "D:\") or the file-system root ("/") shows "Can Not Use root dir
// for update.." and copies nothing. Writes "Update Dir Failed:" + master + "\EXE" (or
// "\DAT") when UpdateDirFiles stops on an error; every other failure is passed over.
void UpdateAP(const QString& masterRoot, const QString& localRoot = {});

// Copies every ordinary file of the source folder whose modification time differs from
// the target folder's file of that name ("UPDATE:" + target path), or that the target
// folder lacks ("ADDNEW:" + target path). Sub-folders are not visited. Returns false after
// reporting the first error with ShowRunError under "UpdateDirFiles"; true otherwise (a
// missing source folder has nothing to look at).
bool UpdateDirFiles(const QString& sourceFolder, const QString& targetFolder);

// Copies every file of the flat master folder that is newer than its local copy: programs
// (a name ending in "EXE" in any letter case, or a program file of this platform) to
// local root + "\EXE", every other file to local root + "\DAT". Writes name +
// ", UpdateTime:" + master time + ", LocalTime:" + local time (0 for a missing local
// file) for every file, copied or not. Failures are passed over.
void UpdateEXE(const QString& masterFolder, const QString& localRoot = {});

}  // namespace mat
