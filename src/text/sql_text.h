#pragma once
// SQL and CSV literal text, blank trimming and the hexadecimal form of a text.
// Text values enter SQL only through QuoteStr, QuoteStrR or CsvText: they double every
// apostrophe, so the value can never end the literal early. A backslash is left as it
// is (the connections run with standard-conforming strings), and since the work is done
// on UTF-16 text, a Chinese character whose code page 950 trail byte is 0x5C (許, 功)
// is never split or taken for a backslash.
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace mat {

// Blank trimming as the suite's Trim, LTrim and RTrim do it: only the blank " " is
// removed; tabs, line breaks and full-width blanks stay.
QString trimBlanks(const QString& text);
QString trimLeftBlanks(const QString& text);
QString trimRightBlanks(const QString& text);

// "'" + value with every "'" doubled and blanks trimmed at both ends + "'".
// Empty text gives "''". Never fails. A zero character is kept as it is.
// On SQL Server (gvDBType "MS_SQL") the literals of QuoteStr, QuoteStrR and CsvText
// start with N (N'...'), so that Chinese text reaches a database whose collation has
// another code page whole; a file's text takes quotedFileText / csvFileText instead.
QString QuoteStr(const QString& value);
// A field or typed value: its text as valueText() reads it (Null gives "''").
QString QuoteStr(const QVariant& value);
inline QString QuoteStr(const char* value) { return QuoteStr(QString::fromUtf8(value)); }

// As QuoteStr, but only trailing blanks are trimmed: for fixed-width character columns
// whose leading blanks matter.
QString QuoteStrR(const QString& value);
QString QuoteStrR(const QVariant& value);
inline QString QuoteStrR(const char* value) { return QuoteStrR(QString::fromUtf8(value)); }

// As QuoteStr after removing every line break (CR LF, CR, LF) and turning every ","
// into a blank: the value then fits one CSV field or one SQL literal. Never fails.
QString CsvText(const QString& value);
// The text CsvText encloses (line breaks removed, "," as blanks, blanks trimmed), for a
// statement that binds the value instead of writing it into the SQL.
QString csvPlainText(const QString& value);
QString CsvText(const QVariant& value);

// QuoteStr's and CsvText's texts for a file (CSV exports, row-set dumps): "'...'" in
// every dialect.
QString quotedFileText(const QString& value);
QString csvFileText(const QString& value);
inline QString CsvText(const char* value) { return CsvText(QString::fromUtf8(value)); }

// Two upper-case hexadecimal digits for each byte of the text's UTF-16 code units,
// low byte first, no separators: "abc" gives "610062006300"; empty gives empty.
QString HexOut(const QString& text);

// The text's UTF-16 code units as bytes, low byte first ("ab" gives 61 00 62 00).
QByteArray utf16Bytes(const QString& text);

// The same digits for one byte ("0A").
QString hexByte(unsigned char byte);

}  // namespace mat
