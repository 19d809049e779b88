#pragma once
// Path parts and small file and folder routines. Paths are written the suite's way:
// both "\" and "/" separate folders. Routines that touch the file system turn "\" into
// "/" first (fsPath), so a path built as folder + "\..\DAT\" works on this platform.
#include <QString>

namespace mat {

class ListControl;

// The path as the file system takes it: every "\" becomes "/".
QString fsPath(const QString& path);

// The folder part without the final separator. Empty text when the path has no
// separator or its only separator is the first character. Never fails.
QString GetPath(const QString& path);

// The part after the last separator; the whole path when it has none or when its only
// separator is the first character ("\B.TXT" stays "\B.TXT"); empty text for a path
// ending in a separator or for empty text.
QString GetFileName(const QString& path);

// The path without its last dot and what follows it, wherever that dot lies (a dot in
// a folder name counts when the file name has none); unchanged without a dot.
QString GetFileNameNoExt(const QString& path);

// The text after the last dot; empty when there is no dot or the dot is last.
// Separators are not looked at.
QString GetFileExt(const QString& path);

// True when the path exists and is a folder / exists and is not a folder. A missing
// path, empty text or any failure gives false.
bool IsDir(const QString& path);
bool IsFile(const QString& path);

// Creates every missing folder level of the path, walking from the left; a level
// ending in ":" (a drive) is skipped. Throws RunError 76 (path not found) when a level
// cannot be created, for instance because a file of that name is in the way or the
// parent may not be written.
void MkDirs(const QString& folder);

// Empties the list and adds the name of every ordinary file of the folder (no folders,
// no hidden files) in the order the file system lists them. A missing folder leaves the
// list empty.
void ListDirFiles(ListControl& list, const QString& folder);

// Replaces the file by an empty file; every failure is ignored.
void ClearFile(const QString& path);

// The text ending with ch: ch appended unless the text already ends with it. Empty
// text stays empty.
QString AddEndChar(const QString& text, const QString& ch);

}  // namespace mat
