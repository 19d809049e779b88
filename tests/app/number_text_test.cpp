// Numbers as drivers and files write them, read the same under a comma-decimal locale.
#include "app/number_text.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/scoped_locale.h"

namespace mat {
namespace {

TEST(NumberText, ReadsTheCFormUnderACommaDecimalLocale) {
  // Under a comma-decimal locale a locale-aware parse would not take "3718.3000" as a point
  // decimal, so these cases show that readCNumber reads the C form.
  test::ScopedLocale de(test::kCommaDecimalLocale);
  ASSERT_TRUE(de.active()) << "the locale " << test::kCommaDecimalLocale
                           << " is missing: run scripts/setup";
  const double inf = std::numeric_limits<double>::infinity();
  // Overflow gives a signed infinity and underflow gives 0. Text with no number, including empty
  // text or two signs, gives 0. Reading stops at the first character that cannot continue a
  // number, so "3,5" reads as 3.
  const struct {
    const char* name;
    const char* text;
    double value;
  } cases[] = {
      {"a server's numeric", "3718.3000", 3718.3},
      {"negative fraction", "-0.125", -0.125},
      {"exponent", "1e+20", 1e20},
      {"leading blanks and plus", "  +12.5", 12.5},
      {"stops at trailing text", "7.5 kg", 7.5},
      {"a comma is no decimal point", "3,5", 3},
      {"infinity", "-Infinity", -inf},
      {"beyond a double", "1e400", inf},
      {"beyond a double, many digits", "-123456789e310", -inf},
      {"below a double", "1e-400", 0},
      {"below a double, leading zeros", "0.000000000000000000001e-320", 0},
      {"two signs", "+-1", 0},
      {"no number", "abc", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readCNumber(c.text), c.value);
  }
  EXPECT_TRUE(std::isnan(readCNumber("NaN")));
  // A driver that writes the locale's decimal point.
  EXPECT_EQ(readCNumber("-3718,25", ','), -3718.25);
  // With ',' named as the decimal character, a point is still read as one.
  EXPECT_EQ(readCNumber("3718.25", ','), 3718.25);
}

}  // namespace
}  // namespace mat
