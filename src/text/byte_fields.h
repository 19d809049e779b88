#pragma once
// Fixed-width fields measured in code page 950 bytes (one per ASCII character, two per
// Chinese character), hexadecimal dumps, growable byte arrays and the Big5 stroke count.
// A field is never cut through the middle of a two-byte character: a character that a
// cut would split becomes blanks of the same width instead, so columns stay aligned and
// a trail byte 0x5C (許, 功, 蓋) is never seen as a character of its own.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace mat {

// byteCount bytes of a code page 950 byte string from byte position start (counted from
// 1), as text, each full-width blank "　" turned into two blanks, blanks trimmed at both
// ends. Positions outside the string give nothing (empty text for a slice wholly
// outside); start below 1 or a negative count gives empty text. Never fails.
QString MidBTrim(const QByteArray& bytes, int start, int byteCount);

// The same slice as text, zero characters turned into blanks and full-width blanks into
// two blanks, not trimmed.
QString MidBStr(const QByteArray& bytes, int start, int byteCount);

// The whole byte string as text, zero characters and full-width blanks replaced as in
// MidBStr, blanks trimmed at both ends.
QString AnsiTrim(const QByteArray& bytes);

// The value's text justified in a field of width code page 950 bytes: right-justified
// with blanks (PadLeftB) or "0" characters (ZeroPadB) on the left, left-justified with
// blanks on the right (PadRightB). A text wider than the field is cut to the characters
// that fit whole; a two-byte character that does not fit is replaced by padding. Width 0
// or less gives empty text. Never fails.
QString PadLeftB(const QString& value, int width);
QString PadRightB(const QString& value, int width);
QString ZeroPadB(const QString& value, int width);

// A dump of the text's UTF-16 bytes (low byte first): each line starts with ".", each
// byte is two upper-case hexadecimal digits and a blank, CR LF after every bytesPerLine
// bytes. "abc" gives ".61 00 62 00 63 00 ". bytesPerLine below 1 is reported with
// ShowRunError under "HexDump" (error 5) and gives empty text.
QString HexDump(const QString& text, int bytesPerLine = 10);
// The same for the bytes of an array, label "HexDumpA".
QString HexDumpA(const QByteArray& bytes, int bytesPerLine = 10);

// Copies source elements 0 .. count-1 (the whole source when count is missing) onto the
// target's elements of the same index; the target is not enlarged. A target shorter than
// the copy, or a count beyond the source, is reported under "BArrayCopy" (error 9) and
// gives false with the target untouched.
bool BArrayCopy(const QByteArray& source, QByteArray& target, std::optional<int> count = {});

// Appends the first count elements of the source (all when missing; capped at its
// length, 0 when negative) to the target. Returns true.
bool BArrayAppend(const QByteArray& source, QByteArray& target, std::optional<int> count = {});

// Places the whole source into the target from index start on (0 when missing),
// enlarging the target when it is shorter than start + the source's length. False for
// an empty source. A start that is no number is reported under "BArrayMove" (error 13)
// and gives false; a negative start (after rounding half to even) throws RunError 9 and
// a target too large to hold throws RunError 7, both to the caller.
bool BArrayMove(const QByteArray& source, QByteArray& target, const QVariant& start = {});

// Stroke count of the text's first character from its Big5 code: 0 for empty text, a
// single-byte character or a code outside the Big5 stroke-ordered blocks.
int GetStrokeCnt(const QString& text);

}  // namespace mat
