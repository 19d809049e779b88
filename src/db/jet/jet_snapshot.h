#pragma once
// The read-only snapshot that opening an Access file makes: its SQLite copy (jet_copy.h),
// made in a child process (jet_apart.h) and cached.
#include <QString>

#include "db/jet/jet_copy.h"
#include "db/jet/jet_errors.h"

namespace mat::detail {

// The folder of the snapshots: $XDG_CACHE_HOME/mat318/jet, or ~/.cache/mat318/jet.
QString jetCacheFolder();

// The snapshot of the Access file at jetPath, made now when the cache holds none for
// the file's present path, size, times and inode. The snapshot is written to a
// temporary file in the cache folder and renamed into place, so two programs can make it
// at once; older snapshots of the same file are removed. Throws BackendError naming the
// file (and the cache folder when that cannot be written).
QString jetSnapshot(const QString& jetPath);

// The same, made anew even when the cache holds one (a snapshot that does not open).
QString rebuildJetSnapshot(const QString& jetPath);

}  // namespace mat::detail
