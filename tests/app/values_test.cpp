/*
 * Tests three value helpers. leadingNumber reads the number at the start of text, valueText turns
 * a variant into display text, and floatText writes a double to 7 or 15 significant digits. The
 * tables pin down blanks inside numbers, &H and &O prefixes, Null and invalid dates, exponent
 * forms and times shown only when present. floatText is compared with Qt's general format over
 * fixed values and a sweep of price-like numbers.
 */
#include "app/values.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace mat {
namespace {

TEST(Values, LeadingNumber) {
  // Blanks and tabs between digits are skipped, and D works as an exponent letter like E. &H and
  // &O read hexadecimal and octal. Reading stops at the first character that cannot continue the
  // number, giving 0 when none was read.
  const struct {
    const char* name;
    QString text;
    double value;
  } cases[] = {
      {"digits then text", u"123abc"_qs, 123},
      {"blanks inside are skipped", u" 1 2\t3 "_qs, 123},
      {"sign, fraction and exponent", u"-1.5e2x"_qs, -150},
      {"D exponent", u"1d2"_qs, 100},
      {"fraction without integer part", u".5"_qs, 0.5},
      {"stops at a second decimal point", u"1.2.3"_qs, 1.2},
      {"stops at a thousands comma", u"1,000"_qs, 1},
      {"exponent without digits is not read", u"7e"_qs, 7},
      {"plus sign", u"+7"_qs, 7},
      {"hexadecimal", u"&H1F"_qs, 31},
      {"octal", u"&o17"_qs, 15},
      {"no number", u"abc"_qs, 0},
      {"two signs", u"+-1"_qs, 0},
      {"empty", u""_qs, 0},
      {"full-width digits are no digits", u"１２"_qs, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value);
  }
}

TEST(Values, ValueText) {
  // Doubles show 15 significant digits, so 0.1 + 0.2 reads 0.3, and floats show 7. Exponents use a
  // capital E with at least two digits. Dates use slashes and four-digit years, and a time is
  // added whenever it is not exactly midnight, even when only milliseconds make it so.
  const struct {
    const char* name;
    QVariant value;
    QString text;
  } cases[] = {
      {"missing", QVariant(), u""_qs},
      {"Null", QVariant::fromValue(nullptr), u""_qs},
      {"text as it is", u" 物料 "_qs, u" 物料 "_qs},
      {"integer", QVariant(42), u"42"_qs},
      {"whole double without point", QVariant(3.0), u"3"_qs},
      {"negative zero", QVariant(-0.0), u"0"_qs},
      {"double to 15 digits", QVariant(0.1 + 0.2), u"0.3"_qs},
      {"large double with exponent", QVariant(1e20), u"1E+20"_qs},
      {"small double with exponent", QVariant(1e-5), u"1E-05"_qs},
      {"single to 7 digits", QVariant(0.1f), u"0.1"_qs},
      {"boolean", QVariant(true), u"True"_qs},
      {"date at midnight", QVariant(QDate(2024, 5, 17)), u"2024/05/17"_qs},
      {"date with time", QVariant(QDateTime(QDate(2024, 5, 7), QTime(9, 3, 0))),
       u"2024/05/07 09:03:00"_qs},
      {"year below 1000 zero-padded", QVariant(QDate(987, 1, 2)), u"0987/01/02"_qs},
      {"last second of a day", QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))),
       u"1999/12/31 23:59:59"_qs},
      {"milliseconds alone make a time, not shown",
       QVariant(QDateTime(QDate(2024, 5, 17), QTime(0, 0, 0, 500))), u"2024/05/17 00:00:00"_qs},
      {"invalid date held in a variant", QVariant(QDate()), u""_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valueText(c.value), c.text);
  }
}

// floatText writes its own digits; they must be those of Qt's 'g' form for every kind of
// double: fractions, exponents both ways, 7-digit singles, negative values, special values.
TEST(Values, FloatTextWritesQtsGeneralForm) {
  std::vector<double> values = {0.1,
                                0.25,
                                123.45,
                                -123.45,
                                1.0 / 3,
                                2.0 / 3,
                                1e-4,
                                1e-5,
                                1.5e-7,
                                1e15,
                                1.5e15,
                                1e16,
                                1e20,
                                1e100,
                                -1e-300,
                                5e-324,
                                1.7976931348623157e308,
                                99999.99995,
                                0.000123456789012345,
                                123456789012.345,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // Prices and quantities as stored: two to four decimals over many magnitudes.
  for (int i = 1; i < 20000; i += 7)
    for (double scale : {0.01, 0.0001, 1.37, 1234.5678})
      values.push_back(i * scale * (i % 2 ? 1 : -1));
  for (int digits : {7, 15})
    for (double d : values) {
      // A whole number below 10 to the power of digits is expected as a plain integer. Anything
      // else is expected in the 'g' form: 1e15 at 15 digits is not below 1e15, so it is expected
      // as 1E+15.
      const bool whole = d == std::floor(d) && std::fabs(d) < std::pow(10.0, digits);
      const QString qt = whole ? QString::number(static_cast<qint64>(d))
                               : QString::number(d, 'g', digits).toUpper();
      EXPECT_EQ(floatText(d, digits), qt) << d << " to " << digits << " digits";
    }
}

}  // namespace
}  // namespace mat
