#pragma once
// What an existing suite tree holds, and whether a copy of the program runs on it.
#include <QStringList>

#include <optional>

namespace mat::demo {

// The parts a complete tree holds that are missing from folder: the program, the
// settings file, the message catalogue and, for a tree on the SQLite default, the
// business and menu databases ("EXE/MAT318", "DAT/OXPARAM.INI" ...). All of them for a
// folder that holds no tree at all. A tree for the installed program holds no copy of it
// (programCopy false).
QStringList missingTreeParts(const QString& folder, bool sqliteData, bool programCopy = true);
QStringList allTreeParts(bool sqliteData, bool programCopy = true);

// The id of a running process whose executable is the tree's EXE/MAT318 (also one whose
// file has been replaced since it started), or nothing.
std::optional<qint64> copyRunningOn(const QString& folder);

}  // namespace mat::demo
