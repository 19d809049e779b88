#pragma once
// Where the suite's tree (EXE/, DAT/, LOG/) lies for a program that does not lie in one,
// as an installed program in /usr/bin does: the folder named by $MAT318_SUITE, else the
// folder saved in $XDG_CONFIG_HOME/mat318/mat318.conf ([suite] folder=). A program file
// inside a tree (SUITE/EXE/MAT318, as the suite copies its programs) always belongs to
// that tree; see programFolder().
#include <QString>

namespace mat {

// The setting's file.
QString suiteFolderSettingFile();

// The folder saved in the setting, empty when none is.
QString savedSuiteFolder();

// Saves folder (made absolute) as the suite folder. False when the file cannot be written.
bool saveSuiteFolder(const QString& folder);

// True when folder holds a suite tree: DAT/OXPARAM.INI is there.
bool isSuiteTree(const QString& folder);

// $MAT318_SUITE when set, else the saved folder; empty when neither names a folder.
// Absolute and without a trailing "/".
QString configuredSuiteFolder();

}  // namespace mat
