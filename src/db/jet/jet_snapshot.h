#pragma once
// Copies of Access files as SQLite databases: the read-only snapshot that opening an
// Access file makes (cached), and the converted file of mat318-convert. Both hold the
// same tables and column names, kinds as in jet_types.h, auto-numbers as the row key,
// and an index for each column the program filters or sorts on.
#include <QString>

#include <functional>
#include <vector>

#include "db/jet/jet_errors.h"

namespace mat::detail {

class JetFile;


struct TableCopy {
  QString name;
  qint64 rowsRead = 0;     // rows read from the Access file
  qint64 rowsWritten = 0;  // rows the target holds afterwards
};

// Called after each copied row (and once at the start of each table with done = 0):
// the table, the rows copied of it and the rows of all tables copied so far.
using CopyProgress = std::function<void(const QString& table, qint64 tableRows, qint64 allRows)>;

// Writes every table of source into a new SQLite file at path (which must not exist, or be empty),
// checks the row count of each table and syncs the file. Throws BackendError on any
// failure, removing what it wrote; a row count that differs is a failure too.
std::vector<TableCopy> writeSqliteCopy(JetFile& source, const QString& path,
                                       const CopyProgress& progress = {});

// The folder of the snapshots: $XDG_CACHE_HOME/mat318/jet, or ~/.cache/mat318/jet.
QString jetCacheFolder();

// The snapshot of the Access file at jetPath, made now when the cache holds none for
// the file's present path, size and modification time. The snapshot is written to a
// temporary file in the cache folder and renamed into place, so two programs can make it
// at once; older snapshots of the same file are removed. Throws BackendError naming the
// file (and the cache folder when that cannot be written).
QString jetSnapshot(const QString& jetPath);

// The same, made anew even when the cache holds one (a snapshot that does not open).
QString rebuildJetSnapshot(const QString& jetPath);

}  // namespace mat::detail
