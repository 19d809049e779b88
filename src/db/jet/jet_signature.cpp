/*
 * Tells what a database file is from its leading bytes. The SQLite header is matched together with
 * its terminating zero. An Access file is matched by its page-0 prefix and engine name, and a
 * version byte then chooses Jet 3, Jet 4 or Ace. databaseFileKindText turns the result into words
 * for messages.
 */
#include "db/jet/jet_signature.h"

namespace mat::detail {

DatabaseFileKind databaseFileKind(QByteArrayView head) {
  if (head.isEmpty()) return DatabaseFileKind::Empty;
  static constexpr char sqlite[] = "SQLite format 3";  // with its terminating zero
  // sizeof counts the terminating zero, so 16 bytes are compared, and a file that starts with that
  // text but has another 16th byte is not SQLite.
  if (head.size() >= qsizetype(sizeof sqlite) &&
      head.first(sizeof sqlite) == QByteArrayView(sqlite, sizeof sqlite))
    return DatabaseFileKind::Sqlite;
  // Page 0 of an Access file: 00 01 00 00, the engine name, then the version byte.
  static constexpr char jet[] = "\x00\x01\x00\x00Standard Jet DB";
  static constexpr char ace[] = "\x00\x01\x00\x00Standard ACE DB";
  constexpr qsizetype nameLength = sizeof jet - 1;
  constexpr qsizetype versionAt = 0x14;
  // This guard keeps head.first(nameLength) and head[versionAt] inside head: a head of 20 bytes or
  // fewer is Unknown.
  if (head.size() <= versionAt) return DatabaseFileKind::Unknown;
  const QByteArrayView name = head.first(nameLength);
  const auto version = static_cast<unsigned char>(head[versionAt]);
  if (name == QByteArrayView(jet, nameLength)) {
    // Example: the Jet name with version byte 0 gives Jet3, with 1 gives Jet4, and with any other
    // value gives Ace.
    if (version == 0) return DatabaseFileKind::Jet3;
    if (version == 1) return DatabaseFileKind::Jet4;
    return DatabaseFileKind::Ace;
  }
  if (name == QByteArrayView(ace, nameLength)) return DatabaseFileKind::Ace;
  return DatabaseFileKind::Unknown;
}

QString databaseFileKindText(DatabaseFileKind kind) {
  switch (kind) {
    case DatabaseFileKind::Sqlite:
      return QStringLiteral("a SQLite database");
    case DatabaseFileKind::Jet3:
      return QStringLiteral("an Access (Jet 3) database");
    case DatabaseFileKind::Jet4:
      return QStringLiteral("an Access (Jet 4) database");
    case DatabaseFileKind::Ace:
      return QStringLiteral("an Access 2007 or later (.accdb) database");
    case DatabaseFileKind::Empty:
      return QStringLiteral("an empty file");
    case DatabaseFileKind::Unknown:
      break;
  }
  return QStringLiteral("neither a SQLite nor an Access (Jet) database");
}

}  // namespace mat::detail
