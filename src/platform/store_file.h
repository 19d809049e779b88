#pragma once
// The files of the suite's per-user store folder (the settings store, the registry
// files). They hold the login the main menu hands over and a scrambled database password,
// so the folder is 0700 and every file in it 0600, created so whatever the creation mask.
//
// A file is read whole in one read and replaced whole (a temporary file beside it,
// synced, renamed over it), so a reader sees the old content or the new, never a part;
// writers take turns on a lock (flock on ".<name>.lock", which the kernel releases when a
// writer dies, so a lock file left behind holds nobody up). The INI format is the one
// QSettings writes and reads; QSettings only ever sees private copies, never the shared
// file, so its in-process cache (it trusts a file whose size and time to the millisecond
// are unchanged) cannot hide another program's write.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace mat {

using StoreEntries = QMap<QString, QVariant>;  // "application/section/key" -> value

// Creates folder (0700) and its parents as needed; false when it cannot.
bool makePrivateFolder(const QString& folder);

// The entries of the file as they stand now (none for a missing file); false when the
// file exists but cannot be read.
bool readStoreFile(const QString& path, StoreEntries& entries);

// Takes the writers' lock, reads the file, lets change() edit the entries and replaces
// the file with them (mode 0600). change() returns false to leave the file as it is
// (updateStoreFile then returns true). False when the file could not be written; it then
// stays as it was.
bool updateStoreFile(const QString& path, const std::function<bool(StoreEntries&)>& change);

// Takes group and other rights off folder and its files (0755 -> 0700, 0644 -> 0600);
// the names changed with their old modes ("suite.ini 0644"), empty when all was tight.
QStringList tightenPrivateFolder(const QString& folder);

}  // namespace mat
