#pragma once
// libmdb is not written for hostile files: a damaged Access file can make it crash, loop
// or take all memory. Every Access file is therefore read in a forked child process with
// limits on its memory and time, which writes the SQLite copy (writeSqliteCopy) and
// reports what it read through a pipe. The child's death, its limits, or any line libmdb
// prints (its page warnings) make one clear "damaged Access file" error in the program.
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

#include "db/jet/jet_copy.h"
#include "db/jet/jet_file.h"

namespace mat::detail {

// What a copy tells while it runs: the rows the file's tables declare in all, then each
// copied row (CopyProgress).
struct JetCopyProgress {
  std::function<void(qint64 declaredRows)> start;
  CopyProgress step;
};

// The Access file's tables (definitions only: names, columns, indexes, declared rows)
// and the counts of the copy.
struct JetApartCopy {
  std::vector<JetTable> tables;
  std::vector<TableCopy> copies;
};

// Reads the Access file at jetPath in a child process and writes its SQLite copy to
// sqlitePath (which must not exist, or be empty). Throws BackendError: errBadFileFormat
// naming the file as damaged when the child dies, exceeds its limits or libmdb warns
// (its lines folded into the message); otherwise the child's own error (a missing or
// unreadable file, errRowCountDiffers, a SQLite error of the copy with source "SQLite").
// Nothing is left at sqlitePath on failure.
// The process's Access-file reads, one at a time: the read forks, and a child forked while
// another thread of ours is inside SQLite or a first-use initialisation would wait for
// ever on a lock that thread held. Every open of an Access file holds it (recursive).
std::unique_lock<std::recursive_mutex> jetReadLock();

JetApartCopy copyJetFileApart(const QString& jetPath, const QString& sqlitePath,
                              const JetCopyProgress& progress = {});

// The child's limits: seconds of processor time (and twice that of waiting), and bytes
// of memory beyond what the program has when it starts the child. 0 for the defaults
// (60 seconds plus one for each 256 KB of the file; 1 GB).
struct JetReadLimits {
  int seconds = 0;
  qint64 memoryBytes = 0;
};
void setJetReadLimits(const JetReadLimits& limits);

// Called in the program when the child has finished and before the file is looked at
// again (tests change the file there). Empty by default.
void setJetReadFinishedHook(std::function<void()> hook);

}  // namespace mat::detail
