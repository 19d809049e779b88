/*
 * Tests CAMT, which writes an amount in Chinese capital numerals ending in 元整, and IdCkNum, which
 * checks typed number text against a format's places and formats it. It also tests the pattern
 * formatters formatNumber and formatDecimalText. Each test walks a table under SCOPED_TRACE. Tests
 * using the fixture also check `ui.boxes`, so only the overflow cases may show a box.
 */
#include "text/numerals.h"

#include "support/fixtures.h"

namespace mat {
namespace {

class Numerals : public test::MatTest {};

// In normal mode zero digits are not written. A run of zeros inside the number gives a single 零,
// e.g. 1005 gives 壹仟, then 零 for the zero hundreds and tens, then 伍. A 萬 group is named only when
// it holds a digit. The fraction is cut off rather than rounded. Text is read only up to its first
// non-numeric character, so "1,234" counts as 1.
TEST_F(Numerals, CAMT) {
  struct Case {
    const char* name;
    QVariant amount;
    QString normal;
  } cases[] = {
      {"zero has no 零", 0, u"元整"_qs},
      {"one digit", 5, u"伍元整"_qs},
      {"ten", 10, u"壹拾元整"_qs},
      {"110", 110, u"壹佰壹拾元整"_qs},
      {"zeros inside give one 零", 1005, u"壹仟零伍元整"_qs},
      {"1010", 1010, u"壹仟零壹拾元整"_qs},
      {"trailing zeros not written", 1500, u"壹仟伍佰元整"_qs},
      {"5050", 5050, u"伍仟零伍拾元整"_qs},
      {"10500", 10500, u"壹萬零伍佰元整"_qs},
      {"100005", 100005, u"壹拾萬零伍元整"_qs},
      {"105000", 105000, u"壹拾萬零伍仟元整"_qs},
      {"1050000", 1050000, u"壹佰零伍萬元整"_qs},
      {"5500000", 5500000, u"伍佰伍拾萬元整"_qs},
      {"萬 kept after zeros", 20000000, u"貳仟萬元整"_qs},
      {"nine digits", 123456789, u"壹億貳仟參佰肆拾伍萬陸仟柒佰捌拾玖元整"_qs},
      {"ten digits", 1234567890LL, u"壹拾貳億參仟肆佰伍拾陸萬柒仟捌佰玖拾元整"_qs},
      {"all-zero 萬 group after 億 dropped", 100000000, u"壹億元整"_qs},
      {"zero 萬 group then digits", 100005000, u"壹億零伍仟元整"_qs},
      {"億 and 萬 both kept", 100010000, u"壹億零壹萬元整"_qs},
      {"twelve digits", 999999999999LL, u"玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖元整"_qs},
      {"fraction dropped", 12.99, u"壹拾貳元整"_qs},
      {"text read to its grouping comma", u"1,234"_qs, u"壹元整"_qs},
      {"text amount", u"1005"_qs, u"壹仟零伍元整"_qs},
      {"Null reads as zero", QVariant(), u"元整"_qs},
      {"negative amount", -12.99, u"負壹拾貳元整"_qs},
      {"negative fraction only", -0.5, u"元整"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CAMT(c.amount), c.normal);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// The second argument 1 writes every position with its unit, so zeros appear as 零佰 and 零拾. Zero
// itself becomes 零元整.
TEST_F(Numerals, CAMTAllPositions) {
  struct Case {
    const char* name;
    QVariant amount;
    QString all;
  } cases[] = {
      {"zeros written with their units", 1005, u"壹仟零佰零拾伍元整"_qs},
      {"zero", 0, u"零元整"_qs},
      {"萬 group of zeros written too", 100000000, u"壹億零仟零佰零拾零萬零仟零佰零拾零元整"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CAMT(c.amount, 1), c.all);
  }
}

// Twelve nines is the largest amount the normal table accepts; 1e12 already has thirteen digits.
// Each oversized amount, negative or given as text, gives "" and exactly one box naming
// bmLUMO_CAMT.
TEST_F(Numerals, CAMTOverflowIsReported) {
  for (const QVariant& amount : {QVariant(1e12), QVariant(-1e15), QVariant(u"1E+300"_qs)}) {
    SCOPED_TRACE(amount.toString().toStdString());
    // Cleared each time so the size check counts only the box from this amount.
    ui.boxes.clear();
    EXPECT_EQ(CAMT(amount), u""_qs);
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.contains(u"處理程序: (bmLUMO_CAMT)"_qs));
  }
}

// IdCkNum returns 0 when the text fits, otherwise 1. The integer places are the count of # and 0
// before the point, so "#,##0.00" allows 4 integer places and 2 decimals. A sign takes an integer
// place, so "-123" needs 4 places against 3 in "##0" and fails. Empty text, or a sign alone,
// counts as zero.
TEST_F(Numerals, IdCkNum) {
  struct Case {
    const char* name;
    QString text;
    QString format;
    int result;
    QString out;
  } cases[] = {
      {"fits and is formatted", u"1234.5"_qs, u"#,##0.00"_qs, 0, u"1,234.50"_qs},
      {"blanks trimmed", u" 12 "_qs, u"#,##0.00"_qs, 0, u"12.00"_qs},
      {"too many integer places", u"12345"_qs, u"#,##0.00"_qs, 1, u""_qs},
      {"too many decimal places", u"1.234"_qs, u"#,##0.00"_qs, 1, u""_qs},
      {"letter", u"12a"_qs, u"#,##0.00"_qs, 1, u""_qs},
      {"sign not first", u"1-2"_qs, u"#,##0.00"_qs, 1, u""_qs},
      {"empty text is zero", u""_qs, u"#,##0.00"_qs, 0, u"0.00"_qs},
      {"sign alone is zero", u"-"_qs, u"#,##0.00"_qs, 0, u"0.00"_qs},
      {"sign takes an integer place", u"-123"_qs, u"##0"_qs, 1, u""_qs},
      {"plus sign", u"+5"_qs, u"##0"_qs, 0, u"5"_qs},
      {"negative formatted", u"-12.5"_qs, u"#,##0.00"_qs, 0, u"-12.50"_qs},
      {"point without integer digits", u".5"_qs, u"0.00"_qs, 0, u"0.50"_qs},
      {"two points are no number", u"1.2.3"_qs, u"#,##0.000"_qs, 1, u""_qs},
      {"empty format", u"1"_qs, u""_qs, 1, u""_qs},
      {"format without places", u"1"_qs, u"."_qs, 1, u""_qs},
      {"integer format refuses decimals", u"1.5"_qs, u"#,##0"_qs, 1, u""_qs},
      {"full-width digit refused", u"１"_qs, u"##0"_qs, 1, u""_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pre-set so the check proves IdCkNum overwrites `out` on both outcomes, with "" on failure.
    QString out = u"stale"_qs;
    EXPECT_EQ(IdCkNum(c.text, c.format, out), c.result);
    EXPECT_EQ(out, c.out);
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Rounding is half away from zero, applied to the decimal value as written, so 2.675 gives 2.68.
// Sections split by ';' are positive, negative and zero. A value that rounds to zero is shown
// without a sign.
TEST(NumberFormat, Patterns) {
  struct Case {
    const char* name;
    double value;
    QString pattern;
    QString text;
  } cases[] = {
      {"grouping and decimals", 1234567.891, u"#,##0.00"_qs, u"1,234,567.89"_qs},
      {"rounds half away from zero", 2.675, u"0.00"_qs, u"2.68"_qs},
      {"negative rounds away too", -0.125, u"0.00"_qs, u"-0.13"_qs},
      {"carry into a new digit", 999.996, u"#,##0.00"_qs, u"1,000.00"_qs},
      {"required zeros", 5, u"000"_qs, u"005"_qs},
      {"optional decimals dropped", 1.5, u"0.0#"_qs, u"1.5"_qs},
      {"no integer zero", 0.25, u"#.##"_qs, u".25"_qs},
      {"negative section", -1234.5, u"#,##0.00;(#,##0.00)"_qs, u"(1,234.50)"_qs},
      {"zero section", 0, u"0.00;-0.00;\"無\""_qs, u"無"_qs},
      {"percent", 0.125, u"0.0%"_qs, u"12.5%"_qs},
      {"literal prefix and suffix", 12, u"$#,##0\" 元\""_qs, u"$12 元"_qs},
      {"negative zero has no sign", -0.001, u"0.00"_qs, u"0.00"_qs},
      {"empty pattern", 12.5, u""_qs, u"12.5"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatNumber(c.value, c.pattern), c.text);
  }
  // Works on the decimal text itself, past double precision: the trailing .5 rounds 20 digits up
  // to ...891. Text that is no number comes back unchanged.
  EXPECT_EQ(formatDecimalText(u"12345678901234567890.5"_qs, u"#,##0"_qs),
            u"12,345,678,901,234,567,891"_qs);
  EXPECT_EQ(formatDecimalText(u"abc"_qs, u"0"_qs), u"abc"_qs);
}

}  // namespace
}  // namespace mat
