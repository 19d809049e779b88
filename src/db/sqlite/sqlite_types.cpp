/*
 * Turns SQLite values into the client's type codes and value views, and parameters into SQLite
 * values. sqliteDeclaredType maps a column's declared type text to a code, sqliteValueType gives
 * one to an expression column from its current value, and sqliteView reads a value as that code
 * says, falling back on the storage class. Date columns hold storage text whose digits are read at
 * fixed places, with a per-column memo so repeated dates are not read again. sqliteBind writes
 * dates in that same storage text, so they read back as dates.
 */
#include "db/sqlite/sqlite_types.h"

#include <QByteArray>
#include <QDateTime>

#include <sqlite3.h>

#include <climits>
#include <cstring>

#include "app/number_text.h"
#include "app/values.h"
#include "db/backend.h"
#include "db/db_values.h"
#include "db/sqlite/access_sql.h"
#include "db/sqlite/decimal_text.h"
#include "text/dates.h"

namespace mat::detail {

int sqliteDeclaredType(const char* declType) {
  // A null or empty declared type is how SQLite reports an expression column.
  if (!declType || !*declType) return adEmpty;
  const QByteArray t = QByteArray(declType).toUpper();
  auto starts = [&](const char* p) { return t.startsWith(p); };
  // Only the exact word DATE; "DATETIME" and "TIMESTAMP" are caught by prefix on the next line.
  if (t == "DATE") return adDBDate;
  if (starts("DATETIME") || starts("TIMESTAMP")) return adDBTimeStamp;
  if (starts("SMALLINT") || starts("TINYINT")) return adSmallInt;
  if (starts("BIGINT")) return adBigInt;
  // Tested after SMALLINT, TINYINT and BIGINT, so any other type containing INT (for example
  // "INTEGER" or "UNSIGNED INT") is adInteger.
  if (t.contains("INT")) return adInteger;
  if (starts("NUMERIC") || starts("DECIMAL") || starts("MONEY") || starts("CURRENCY"))
    return adNumeric;
  if (starts("REAL") || starts("FLOAT") || starts("DOUBLE")) return adDouble;
  if (starts("BIT") || starts("BOOL") || starts("YESNO")) return adBoolean;
  // Tested before CHAR, whose prefix would otherwise also catch "CHARACTER VARYING".
  if (starts("VARCHAR") || starts("CHARACTER VARYING")) return adVarChar;
  if (starts("CHAR")) return adChar;
  if (starts("NCHAR")) return adWChar;
  if (starts("BLOB")) return adLongVarBinary;
  // Anything unmatched, such as "TEXT" or "NVARCHAR(50)", reads as wide text.
  return adVarWChar;
}

int sqliteValueType(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return adInteger;
    case SQLITE_FLOAT:
      return adDouble;
    case SQLITE_BLOB:
      return adLongVarBinary;
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // Text in the storage date form makes the column a timestamp.
      return looksLikeStoredDate(t, sqlite3_value_bytes(value)) ? adDBTimeStamp : adVarWChar;
    }
    default:
      return adVarWChar;
  }
}

namespace {

// A date column's text: the storage form is read by hand; any other text goes through
// the general date reading and stays text when it is no date.
ValueView dateOrText(const char* t, int bytes, StoredDateMemo* memo) {
  if (looksLikeStoredDate(t, bytes)) {
    // All 19 bytes of the storage form must match the column's previous text before its date and
    // time are reused.
    if (memo && memo->filled && std::memcmp(memo->text, t, sizeof memo->text) == 0)
      return dateView(memo->date, memo->time);
    // Fixed offsets in 'YYYY/MM/DD hh:mm:ss': year at 0, month at 5, day at 8, hour at 11, minute
    // at 14, second at 17.
    const QDate d(decimalDigits(t, 4), decimalDigits(t + 5, 2), decimalDigits(t + 8, 2));
    const QTime time(decimalDigits(t + 11, 2), decimalDigits(t + 14, 2), decimalDigits(t + 17, 2));
    // A text of the right shape but an impossible value, such as month 13, is not memoized and
    // falls through to the general reading below.
    if (d.isValid() && time.isValid()) {
      if (memo) {
        std::memcpy(memo->text, t, sizeof memo->text);
        memo->filled = true;
        memo->date = d;
        memo->time = time;
      }
      return dateView(d, time);
    }
  }
  if (const auto parts = readDateText(QString::fromUtf8(t, bytes)))
    return dateView(parts->date, parts->time);
  return textView(t, bytes);
}

}  // namespace

ValueView sqliteView(sqlite3_value* value, int declaredType, StoredDateMemo* memo) {
  const int storage = sqlite3_value_type(value);
  // NULL storage gives an empty view whatever the declared type.
  if (storage == SQLITE_NULL) return {};
  // sqlite3_value_text before sqlite3_value_bytes: the length is that of the text form.
  const auto text = [&] { return reinterpret_cast<const char*>(sqlite3_value_text(value)); };
  ValueView v;
  switch (declaredType) {
    case adDBDate:
    case adDBTimeStamp:
      if (storage == SQLITE_TEXT) {
        const char* t = text();
        return dateOrText(t, sqlite3_value_bytes(value), memo);
      }
      break;
    case adBoolean:
      if (storage == SQLITE_INTEGER) {
        v.kind = ValueView::Boolean;
        v.integer = sqlite3_value_int64(value) != 0;
        return v;
      }
      break;
    case adNumeric:
    case adDouble:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        v.kind = ValueView::Real;
        v.real = sqlite3_value_double(value);
        return v;
      }
      // An exact decimal kept as text (decimal_text.h) is a number to the program.
      if (storage == SQLITE_TEXT) {
        const char* t = text();
        const std::string_view digits(t, size_t(sqlite3_value_bytes(value)));
        // Text that is no number stays text instead of reading as 0.
        if (!isNumberText(digits)) return textView(t, int(digits.size()));
        v.kind = ValueView::Real;
        v.real = readCNumber(digits);
        return v;
      }
      break;
    case adEmpty:
      if (storage == SQLITE_TEXT) {
        const char* t = text();
        const int bytes = sqlite3_value_bytes(value);
        // Without a declared type only the storage form counts as a date, so free text that
        // happens to read as a date stays text.
        return looksLikeStoredDate(t, bytes) ? dateOrText(t, bytes, memo) : textView(t, bytes);
      }
      break;
    default:
      break;
  }
  // Reached for other declared types and for storage a declared type does not expect, such as text
  // in a boolean column.
  switch (storage) {
    case SQLITE_INTEGER:
      v.kind = ValueView::Integer;
      v.integer = sqlite3_value_int64(value);
      // Marked wide when declared BIGINT or outside int range, for example 3000000000 > INT_MAX
      // (2147483647).
      v.wide = declaredType == adBigInt || v.integer < INT_MIN || v.integer > INT_MAX;
      return v;
    case SQLITE_FLOAT:
      v.kind = ValueView::Real;
      v.real = sqlite3_value_double(value);
      return v;
    case SQLITE_BLOB: {
      const auto* b = static_cast<const char*>(sqlite3_value_blob(value));
      v.kind = ValueView::Bytes;
      v.bytes = QByteArrayView(b, sqlite3_value_bytes(value));
      return v;
    }
    default: {
      const char* t = text();
      return textView(t, sqlite3_value_bytes(value));
    }
  }
}

int sqliteBind(sqlite3_stmt* stmt, int index, const QVariant& value) {
  // An invalid or null QVariant binds SQL NULL.
  if (!value.isValid() || value.isNull()) return sqlite3_bind_null(stmt, index);
  switch (value.typeId()) {
    case QMetaType::Bool:
      return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since t is freed when this case returns.
      const QByteArray t = accessDateText(*readAsDate(value)).toUtf8();
      return sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()),
                               SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
      const QByteArray b = value.toByteArray();
      return sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()),
                               SQLITE_TRANSIENT);
    }
    default: {
      const QByteArray t = value.toString().toUtf8();
      return sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()),
                               SQLITE_TRANSIENT);
    }
  }
}

}  // namespace mat::detail
