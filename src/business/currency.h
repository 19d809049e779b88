#pragma once
// Money amounts of the payroll routines: fixed point with four decimals, held as a 64-bit
// count of ten-thousandths. Amounts never pass through a binary floating-point value on
// their own; only a quotient is formed in floating point (as the suite's arithmetic
// does) and brought back into an amount at once.
#include <QString>

#include <cstdint>

namespace mat {

class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency fromUnits(std::int64_t tenThousandths) {
    Currency c;
    c.units_ = tenThousandths;
    return c;
  }
  // The number brought to four decimals, an exact half going to the even neighbour.
  // Throws RunError errOverflow when it lies outside the range of an amount (about
  // ±922 337 203 685 477), errTypeMismatch for NaN.
  static Currency fromNumber(long double value);
  // The leading number of the text (app/values.h leadingNumber) as an amount; 0 for
  // empty text.
  static Currency fromText(const QString& text);

  constexpr std::int64_t units() const { return units_; }
  long double toNumber() const { return static_cast<long double>(units_) / kScale; }
  constexpr bool isZero() const { return units_ == 0; }

  // The shortest decimal text: "161.29", "30000", "-0.5".
  QString toString() const;

  // Sums and products in amount arithmetic; a result out of range throws errOverflow.
  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  // The amount times a plain number, brought back to four decimals (half to even).
  Currency times(long double factor) const;

  friend constexpr bool operator==(Currency a, Currency b) { return a.units_ == b.units_; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.units_ <=> b.units_; }

 private:
  std::int64_t units_ = 0;
};

// R(amount × multiplier ÷ divisor): two decimals, halves upward. The hundredfold quotient
// is formed as an amount (four decimals) first and then floor(hundredfold + 0.5) ÷ 100
// taken, so a quotient that only floating point puts a hair below a half still rounds up.
// A divisor of 0 throws RunError errDivisionByZero.
Currency roundCents(Currency amount, long double multiplier, long double divisor);

}  // namespace mat
