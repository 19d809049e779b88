#pragma once
// Access column kinds and values as the kinds our databases store, so the program's SQL
// runs unchanged on a copy:
//   Text(n)                    -> VARCHAR(n), case-blind on SQLite
//   Memo                       -> TEXT, case-blind on SQLite
//   Long Integer               -> INTEGER (an auto-number: the table's RNo-style key)
//   Integer, Byte              -> SMALLINT
//   Double, Single             -> NUMERIC (the number rules read them as numbers)
//   Currency, Decimal          -> the exact decimal as text: DECIMAL_TEXT with the collation
//                                 DECIMAL on SQLite (decimal_text.h), numeric on PostgreSQL
//   Date/Time                  -> DATETIME, stored as 'YYYY/MM/DD hh:mm:ss' text
//   Yes/No                     -> BOOLEAN (0/1)
//   OLE object, Binary         -> BLOB
//   Replication ID             -> VARCHAR(38) ("{xxxxxxxx-xxxx-...}")
// Pure functions: no library calls, so they can be checked on any input.
#include <QByteArray>
#include <QString>

#include <optional>

namespace mat::detail {

enum class JetKind { Text, Memo, Integer, SmallInt, Number, Exact, DateTime, Boolean, Blob, Guid };

struct JetColumnKind {
  JetKind kind = JetKind::Blob;
  int length = 0;           // Text: characters (1..255)
  bool autoNumber = false;  // the column numbers new rows itself
};

// The kind for a column of the file's type code (libmdb's MDB_* numbering), its size as
// the file stores it (bytes; Jet 4 texts take two per character) and its auto-number
// flag. wideText: texts of the file are stored two bytes per character (Jet 4 and
// later). An unknown type code gives Blob, so no value is lost.
JetColumnKind jetColumnKind(int typeCode, int size, bool autoNumber, bool wideText);

// The declared type of a column of that kind on SQLite and on PostgreSQL.
QString sqliteColumnType(const JetColumnKind& kind);
QString postgresColumnType(const JetColumnKind& kind);

// The storage text 'YYYY/MM/DD hh:mm:ss' of a Date/Time value: days since 1899-12-30,
// the fraction the time of day (for days before that date the fraction still counts
// forward from midnight), rounded to the second. nullopt when the value is not a date
// the year range 100..9999 holds (NaN, infinite, out of range).
std::optional<QByteArray> jetDateText(double days);

// A Currency value (ten-thousandths as a 64-bit integer) as exact decimal text:
// 12345678 -> "1234.5678", -5 -> "-0.0005", 20000 -> "2".
QByteArray jetCurrencyText(qint64 tenThousandths);

// A Text value of a Jet 4 file as UTF-8: UTF-16 little-endian, or, after the mark FF FE,
// "compressed" (one byte a character, a zero byte switching to two bytes a character and
// back). Surrogate pairs become their one character; a lone half becomes U+FFFD; an odd
// last byte is dropped.
QByteArray jetWideText(const unsigned char* bytes, size_t size);

// A Replication ID (16 bytes as stored: a little-endian 32-bit, two 16-bit parts, then
// 8 bytes) as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
QByteArray jetGuidText(const unsigned char* bytes);

// A Single value as the shortest decimal that reads back as the same float (0.1f gives
// 0.1, not 0.100000001490116).
double jetSingleValue(float value);

}  // namespace mat::detail
