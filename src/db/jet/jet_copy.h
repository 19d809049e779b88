#pragma once
// Copies of Access files as SQLite databases: the snapshot that opening an Access file
// makes and the converted file of mat318-convert. Both hold the same tables and column
// names, kinds as in jet_types.h, auto-numbers as the row key, and an index for each
// column the program filters or sorts on. Written in the child process that reads the
// Access file (jet_apart.h).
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

// Forces the file's bytes (or a folder's entries) to the disk; false when it cannot.
bool syncPath(const QString& path);

// Removes a SQLite file and its rollback journal.
void removeDatabaseFiles(const QString& path);

}  // namespace mat::detail
