#pragma once
// What a database file is, told by its first bytes (the suite names every file .MDB,
// whatever it holds).
#include <QByteArrayView>
#include <QString>

namespace mat::detail {

enum class DatabaseFileKind {
  Sqlite,   // "SQLite format 3"
  Jet3,     // Access 97 and earlier
  Jet4,     // Access 2000 to 2003
  Ace,      // Access 2007 and later (.accdb)
  Empty,    // no bytes at all
  Unknown,  // anything else
};

// How many leading bytes databaseFileKind looks at.
inline constexpr int kDatabaseSignatureBytes = 32;

// The kind of a file from its first bytes (fewer than kDatabaseSignatureBytes when the
// file is shorter). Never reads past head.
DatabaseFileKind databaseFileKind(QByteArrayView head);

// What the kind is, in words for a message ("an Access (Jet 4) file", "an empty file").
QString databaseFileKindText(DatabaseFileKind kind);

}  // namespace mat::detail
