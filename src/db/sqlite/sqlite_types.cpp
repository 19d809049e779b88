#include "db/sqlite/sqlite_types.h"

#include <QByteArray>
#include <QDateTime>

#include <sqlite3.h>

#include <cstring>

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

int sqliteValueType(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return adInteger;
    case SQLITE_FLOAT: return adDouble;
    case SQLITE_BLOB: return adLongVarBinary;
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return looksLikeStoredDate(t, sqlite3_value_bytes(value)) ? adDBTimeStamp : adVarWChar;
    }
    default: return adVarWChar;
  }
}

QVariant SqliteDateCache::read(const char* t, int bytes) {
  // Only storage-form texts are kept, so a text equal to the kept one is in that form.
  if (valid_ && bytes == kStoredDateBytes && std::memcmp(text_, t, kStoredDateBytes) == 0)
    return value_;
  if (looksLikeStoredDate(t, bytes)) {  // the storage form, fast
    const QDate d(decimalDigits(t, 4), decimalDigits(t + 5, 2), decimalDigits(t + 8, 2));
    const QTime time(decimalDigits(t + 11, 2), decimalDigits(t + 14, 2), decimalDigits(t + 17, 2));
    if (d.isValid() && time.isValid()) {
      std::memcpy(text_, t, kStoredDateBytes);
      value_ = QDateTime(d, time);
      valid_ = true;
      return value_;
    }
  }
  const QString text = QString::fromUtf8(t, bytes);
  if (auto d = readAsDate(text)) return *d;
  return text;
}

QVariant sqliteValue(sqlite3_value* value, int declaredType, SqliteDateCache& dates) {
  const int storage = sqlite3_value_type(value);
  if (storage == SQLITE_NULL) return {};
  // A date column's text reads as a date; text that does not read as one stays text. An
  // expression column's text reads as a date only in the storage form.
  const auto dateOf = [&] {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return dates.read(t, sqlite3_value_bytes(value));
  };
  switch (declaredType) {
    case adDBDate:
    case adDBTimeStamp:
      if (storage == SQLITE_TEXT) return dateOf();
      break;
    case adBoolean:
      if (storage == SQLITE_INTEGER) return sqlite3_value_int64(value) != 0;
      break;
    case adNumeric:
    case adDouble:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return sqlite3_value_double(value);
      break;
    case adEmpty:
      if (storage == SQLITE_TEXT) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (looksLikeStoredDate(t, sqlite3_value_bytes(value))) return dateOf();
      }
      break;
    default: break;
  }
  switch (storage) {
    case SQLITE_INTEGER: {
      const qint64 v = sqlite3_value_int64(value);
      if (declaredType != adBigInt && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
      return v;
    }
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                        sqlite3_value_bytes(value));
    default: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return QString::fromUtf8(t, sqlite3_value_bytes(value));
    }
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
