/*
 * Works on text held as code page 950 bytes. It cuts byte-counted fields without splitting
 * two-byte characters, pads text to a byte width, writes hexadecimal dumps, copies byte arrays and
 * looks up Big5 stroke counts. Field positions are 1-based. The cutting routines share byteSlice
 * and fieldText, and the padding routines share justified, which measures each character by the
 * length of its code page 950 bytes. Some failing routines report through guarded with
 * ShowRunError, while BArrayMove throws its range and memory errors straight to the caller.
 */
#include "text/byte_fields.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/error_report.h"
#include "app/run_error.h"
#include "platform/cp950.h"
#include "text/sql_text.h"

namespace mat {

// ---------------------------------------------------------------- cutting byte fields

namespace {

// A byte pair counts as one character only when a byte in this range is followed by a trail byte;
// otherwise each byte stands alone.
bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

// Bytes [start-1, start-1+count) of the string; a two-byte character cut by either edge
// gives a blank for each of its bytes inside the slice.
QByteArray byteSlice(const QByteArray& bytes, int start, int count) {
  QByteArray out;
  // A start below 1 or a count of zero or less gives an empty slice.
  if (start < 1 || count <= 0) return out;
  const qsizetype from = start - 1;
  // The end is clamped to the data, e.g. 10 bytes with start 8 and count 5 give from 7 and to 10.
  const qsizetype to = std::min<qsizetype>(bytes.size(), from + static_cast<qsizetype>(count));
  qsizetype i = 0;
  // The scan begins at byte 0 rather than at from, so character boundaries are found from the
  // start of the string, and a lead byte just before from pairs with the byte at from.
  while (i < to) {
    qsizetype width = 1;
    if (isLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() &&
        isTrailByte(static_cast<unsigned char>(bytes[i + 1])))
      width = 2;
    const qsizetype end = i + width;
    if (i >= from && end <= to) {
      out.append(bytes.constData() + i, width);
    } else {
      // For example, "A", a two-byte character and "B" with start 3 and count 2 give from 2 and to
      // 4. The character at 1..2 straddles from and yields one blank, "B" fits whole, and the
      // result is " B".
      for (qsizetype k = std::max(i, from); k < std::min(end, to); ++k) out.append(' ');
    }
    i = end;
  }
  return out;
}

QString fieldText(const QByteArray& bytes, bool zeroToBlank) {
  QString s = fromCp950(bytes);
  // NUL becomes a blank only for MidBStr and AnsiTrim; MidBTrim keeps NULs and then trims.
  if (zeroToBlank) s.replace(QChar(0), u' ');
  // Each ideographic space becomes two ASCII blanks.
  s.replace(QChar(0x3000), QStringLiteral("  "));
  return s;
}

}  // namespace

QString MidBTrim(const QByteArray& bytes, int start, int byteCount) {
  return trimBlanks(fieldText(byteSlice(bytes, start, byteCount), false));
}

QString MidBStr(const QByteArray& bytes, int start, int byteCount) {
  return fieldText(byteSlice(bytes, start, byteCount), true);
}

QString AnsiTrim(const QByteArray& bytes) { return trimBlanks(fieldText(bytes, true)); }

// ---------------------------------------------------------------- justifying

namespace {

enum class Side { Left, Right };

QString justified(const QString& value, int width, Side padSide, QChar pad) {
  // A width of zero or less gives an empty text.
  if (width <= 0) return {};
  // Whole characters (surrogate pairs kept together) while they fit the width.
  QString text;
  int n = 0;
  for (qsizetype i = 0; i < value.size();) {
    // A surrogate pair is measured and kept as one character.
    const qsizetype len = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
    const QString ch = value.mid(i, len);
    const int w = static_cast<int>(toCp950(ch).size());
    // The first character that would overflow ends the copy, e.g. "ab" and then a two-byte
    // character at width 3 keep "ab" (2 bytes) and leave 1 to fill.
    if (n + w > width) break;
    text += ch;
    n += w;
    i += len;
  }
  // The pad is an ASCII character, so each one adds one byte; the result then fills exactly width
  // bytes unless the fitted text was shorter.
  const QString fill(width - n, pad);
  return padSide == Side::Left ? fill + text : text + fill;
}

}  // namespace

QString PadLeftB(const QString& value, int width) {
  return justified(value, width, Side::Left, u' ');
}
QString PadRightB(const QString& value, int width) {
  return justified(value, width, Side::Right, u' ');
}
QString ZeroPadB(const QString& value, int width) {
  // Fills zeros on the left and cuts from the right, e.g. "12" at width 5 gives "00012" and
  // "123456" at width 4 gives "1234".
  return justified(value, width, Side::Left, u'0');
}

// ---------------------------------------------------------------- hexadecimal dumps

namespace {

QString dumpBytes(const QByteArray& bytes, int bytesPerLine) {
  // A line width below 1 throws, and HexDump and HexDumpA report that through guarded.
  if (bytesPerLine < 1)
    throw RunError(errInvalidCall, QStringLiteral("Invalid procedure call or argument"));
  QString out;
  out.reserve(bytes.size() * 3 + bytes.size() / bytesPerLine * 3 + 1);
  int onLine = 0;
  for (char b : bytes) {
    // A line break goes in only before a further byte, so the dump never ends in CR LF. Each line
    // starts with "." and every byte is followed by one blank.
    if (onLine == bytesPerLine) {
      out += QStringLiteral("\r\n");
      onLine = 0;
    }
    if (onLine == 0) out += u'.';
    out += hexByte(static_cast<unsigned char>(b));
    out += u' ';
    ++onLine;
  }
  return out;
}

}  // namespace

QString HexDump(const QString& text, int bytesPerLine) {
  return guarded(QStringLiteral("HexDump"), &ShowRunError, QString(),
                 [&](QString& r) { r = dumpBytes(utf16Bytes(text), bytesPerLine); });
}

QString HexDumpA(const QByteArray& bytes, int bytesPerLine) {
  return guarded(QStringLiteral("HexDumpA"), &ShowRunError, QString(),
                 [&](QString& r) { r = dumpBytes(bytes, bytesPerLine); });
}

// ---------------------------------------------------------------- byte arrays

bool BArrayCopy(const QByteArray& source, QByteArray& target, std::optional<int> count) {
  return guarded(QStringLiteral("BArrayCopy"), &ShowRunError, false, [&](bool& r) {
    // Without a count the whole source is copied; a zero or negative count copies nothing and
    // still gives true.
    const qsizetype n = count ? *count : source.size();
    // Checked before copying, so a failed copy leaves the target as it was.
    if (n > source.size() || n > target.size())
      throw RunError(errSubscript, QStringLiteral("Subscript out of range"));
    // Overwrites the start of target in place; the size of target never changes.
    if (n > 0) std::copy_n(source.constData(), n, target.data());
    r = true;
  });
}

bool BArrayAppend(const QByteArray& source, QByteArray& target, std::optional<int> count) {
  qsizetype n = count ? *count : source.size();
  // The count is clamped into 0..source size, so this never fails, e.g. a count of 9 on 4 bytes
  // appends all 4.
  n = std::clamp<qsizetype>(n, 0, source.size());
  target.append(source.constData(), n);
  return true;
}

bool BArrayMove(const QByteArray& source, QByteArray& target, const QVariant& start) {
  qsizetype s = 0;
  // A missing or null start means offset 0.
  if (start.isValid() && !start.isNull()) {
    bool ok = false;
    const double v = start.toDouble(&ok);
    if (!ok) {
      // A start that is not a number is reported as a type mismatch and gives false.
      return guarded(QStringLiteral("BArrayMove"), &ShowRunError, false, [](bool&) {
        throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
      });
    }
    const double index = std::nearbyint(v);  // an index rounds half to even
    // An offset outside 0..0x7FFFFFFF throws straight to the caller without a report.
    if (!(index >= 0 && index <= 0x7FFFFFFF))
      throw RunError(errSubscript, QStringLiteral("Subscript out of range"));
    s = static_cast<qsizetype>(index);
  }
  // An empty source gives false with target untouched, but only after start has been checked.
  if (source.isEmpty()) return false;
  // Target only grows, zero-filled, e.g. 3 bytes, start 5 and a 2-byte source give a size of 7,
  // with bytes 3 and 4 zero.
  if (target.size() < s + source.size()) {
    try {
      target.resize(s + source.size(), '\0');
    } catch (const std::bad_alloc&) {
      throw RunError(7, QStringLiteral("Out of memory"));
    }
  }
  std::copy_n(source.constData(), source.size(), target.data() + s);
  return true;
}

// ---------------------------------------------------------------- stroke count

namespace {

struct StrokeBlock {
  // An inclusive range of two-byte codes, and the stroke count each code in it has.
  quint16 first, last;
  quint8 strokes;
};

// Big5 is ordered by stroke count within its frequent (A440-C67E) and less frequent
// (C940-F9D5) sets, plus a few single codes placed outside those blocks.
constexpr StrokeBlock kStrokeBlocks[] = {
    {0xA440, 0xA441, 1},  {0xA442, 0xA453, 2},  {0xA454, 0xA47E, 3},  {0xA4A1, 0xA4FD, 4},
    {0xA4FE, 0xA5DF, 5},  {0xA5E0, 0xA6E9, 6},  {0xA6EA, 0xA8C2, 7},  {0xA8C3, 0xAB44, 8},
    {0xAB45, 0xADBB, 9},  {0xADBC, 0xB0AD, 10}, {0xB0AE, 0xB3C2, 11}, {0xB3C3, 0xB6C2, 12},
    {0xB6C3, 0xB9AB, 13}, {0xB9AC, 0xBBF4, 14}, {0xBBF5, 0xBEA6, 15}, {0xBEA7, 0xC074, 16},
    {0xC075, 0xC24E, 17}, {0xC24F, 0xC35E, 18}, {0xC35F, 0xC454, 19}, {0xC455, 0xC4D6, 20},
    {0xC4D7, 0xC56A, 21}, {0xC56B, 0xC5C7, 22}, {0xC5C8, 0xC5F0, 23}, {0xC5F1, 0xC654, 24},
    {0xC655, 0xC664, 25}, {0xC665, 0xC66B, 26}, {0xC66C, 0xC675, 27}, {0xC676, 0xC678, 28},
    {0xC679, 0xC67C, 29}, {0xC67D, 0xC67D, 30}, {0xC67E, 0xC67E, 32}, {0xC940, 0xC944, 2},
    {0xC945, 0xC94C, 3},  {0xC94D, 0xC962, 4},  {0xC963, 0xC9AA, 5},  {0xC9AB, 0xCA59, 6},
    {0xCA5A, 0xCBB0, 7},  {0xCBB1, 0xCDDC, 8},  {0xCDDD, 0xD0C7, 9},  {0xD0C8, 0xD44A, 10},
    {0xD44B, 0xD850, 11}, {0xD851, 0xDCB0, 12}, {0xDCB1, 0xE0EF, 13}, {0xE0F0, 0xE4E5, 14},
    {0xE4E6, 0xE8F3, 15}, {0xE8F4, 0xECB8, 16}, {0xECB9, 0xEFB6, 17}, {0xEFB7, 0xF1EA, 18},
    {0xF1EB, 0xF3FC, 19}, {0xF3FD, 0xF5BF, 20}, {0xF5C0, 0xF6D5, 21}, {0xF6D6, 0xF7CF, 22},
    {0xF7D0, 0xF8A4, 23}, {0xF8A5, 0xF8ED, 24}, {0xF8EE, 0xF96A, 25}, {0xF96B, 0xF9A1, 26},
    {0xF9A2, 0xF9B9, 27}, {0xF9BA, 0xF9C5, 28}, {0xF9C6, 0xF9C6, 33}, {0xF9C7, 0xF9CB, 29},
    {0xF9CC, 0xF9CF, 30}, {0xF9D0, 0xF9D0, 31}, {0xF9D1, 0xF9D1, 32}, {0xF9D2, 0xF9D2, 33},
    {0xF9D3, 0xF9D3, 35}, {0xF9D4, 0xF9D4, 36}, {0xF9D5, 0xF9D5, 48}, {0xA259, 0xA259, 9},
    {0xA25A, 0xA25A, 10}, {0xA25B, 0xA25C, 11}, {0xA25D, 0xA25D, 13}, {0xA25E, 0xA25E, 16},
    {0xA25F, 0xA25F, 13}, {0xA260, 0xA260, 8},  {0xA261, 0xA261, 15}, {0xC6A1, 0xC6A1, 13},
    {0xF9D6, 0xF9D6, 13}, {0xF9D7, 0xF9D7, 16}, {0xF9D8, 0xF9D8, 13}, {0xF9D9, 0xF9D9, 16},
    {0xF9DA, 0xF9DA, 9},  {0xF9DB, 0xF9DB, 12}, {0xF9DC, 0xF9DC, 14},
};

}  // namespace

int GetStrokeCnt(const QString& text) {
  if (text.isEmpty()) return 0;
  // Only the first character is looked up; a surrogate pair is taken as one character.
  const qsizetype len = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  const QByteArray b = toCp950(text.left(len));
  // Anything that is not exactly two bytes in code page 950 gives 0, such as ASCII.
  if (b.size() != 2) return 0;
  // The code is lead byte times 256 plus trail byte, e.g. bytes A4 40 give 0xA440.
  const unsigned code = static_cast<unsigned char>(b[0]) * 256u + static_cast<unsigned char>(b[1]);
  // Within a block, only valid trail bytes are characters (A47F-A4A0 is a gap).
  if (!isTrailByte(static_cast<unsigned char>(b[1]))) return 0;
  // Blocks are searched in order and the first range that holds the code gives its count, e.g.
  // 0xA440 gives 1 and 0xA4A1 gives 4; no match gives 0.
  for (const StrokeBlock& block : kStrokeBlocks)
    if (code >= block.first && code <= block.last) return block.strokes;
  return 0;
}

}  // namespace mat
