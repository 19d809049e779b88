#include "db/sqlite/sqlite_types.h"

#include <QByteArray>
#include <QDateTime>

#include <sqlite3.h>

#include "app/values.h"
#include "db/backend.h"
#include "db/client.h"
#include "db/sqlite/access_sql.h"

namespace mat::detail {

int sqliteDeclaredType(const char* declType) {
  if (!declType || !*declType) return adEmpty;
  const QByteArray t = QByteArray(declType).toUpper();
  auto starts = [&](const char* p) { return t.startsWith(p); };
  if (t == "DATE") return adDBDate;
  if (starts("DATETIME") || starts("TIMESTAMP")) return adDBTimeStamp;
  if (starts("SMALLINT") || starts("TINYINT")) return adSmallInt;
  if (starts("BIGINT")) return adBigInt;
  if (t.contains("INT")) return adInteger;
  if (starts("NUMERIC") || starts("DECIMAL") || starts("MONEY") || starts("CURRENCY"))
    return adNumeric;
  if (starts("REAL") || starts("FLOAT") || starts("DOUBLE")) return adDouble;
  if (starts("BIT") || starts("BOOL") || starts("YESNO")) return adBoolean;
  if (starts("VARCHAR") || starts("CHARACTER VARYING")) return adVarChar;
  if (starts("CHAR")) return adChar;
  if (starts("NCHAR")) return adWChar;
  if (starts("BLOB")) return adLongVarBinary;
  return adVarWChar;
}

int sqliteValueType(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return adInteger;
    case SQLITE_FLOAT: return adDouble;
    case SQLITE_BLOB: return adLongVarBinary;
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return looksLikeStoredDate(t, sqlite3_column_bytes(stmt, column)) ? adDBTimeStamp
                                                                         : adVarWChar;
    }
    default: return adVarWChar;
  }
}

namespace {
QString columnText(sqlite3_stmt* stmt, int column) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return QString::fromUtf8(t, sqlite3_column_bytes(stmt, column));
}


// A date column's text as a date; text that does not read as one stays text.
QVariant dateValue(sqlite3_stmt* stmt, int column) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (looksLikeStoredDate(t, sqlite3_column_bytes(stmt, column))) {  // the storage form, fast
    const QDate d(decimalDigits(t, 4), decimalDigits(t + 5, 2), decimalDigits(t + 8, 2));
    const QTime time(decimalDigits(t + 11, 2), decimalDigits(t + 14, 2), decimalDigits(t + 17, 2));
    if (d.isValid() && time.isValid()) return QDateTime(d, time);
  }
  const QString text = columnText(stmt, column);
  if (auto d = readAsDate(text)) return *d;
  return text;
}
}  // namespace

QVariant sqliteValue(sqlite3_stmt* stmt, int column, int declaredType) {
  const int storage = sqlite3_column_type(stmt, column);
  if (storage == SQLITE_NULL) return {};
  switch (declaredType) {
    case adDBDate:
    case adDBTimeStamp:
      if (storage == SQLITE_TEXT) return dateValue(stmt, column);
      break;
    case adBoolean:
      if (storage == SQLITE_INTEGER) return sqlite3_column_int64(stmt, column) != 0;
      break;
    case adNumeric:
    case adDouble:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return sqlite3_column_double(stmt, column);
      break;
    case adEmpty:
      if (storage == SQLITE_TEXT) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        if (looksLikeStoredDate(t, sqlite3_column_bytes(stmt, column)))
          return dateValue(stmt, column);
      }
      break;
    default: break;
  }
  switch (storage) {
    case SQLITE_INTEGER: {
      const qint64 v = sqlite3_column_int64(stmt, column);
      if (declaredType != adBigInt && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
      return v;
    }
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                        sqlite3_column_bytes(stmt, column));
    default: return columnText(stmt, column);
  }
}

int sqliteBind(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return sqlite3_bind_null(stmt, index);
  switch (value.typeId()) {
    case QMetaType::Bool: return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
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
