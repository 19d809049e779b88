#pragma once
// A file the program is asked to write (a report, an export) must never be one of its
// databases: replacing the suite's MAT318.MDB with a CSV loses the data and stops the
// next start.
#include <QString>

namespace mat {

// Notes that the database file at path is open in this program (kept by its device and
// inode, so any spelling of its path finds it).
void noteOpenDatabaseFile(const QString& path);

// Why path must not be written: it is a database this program has opened (whatever the
// path's spelling, links included), or its first bytes make it a database file (SQLite,
// Access). Empty text when it may be written (a missing file included).
QString databaseTargetRefusal(const QString& path);

// Throws RunError errPathFileAccess with databaseTargetRefusal's text when it is not empty.
void refuseDatabaseTarget(const QString& path);

}  // namespace mat
