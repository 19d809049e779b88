/*
 * Maps ODBC column types to the client's type codes and read kinds, and decodes what the row set
 * hands on: dates written as ASCII text, and UTF-16 text as UTF-8. It also scans SQL text.
 * holdsSecondStatement walks the text with skipQuoted, which steps over literals, bracketed names,
 * dollar-quoted bodies and comments. transactionStatement recognises a lone transaction statement
 * by a pattern, and sqliteOdbcSql passes SQLite SQL to the Access translation.
 */
#include "db/odbc/odbc_types.h"

#include <QRegularExpression>

#include <sqlext.h>

#include "app/values.h"
#include "db/backend.h"
#include "db/sqlite/access_sql.h"
#include "db/sqlite/sqlite_types.h"
#include "text/dates.h"

namespace mat::detail {

// Unlisted SQL types, including long texts, fall to adVarWChar and are therefore read as text.
int odbcTypeCode(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return adSmallInt;
    case SQL_INTEGER:
      return adInteger;
    case SQL_BIGINT:
      return adBigInt;
    case SQL_BIT:
      return adBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return adDouble;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return adNumeric;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return adDBDate;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return adDBTimeStamp;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return adDBTime;
    case SQL_CHAR:
    case SQL_WCHAR:
      return adChar;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
      return adVarChar;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return adLongVarBinary;
    default:
      return adVarWChar;
  }
}

int odbcColumnType(SQLSMALLINT sqlType, const QString& typeName, SQLULEN size, bool sqlite,
                   bool& expression) {
  expression = false;
  // A type named bool, in any case, is boolean on every driver, before any other rule.
  if (typeName.compare(u"bool", Qt::CaseInsensitive) == 0) return adBoolean;
  // Outside SQLite, or when the driver gives no type name, the SQL type alone decides.
  if (!sqlite || typeName.isEmpty()) return odbcTypeCode(sqlType);
  // On SQLite, a varchar of exactly 255 is taken as a column with no declared type.
  if (typeName == u"varchar" && size == 255) {
    expression = true;
    return adVarWChar;
  }
  return sqliteDeclaredType(typeName.toUtf8().constData());
}

// adDBTime and the char codes are not listed, so those columns are read as plain text.
OdbcRead odbcRead(int typeCode) {
  switch (typeCode) {
    case adSmallInt:
    case adInteger:
    case adBigInt:
      return OdbcRead::Integer;
    case adBoolean:
      return OdbcRead::Boolean;
    case adDouble:
      return OdbcRead::Real;
    case adNumeric:
      return OdbcRead::Number;
    case adDBDate:
    case adDBTimeStamp:
      return OdbcRead::DateText;
    case adLongVarBinary:
      return OdbcRead::Bytes;
    default:
      return OdbcRead::Text;
  }
}

ValueView odbcDateView(const char* t, qsizetype len) {
  // "yyyy-mm-dd" or "yyyy/mm/dd", then " hh:mm:ss" and a fraction of a second.
  const bool sep = len >= 10 && (t[4] == '-' || t[4] == '/') && t[7] == t[4];
  // sep needs at least 10 bytes with the same separator at positions 4 and 7, so "yyyy-mm/dd" goes
  // straight to readDateText.
  if (sep) {
    bool digits = true;
    // Unsigned wraparound makes characters below '0' large, so one comparison checks both bounds
    // of a digit.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) digits = digits && unsigned(t[i] - '0') <= 9;
    const QDate d =
        digits ? QDate(decimalDigits(t, 4), decimalDigits(t + 5, 2), decimalDigits(t + 8, 2))
               : QDate();
    QTime time(0, 0);
    // A bare date of exactly 10 bytes means midnight; any other length must match the time part
    // below, or the fast path is abandoned.
    bool timeOk = len == 10;
    if (len >= 19 && t[10] == ' ' && t[13] == ':' && t[16] == ':') {
      int ms = 0;
      // Fraction digits are weighted 100, 10, 1, then 0, so ".5" gives 500 ms and digits past the
      // third add nothing.
      if (len > 20 && t[19] == '.')
        for (int scale = 100, j = 20; j < len && unsigned(t[j] - '0') <= 9; ++j, scale /= 10)
          ms += (t[j] - '0') * scale;
      time =
          QTime(decimalDigits(t + 11, 2), decimalDigits(t + 14, 2), decimalDigits(t + 17, 2), ms);
      timeOk = true;
    }
    if (d.isValid() && time.isValid() && timeOk) return dateView(d, time);
  }
  // Text the fast path rejects is tried by readDateText, and text that is no date at all stays
  // text.
  if (const auto parts = readDateText(QString::fromUtf8(t, len)))
    return dateView(parts->date, parts->time);
  return textView(t, len);
}

void utf16ToUtf8(const char16_t* p, qsizetype n, QByteArray& out) {
  // Three bytes per unit is the most any unit needs, since a surrogate pair is two units and only
  // four bytes.
  out.resize(n * 3);
  char* d = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = p[i];
    if (c < 0x80) {
      *d++ = char(c);
      continue;
    }
    // A high surrogate followed by a low one forms one code point above U+FFFF, written as four
    // bytes; i steps over the low half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
      *d++ = char(0xF0 | (c >> 18));
      *d++ = char(0x80 | ((c >> 12) & 0x3F));
      *d++ = char(0x80 | ((c >> 6) & 0x3F));
      *d++ = char(0x80 | (c & 0x3F));
      continue;
    }
    // A surrogate without its partner becomes U+FFFD, which then takes the three-byte path.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    if (c < 0x800) {
      *d++ = char(0xC0 | (c >> 6));
    } else {
      *d++ = char(0xE0 | (c >> 12));
      *d++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *d++ = char(0x80 | (c & 0x3F));
  }
  // Shrinks out to the bytes actually written.
  out.resize(d - out.constData());
}

namespace {

// The index after the literal, name or comment starting at i, or i when none starts there.
qsizetype skipQuoted(const QString& sql, qsizetype i) {
  // Quotes and brackets end at the next matching closer without escape handling; a doubled quote
  // closes one literal and opens another, so the span is still skipped whole. An unclosed one runs
  // to the end.
  const QChar c = sql[i];
  if (c == u'\'' || c == u'"' || c == u'[') {
    const qsizetype j = sql.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
    return j < 0 ? sql.size() : j + 1;
  }
  if (c == u'$') {  // PostgreSQL's $tag$ ... $tag$
    qsizetype j = i + 1;
    while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
    // A $ followed by a digit is a positional parameter such as $1, not a tag; $$ with an empty
    // tag is accepted.
    if (j < sql.size() && sql[j] == u'$' && (j == i + 1 || !sql[i + 1].isDigit())) {
      const QString tag = sql.mid(i, j + 1 - i);
      const qsizetype end = sql.indexOf(tag, j + 1);
      return end < 0 ? sql.size() : end + tag.size();
    }
    return i;
  }
  if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
    // A -- comment runs to the newline, which is skipped with it.
    const qsizetype j = sql.indexOf(u'\n', i);
    return j < 0 ? sql.size() : j + 1;
  }
  if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
    const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
    return j < 0 ? sql.size() : j + 2;
  }
  return i;
}

}  // namespace

// After the first ';', any non-blank character outside comments counts as a second statement,
// including a literal or quoted name; comments and further semicolons do not. "select 1; -- done"
// gives false, and "select 1; select 2" gives true.
bool holdsSecondStatement(const QString& sql) {
  bool ended = false;
  for (qsizetype i = 0; i < sql.size();) {
    const qsizetype j = skipQuoted(sql, i);
    // A span starting with '-' or '/' can only be a comment, since neither character starts a
    // literal or name.
    const bool comment = j > i && (sql[i] == u'-' || sql[i] == u'/');
    if (j > i && !comment && ended) return true;
    if (j > i) {
      i = j;
      continue;
    }
    if (sql[i] == u';')
      ended = true;
    else if (!sql[i].isSpace() && ended)
      return true;
    ++i;
  }
  return false;
}

TxStatement transactionStatement(const QString& sql) {
  static const QRegularExpression re(
      QStringLiteral(
          R"(^\s*(begin|start|commit|end|rollback)(\s+(transaction|work|tran))?\s*;?\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  // Longer SQL cannot be a bare transaction statement, so the pattern is not run on it.
  if (sql.size() > 40) return TxStatement::None;
  const auto m = re.match(sql);
  if (!m.hasMatch()) return TxStatement::None;
  const QString verb = m.captured(1).toLower();
  // START counts only with TRANSACTION; START WORK and START TRAN give None.
  if (verb == u"start" && m.captured(3).compare(u"transaction", Qt::CaseInsensitive) != 0)
    return TxStatement::None;
  // BEGIN counts with or without WORK, TRAN or TRANSACTION.
  if (verb == u"begin" || verb == u"start") return TxStatement::Begin;
  if (verb == u"rollback") return TxStatement::Rollback;
  // COMMIT and END, in any matched form, are left here.
  return TxStatement::Commit;
}

QString sqliteOdbcSql(const QString& sql) { return translateAccessSql(sql, true); }

}  // namespace mat::detail
