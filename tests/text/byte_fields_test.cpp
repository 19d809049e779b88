/*
 * Tests the byte-oriented text helpers on cp950 text: slicing by 1-based byte position, trimming,
 * padding to a byte width, hex dumps, copying, appending and moving byte arrays, and stroke
 * counts. Tests that check the error boxes a failing call shows use the ByteFields fixture, which
 * installs a fresh RecordingUi. The others use plain TEST. Several cases use characters whose
 * trail byte is 0x5C, a backslash, so a split character must turn into blanks and never leave a
 * stray backslash.
 */
#include "text/byte_fields.h"

#include "platform/cp950.h"
#include "support/fixtures.h"

namespace mat {
namespace {

// Used only where ui.boxes is checked.
class ByteFields : public test::MatTest {};

// One fixed-width line: "A1", three characters whose trail byte is 0x5C, a full-width
// blank, a blank, "X", a zero byte, "Z".
QByteArray sampleLine() { return toCp950(u"A1許功蓋　 X"_qs) + QByteArray("\0Z", 2); }

// The cases below rest on these byte positions. at(3) is zero-based, so it is byte 4, the trail
// byte of 許.
TEST(ByteFieldsLine, SampleLineLayout) {
  // Positions: A=1 1=2 許=3-4 功=5-6 蓋=7-8 　=9-10 blank=11 X=12 NUL=13 Z=14.
  ASSERT_EQ(sampleLine().size(), 14);
  ASSERT_EQ(sampleLine().at(3), '\\');
}

// Start 4, count 4 covers bytes 4-7: the trail of 許, all of 功 and the lead of 蓋. The two halves
// become blanks. The full-width blank at 9-10 gives two blanks, so 9,4 yields "   X". MidBTrim
// keeps the inner zero byte that MidBStr turns into a blank.
TEST(ByteFieldsLine, MidBStrAndMidBTrim) {
  struct Case {
    const char* name;
    int start;
    int count;
    QString str;   // MidBStr
    QString trim;  // MidBTrim
  } cases[] = {
      {"ascii field", 1, 2, u"A1"_qs, u"A1"_qs},
      {"whole characters", 3, 6, u"許功蓋"_qs, u"許功蓋"_qs},
      {"split characters become blanks, never a backslash", 4, 4, u" 功 "_qs, u"功"_qs},
      {"full-width blank doubled", 9, 4, u"   X"_qs, u"X"_qs},
      {"zero byte a blank in MidBStr only", 12, 3, u"X Z"_qs, QString::fromUtf16(u"X\0Z", 3)},
      {"count past the end", 12, 50, u"X Z"_qs, QString::fromUtf16(u"X\0Z", 3)},
      {"start past the end", 20, 2, u""_qs, u""_qs},
      {"start 0", 0, 2, u""_qs, u""_qs},
      {"negative count", 1, -1, u""_qs, u""_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MidBStr(sampleLine(), c.start, c.count), c.str);
    EXPECT_EQ(MidBTrim(sampleLine(), c.start, c.count), c.trim);
  }
}

// Zero bytes at either end are trimmed away like blanks. Inside, the zero byte and the full-width
// blank come out as blanks.
TEST(ByteFieldsLine, AnsiTrim) {
  EXPECT_EQ(AnsiTrim(sampleLine()), u"A1許功蓋   X Z"_qs);
  EXPECT_EQ(AnsiTrim(QByteArray("\0 ab\0", 5)), u"ab"_qs);
  EXPECT_EQ(AnsiTrim(QByteArray()), u""_qs);
}

// Widths count bytes, two for each Chinese character. "中文字" at width 5 is cut to the four bytes of
// "中文", and the one byte left over becomes padding: a blank before, a blank after, or a "0".
TEST(ByteFieldsLine, Justifying) {
  struct Case {
    const char* name;
    QString value;
    int width;
    QString left, right, zero;  // PadLeftB, PadRightB, ZeroPadB
  } cases[] = {
      {"Chinese cut to two characters", u"中文字"_qs, 4, u"中文"_qs, u"中文"_qs, u"中文"_qs},
      {"Chinese padded by bytes", u"中文字"_qs, 10, u"    中文字"_qs, u"中文字    "_qs,
       u"0000中文字"_qs},
      {"half a character becomes padding", u"中文字"_qs, 5, u" 中文"_qs, u"中文 "_qs, u"0中文"_qs},
      {"ascii cut", u"ABCDEF"_qs, 3, u"ABC"_qs, u"ABC"_qs, u"ABC"_qs},
      {"number", u"12"_qs, 5, u"   12"_qs, u"12   "_qs, u"00012"_qs},
      {"empty value", u""_qs, 2, u"  "_qs, u"  "_qs, u"00"_qs},
      {"Big5 0x5C characters kept whole", u"許功"_qs, 3, u" 許"_qs, u"許 "_qs, u"0許"_qs},
      {"zero width", u"A"_qs, 0, u""_qs, u""_qs, u""_qs},
      {"negative width", u"A"_qs, -3, u""_qs, u""_qs, u""_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PadLeftB(c.value, c.width), c.left);
    EXPECT_EQ(PadRightB(c.value, c.width), c.right);
    EXPECT_EQ(ZeroPadB(c.value, c.width), c.zero);
  }
}

// Each UTF-16 unit is dumped low byte first. A line starts with "." and lines are joined by
// "\r\n", with none after the last. With 4 per line, "abc" fills one line and starts a second.
TEST_F(ByteFields, HexDumps) {
  struct Case {
    const char* name;
    QString text;
    int perLine;
    QString dump;
  } cases[] = {
      {"default ten per line", u"abc"_qs, 10, u".61 00 62 00 63 00 "_qs},
      {"four per line", u"abc"_qs, 4, u".61 00 62 00 \r\n.63 00 "_qs},
      {"exactly one line has no line end", u"ab"_qs, 4, u".61 00 62 00 "_qs},
      {"Chinese low byte first", u"許"_qs, 10, u".31 8A "_qs},
      {"empty", u""_qs, 10, u""_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexDump(c.text, c.perLine), c.dump);
  }
  EXPECT_EQ(HexDump(u"abc"_qs), u".61 00 62 00 63 00 "_qs);
  EXPECT_EQ(HexDumpA(QByteArray("\x01\xff\x0a", 3), 2), u".01 FF \r\n.0A "_qs);
  EXPECT_TRUE(ui.boxes.isEmpty());

  // A zero or negative count per line returns "" and shows one error box labelled with the
  // function's name.
  EXPECT_EQ(HexDump(u"abc"_qs, 0), u""_qs);
  EXPECT_EQ(HexDumpA(QByteArray("a"), -1), u""_qs);
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (HexDump)"_qs));
  EXPECT_TRUE(ui.boxes[1].text.contains(u"處理程序: (HexDumpA)"_qs));
}

// Boxes are cleared for each case, so a failing copy shows exactly one box and a successful one
// none. The source is written over the start of the target without changing its length. With no
// count, the whole source is used.
TEST_F(ByteFields, BArrayCopy) {
  struct Case {
    const char* name;
    QByteArray source, target;
    std::optional<int> count;
    bool ok;
    QByteArray after;
  } cases[] = {
      {"whole source over the start", "ab", "xyz", {}, true, "abz"},
      {"count", "abc", "xyz", 1, true, "ayz"},
      {"zero count", "abc", "xyz", 0, true, "xyz"},
      {"target too short, nothing copied", "abcd", "xy", {}, false, "xy"},
      {"count beyond the source", "ab", "xyz", 3, false, "xyz"},
      {"empty source", "", "xy", {}, true, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    QByteArray target = c.target;
    EXPECT_EQ(BArrayCopy(c.source, target, c.count), c.ok);
    EXPECT_EQ(target, c.after);
    EXPECT_EQ(ui.boxes.size(), c.ok ? 0 : 1);
  }
}

// Append never fails: a count past the source is clipped and a negative count appends nothing.
TEST_F(ByteFields, BArrayAppendAndMove) {
  struct AppendCase {
    const char* name;
    QByteArray source, target;
    std::optional<int> count;
    QByteArray after;
  } appends[] = {
      {"whole source", "ab", "x", {}, "xab"},
      {"count larger than the source onto empty", "ab", "", 5, "ab"},
      {"count", "abc", "x", 2, "xab"},
      {"negative count appends nothing", "abc", "x", -1, "x"},
  };
  for (const AppendCase& c : appends) {
    SCOPED_TRACE(c.name);
    QByteArray target = c.target;
    EXPECT_TRUE(BArrayAppend(c.source, target, c.count));
    EXPECT_EQ(target, c.after);
  }

  // The start is zero-based, and no start means 0. A start past the end fills the gap with zero
  // bytes, as in "x" at 2 giving "x\0ab". The text "1" is read as a number. 2.5 rounds to 2.
  struct MoveCase {
    const char* name;
    QByteArray source, target;
    QVariant start;
    bool ok;
    QByteArray after;
  } moves[] = {
      {"at the start", "ab", "xyz", {}, true, "abz"},
      {"inside", "ab", "wxyz", 1, true, "wabz"},
      {"enlarges the target", "ab", "x", 2, true, QByteArray("x\0ab", 4)},
      {"onto empty target", "ab", "", QVariant(u"1"_qs), true, QByteArray("\0ab", 3)},
      {"start rounds half to even", "a", "xyz", 2.5, true, "xya"},
      {"empty source", "", "xy", 0, false, "xy"},
      {"start no number", "ab", "xy", QVariant(u"a"_qs), false, "xy"},
  };
  for (const MoveCase& c : moves) {
    SCOPED_TRACE(c.name);
    QByteArray target = c.target;
    EXPECT_EQ(BArrayMove(c.source, target, c.start), c.ok);
    EXPECT_EQ(target, c.after);
  }
  // The two failing move cases leave a single box between them.
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (BArrayMove)"_qs));
  QByteArray target;
  // A negative start or "nan" throws RunError instead of returning false.
  EXPECT_THROW(BArrayMove("ab", target, -1), RunError);
  EXPECT_THROW(BArrayMove("ab", target, u"nan"_qs), RunError);
}

// Only the first character is counted. ASCII first, empty text or a symbol below the character
// blocks give 0. The cases sit on the block edges: first and last of the frequent block, the less
// frequent block, a lone code outside both, and the highest count.
TEST(ByteFieldsStrokes, GetStrokeCnt) {
  struct Case {
    const char* name;
    QString text;
    int strokes;
  } cases[] = {
      {"first frequent character", u"一"_qs, 1},
      {"first character only", u"乙一"_qs, 1},
      {"three strokes", u"三"_qs, 3},
      {"four, first of its block", u"丑"_qs, 4},
      {"trail byte 0x5C", u"許"_qs, 11},
      {"last frequent character", u"籲"_qs, 32},
      {"less frequent block", u"乂"_qs, 2},
      {"single code outside the blocks", u"兙"_qs, 9},
      {"largest", u"龘"_qs, 48},
      {"ascii", u"A中"_qs, 0},
      {"empty", u""_qs, 0},
      {"symbol below the blocks", u"，"_qs, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetStrokeCnt(c.text), c.strokes);
  }
}

}  // namespace
}  // namespace mat
