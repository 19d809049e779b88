/*
 * Builds quoted SQL and file literals and the hexadecimal form of a text. Every quoting path
 * doubles apostrophes, trims blanks and encloses the value. Only sqlEnclosed adds the N prefix,
 * when gvDBType is "MS_SQL"; the file variants use enclosed alone. CsvText first flattens the
 * value with csvPlainText, and HexOut builds on utf16Bytes and hexByte.
 */
#include "text/sql_text.h"

#include <algorithm>

#include "app/globals.h"
#include "app/values.h"

namespace mat {

QString trimLeftBlanks(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i) == u' ') ++i;
  return text.mid(i);
}

QString trimRightBlanks(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text.at(n - 1) == u' ') --n;
  return text.left(n);
}

QString trimBlanks(const QString& text) { return trimLeftBlanks(trimRightBlanks(text)); }

namespace {

QString doubledApostrophes(QString text) {
  text.replace(u'\'', QStringLiteral("''"));
  return text;
}

QString enclosed(const QString& text) { return u'\'' + text + u'\''; }

// SQL Server reads a literal without N in the database's code page: Chinese text on a
// database of another collation would be stored as "?".
QString sqlEnclosed(const QString& text) {
  return gvDBType == u"MS_SQL" ? u'N' + enclosed(text) : enclosed(text);
}

}  // namespace

QString QuoteStr(const QString& value) {
  // Doubling before trimming changes nothing, since an apostrophe is no blank: "  O'Neil " gives
  // 'O''Neil', or N'O''Neil' on SQL Server.
  return sqlEnclosed(trimBlanks(doubledApostrophes(value)));
}

QString QuoteStr(const QVariant& value) { return QuoteStr(valueText(value)); }

QString QuoteStrR(const QString& value) {
  return sqlEnclosed(trimRightBlanks(doubledApostrophes(value)));
}

QString QuoteStrR(const QVariant& value) { return QuoteStrR(valueText(value)); }

QString csvPlainText(const QString& value) {
  QString s = value;
  // CR LF goes first as a pair, and the single CR and LF removals catch the rest. Commas become
  // blanks before the trim, so ",a," ends as "a".
  s.remove(QStringLiteral("\r\n"));
  s.remove(u'\r');
  s.remove(u'\n');
  s.replace(u',', u' ');
  return trimBlanks(s);
}

QString CsvText(const QString& value) {
  // Most values need none of the rewrites: enclosed as they are, in one piece.
  const bool plain = (value.isEmpty() || (value.front() != u' ' && value.back() != u' ')) &&
                     std::none_of(value.begin(), value.end(), [](QChar c) {
                       return c == u'\'' || c == u',' || c == u'\r' || c == u'\n';
                     });
  // The direct path must give exactly what this one gives: a value without edge blanks,
  // apostrophes, commas or line breaks passes csvPlainText and doubledApostrophes unchanged.
  if (!plain) return sqlEnclosed(doubledApostrophes(csvPlainText(value)));
  const bool national = gvDBType == u"MS_SQL";
  QString out;
  out.reserve(value.size() + 3);
  if (national) out += u'N';
  out += u'\'';
  out += value;
  out += u'\'';
  return out;
}

QString quotedFileText(const QString& value) {
  return enclosed(trimBlanks(doubledApostrophes(value)));
}

QString csvFileText(const QString& value) {
  return enclosed(doubledApostrophes(csvPlainText(value)));
}

QString CsvText(const QVariant& value) { return CsvText(valueText(value)); }

QString hexByte(unsigned char byte) {
  static const char digits[] = "0123456789ABCDEF";
  // The high nibble gives the first digit: 0x0A gives "0" then "A".
  const QChar pair[2] = {QLatin1Char(digits[byte >> 4]), QLatin1Char(digits[byte & 0x0F])};
  return QString(pair, 2);
}

QByteArray utf16Bytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

QString HexOut(const QString& text) {
  QString out;
  const QByteArray bytes = utf16Bytes(text);
  out.reserve(bytes.size() * 2);
  // Each UTF-16 unit gives four digits, so n units give 4n digits, the multiple of four that
  // passwordFromSettings checks.
  for (char b : bytes) out += hexByte(static_cast<unsigned char>(b));
  return out;
}

}  // namespace mat
