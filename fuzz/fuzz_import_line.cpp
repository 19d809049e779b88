// One data line of a load file through the line check of LoadTextToDB. Whatever the
// check lets through must be one well-formed list of values - numbers, text literals
// with apostrophes doubled, NULL, blanks around them - as read by a scanner of its own
// here and by SQLite itself: the statement the list goes into must prepare as exactly
// one statement with nothing after it.
//
// Input: byte 0 picks how the rest is read (bit 0: code page 950 as the load file is
// read, or UTF-8 so that any character comes through); the rest is the line, cut at its
// first line feed and without trailing CR/LF as the file reader gives it.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/cp950.h"
#include "suite/import_export.h"

#include "one_statement.h"

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads one value at i: NULL, a number or a text literal. False when none stands there.
bool scanValue(const QString& s, qsizetype& i) {
  const qsizetype n = s.size();
  if (i + 4 <= n && QStringView(s).mid(i, 4).compare(u"NULL", Qt::CaseInsensitive) == 0) {
    i += 4;
    return true;
  }
  if (i < n && s[i] == u'\'') {
    for (++i; i < n; ++i) {
      if (s[i] != u'\'') continue;
      if (i + 1 < n && s[i + 1] == u'\'') {
        ++i;  // a doubled apostrophe stays inside the text
        continue;
      }
      ++i;
      return true;
    }
    return false;  // the text never ends
  }
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  qsizetype digits = 0;
  while (i < n && isDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == u'.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype exponent = 0;
    while (i < n && isDigit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return true;
}

// The list as a whole: value, then a comma and the next value, to the end.
bool isWellFormedList(const QString& s) {
  qsizetype i = 0;
  for (;;) {
    while (i < s.size() && isBlank(s[i])) ++i;
    if (!scanValue(s, i)) return false;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i == s.size()) return true;
    if (s[i] != u',') return false;
    ++i;
  }
}

// The statement the list goes into, as the SQLite connection sends it: it must prepare
// as one statement that leaves nothing behind.
bool preparesAsOneStatement(const QString& values) {
  static sqlite3* db = mat::fuzz::memoryDatabase();
  return mat::fuzz::preparesAsOneStatement(
      db, QStringLiteral(" Values ( ") + values + QStringLiteral(" ) "));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const qsizetype lf = bytes.indexOf('\n');
  if (lf >= 0) bytes.truncate(lf);
  while (bytes.endsWith('\r')) bytes.chop(1);
  const QString line = (data[0] & 1) ? QString::fromUtf8(bytes) : mat::fromCp950(bytes);

  const QString values = mat::loadValueList(line);
  if (mat::invalidLoadValue(values)) return 0;  // refused: the load stops with its message
  if (!isWellFormedList(values)) __builtin_trap();
  if (!preparesAsOneStatement(values)) __builtin_trap();
  return 0;
}
