#pragma once
// The first start of a program that does not lie in a suite tree (installed in /usr/bin)
// with no suite folder configured: a box says so and offers the two ways forward, naming
// an existing suite folder or making the demo suite in ~/mat318-demo. The choice is
// saved (suite_folder.h), so later starts go straight to the suite. Nothing is ever
// written beside the program itself.
#include <QString>
#include <QStringList>

#include <functional>

namespace mat {

// Makes the demo suite tree in folder; false when it could not.
using MakeDemoSuite = std::function<bool(const QString& folder)>;

// What folder lacks to be a suite tree the program can log in on: the DAT folder, a
// readable DAT/OXPARAM.INI, a menu database (DAT/OXMENU.MDB or the settings file's
// OXMENUCNTSTR); empty when nothing is. A tree without its EXE folder gets an empty one
// when it is taken.
QStringList missingSuiteParts(const QString& folder);

// The folder the demo suite goes to: ~/mat318-demo.
QString defaultDemoFolder();

// True when the program has a suite tree to work on: it lies in one, the configured
// folder is one, or the user named or made one now. False when the user chose to end.
bool findSuiteFolder(const MakeDemoSuite& makeDemo);

// Runs the installed demo tool beside this program: mat318-demo --no-start <folder>.
bool runDemoTool(const QString& folder);
// The same with the tool given; what the tool prints on standard output (the demo users'
// password) is shown to the user in an information box. True when the tool exited 0.
bool runDemoToolAt(const QString& tool, const QString& folder);

}  // namespace mat
