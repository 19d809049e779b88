/*
 * Converts between PostgreSQL's text format and the client's values. pgTypeCode maps each column's
 * type OID to a client type code once per column, and pgView then reads every cell according to
 * that code. pgParamText produces the text of bound parameters, with nullopt standing for SQL
 * NULL. pgNumberMarkers rewrites "?" markers into the numbered $n form that libpq parameters use.
 */
#include "db/postgres/pg_types.h"

#include <QDateTime>

#include <cstdlib>

#include "app/number_text.h"
#include "app/values.h"
#include "db/backend.h"
#include "db/db_values.h"
#include "text/dates.h"

namespace mat::detail {

namespace {
// kText and kName have no case of their own in pgTypeCode and take the default code.
enum : unsigned {
  kBool = 16,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kName = 19,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kNumeric = 1700,
};

// "yyyy-mm-dd[ hh:mm:ss[.ffffff][+zz]]" (DateStyle ISO, which the connection sets); text
// that is no date stays text.
ValueView isoDateTime(const char* t, int len) {
  // The length and the dashes are checked before any digit is read.
  if (len < 10 || t[4] != '-' || t[7] != '-') return textView(t, len);
  // Bad digits give an invalid QDate, which sends the text back as text further down.
  const QDate d(decimalDigits(t, 4), decimalDigits(t + 5, 2), decimalDigits(t + 8, 2));
  QTime time(0, 0);
  if (len >= 19 && t[10] == ' ') {
    int ms = 0;
    // The fraction is read into milliseconds, and scale reaches 0 after three digits. Example:
    // ".123456" gives 1*100+2*10+3*1 = 123. A zone suffix after the fraction is not read.
    if (len > 20 && t[19] == '.') {
      int i = 20, scale = 100;
      for (; i < len && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10) ms += (t[i] - '0') * scale;
    }
    time = QTime(decimalDigits(t + 11, 2), decimalDigits(t + 14, 2), decimalDigits(t + 17, 2), ms);
  }
  if (!d.isValid() || !time.isValid()) return textView(t, len);
  return dateView(d, time);
}
}  // namespace

// Unknown OIDs become adVarWChar. float4/float8 and timestamp/timestamptz each share one code.
// kTime maps to adDBTime, which pgView has no case for, so time cells stay text.
int pgTypeCode(unsigned oid) {
  switch (oid) {
    case kBool:
      return adBoolean;
    case kInt2:
      return adSmallInt;
    case kInt4:
      return adInteger;
    case kInt8:
      return adBigInt;
    case kNumeric:
      return adNumeric;
    case kFloat4:
    case kFloat8:
      return adDouble;
    case kMoney:
      return adCurrency;
    case kDate:
      return adDBDate;
    case kTime:
      return adDBTime;
    case kTimestamp:
    case kTimestampTz:
      return adDBTimeStamp;
    case kBpchar:
      return adChar;
    case kVarchar:
      return adVarChar;
    default:
      return adVarWChar;
  }
}

ValueView pgView(const char* text, int length, int typeCode) {
  ValueView v;
  switch (typeCode) {
    case adBoolean:
      v.kind = ValueView::Boolean;
      // The text format writes booleans as "t" or "f".
      v.integer = length > 0 && text[0] == 't';
      return v;
    case adSmallInt:
    case adInteger:
      v.kind = ValueView::Integer;
      // The parse relies on libpq values being zero-terminated.
      v.integer = static_cast<int>(std::strtol(text, nullptr, 10));
      return v;
    case adBigInt:
      v.kind = ValueView::Integer;
      v.wide = true;
      v.integer = std::strtoll(text, nullptr, 10);
      return v;
    case adNumeric:
    case adDouble:
      v.kind = ValueView::Real;
      // Numeric and floating values are both read as doubles, over exactly length bytes.
      v.real = readCNumber(std::string_view(text, size_t(length)));
      return v;
    case adDBDate:
    case adDBTimeStamp:
      // Dates and timestamps are parsed as ISO text.
      return isoDateTime(text, length);
    default:
      return textView(text, length);
  }
}

std::optional<QByteArray> pgParamText(const QVariant& value) {
  // An invalid or null QVariant binds as SQL NULL.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Double:
    case QMetaType::Float:
      // 17 significant digits are enough for a double to read back as the same value.
      return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return readAsDate(value)->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    default:
      return value.toString().toUtf8();
  }
}

// Quoted text is copied through to its matching quote (to the end if unclosed), and "--" comments
// are copied through to the line break. Each other "?" becomes $n, counted from 1. Example: "a = ?
// AND b = '?'" gives "a = $1 AND b = '?'".
QString pgNumberMarkers(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 8);
  int n = 0;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
      const qsizetype j = sql.indexOf(c, i + 1);
      const qsizetype end = j < 0 ? sql.size() : j + 1;
      out += QStringView(sql).mid(i, end - i);
      // i is set one short of end because the loop increments it.
      i = end - 1;
    } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
      qsizetype j = sql.indexOf(u'\n', i);
      if (j < 0) j = sql.size();
      out += QStringView(sql).mid(i, j - i);
      i = j - 1;
    } else if (c == u'?') {
      out += u'$' + QString::number(++n);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace mat::detail
