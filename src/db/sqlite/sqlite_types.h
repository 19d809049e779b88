#pragma once
// SQLite values and declared column types as the client's values and type codes.
// Declared types (case-blind): DATE -> adDBDate 133; DATETIME, TIMESTAMP -> adDBTimeStamp
// 135 (both hold 'YYYY/MM/DD hh:mm:ss' text and read as QDateTime); SMALLINT 2; BIGINT
// 20; other *INT* 3; NUMERIC, DECIMAL, MONEY, CURRENCY 131; REAL, FLOAT, DOUBLE 5;
// BIT, BOOLEAN, YESNO 11; CHAR(n) 129; NCHAR(n) 130; VARCHAR(n) 200; NVARCHAR, TEXT,
// anything else 202; BLOB 205.
#include <QVariant>

#include "db/db_values.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace mat::detail {

// The type code of a declared type; adEmpty (0) for none (an expression column).
int sqliteDeclaredType(const char* declType);

// The type code of an expression column from its value's storage class.
int sqliteValueType(sqlite3_value* value);

// The value of a column of the current row (from sqlite3_column_value), read as the
// declared type says (declaredType from sqliteDeclaredType). A date column's text reads
// as a date; text that does not read as one stays text. An expression column's text
// reads as a date only in the storage form 'YYYY/MM/DD hh:mm:ss'.
//
// memo, when given, is the column's own: the date that the column's previous storage
// text read as, so that rows holding the same date as the row before read it without
// reading the text again.
struct StoredDateMemo {
  char text[19] = {};
  bool filled = false;
  QDate date;
  QTime time;
};
ValueView sqliteView(sqlite3_value* value, int declaredType, StoredDateMemo* memo = nullptr);

// Binds value to parameter index (from 1): Null, bool (0/1), integers, double, dates
// (storage text), byte arrays (blob), everything else as text. Returns the SQLite code.
int sqliteBind(sqlite3_stmt* stmt, int index, const QVariant& value);

}  // namespace mat::detail
