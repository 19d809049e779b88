/*
 * Fixed-point currency arithmetic held as a signed 64-bit count of ten-thousandths. Every
 * constructor and operator funnels through unitsOf or checked, which throw RunError Overflow when
 * a result leaves the int64 range. Sums and differences are formed in __int128, so the overflow is
 * seen before narrowing. fromText rounds from the decimal digits rather than the binary value.
 * roundCents rounds half upward to whole cents.
 */
#include "business/currency.h"

#include <cmath>
#include <limits>

#include "app/run_error.h"
#include "app/values.h"

namespace mat {

namespace {

constexpr long double kMaxUnits = 9223372036854775807.0L;

[[noreturn]] void overflow() { throw RunError(errOverflow, QStringLiteral("Overflow")); }

std::int64_t checked(__int128 units) {
  if (units > std::numeric_limits<std::int64_t>::max() ||
      units < std::numeric_limits<std::int64_t>::min())
    overflow();
  return static_cast<std::int64_t>(units);
}

// A count of ten-thousandths, rounded half to even.
std::int64_t unitsOf(long double scaled) {
  if (std::isnan(scaled)) throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
  // The negated test also sends infinity to overflow. NaN is caught on the line before.
  if (!(std::fabs(scaled) < kMaxUnits)) overflow();
  return static_cast<std::int64_t>(std::nearbyintl(scaled));  // the default mode: to even
}

}  // namespace

Currency Currency::fromNumber(long double value) { return fromUnits(unitsOf(value * kScale)); }

Currency Currency::fromText(const QString& text) {
  // The number's decimal digits (15 significant ones, as the text gave them) decide the
  // amount, not their binary approximation: "0.00005" is an exact half.
  const double v = leadingNumber(text);
  // Example: "0.00005" becomes "5.00000000000000e-05". The mantissa is 500000000000000 and the
  // shift is -5-10 = -15. q is 0 and 2r equals div with q even, so the amount is 0.
  const QByteArray digits = QByteArray::number(v, 'e', 14);  // d.dddddddddddddde±x
  const bool negative = digits.startsWith('-');
  const qsizetype e = digits.indexOf('e');
  QByteArray mantissa = digits.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
  mantissa.remove(1, 1);  // 15 digits, the point after the first
  // value = mantissa × 10^(exponent - 14); in ten-thousandths: × 10^(exponent - 10).
  const int shift = digits.mid(e + 1).toInt() - 10;
  // A shift above 4 means a value of at least 10^15, whose ten-thousandths (10^19 or more) exceed
  // int64.
  if (shift > 4) overflow();
  __int128 m = mantissa.toLongLong();
  if (shift >= 0) {
    for (int i = 0; i < shift; ++i) m *= 10;
  } else if (shift < -15) {
    m = 0;
  } else {
    __int128 div = 1;
    for (int i = 0; i < -shift; ++i) div *= 10;
    const __int128 q = m / div;
    const __int128 r = m % div;
    m = q + ((2 * r > div || (2 * r == div && (q & 1))) ? 1 : 0);  // half to even
  }
  return fromUnits(checked(negative ? -m : m));
}

QString Currency::toString() const {
  const bool negative = units_ < 0;
  // Negating through unsigned keeps the smallest int64 representable.
  const unsigned long long abs = negative ? 0ULL - static_cast<unsigned long long>(units_)
                                          : static_cast<unsigned long long>(units_);
  QString text = QString::number(abs / kScale);
  unsigned long long frac = abs % kScale;
  if (frac) {
    // 12500 units gives frac 2500, padded to "2500" and trimmed to "25", which makes "1.25".
    QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    while (digits.endsWith(u'0')) digits.chop(1);
    text += u'.' + digits;
  }
  return negative ? u'-' + text : text;
}

Currency Currency::operator+(Currency other) const {
  return fromUnits(checked(static_cast<__int128>(units_) + other.units_));
}

Currency Currency::operator-(Currency other) const {
  return fromUnits(checked(static_cast<__int128>(units_) - other.units_));
}

Currency Currency::times(long double factor) const {
  return fromUnits(unitsOf(static_cast<long double>(units_) * factor));
}

Currency roundCents(Currency amount, long double multiplier, long double divisor) {
  if (divisor == 0) throw RunError(errDivisionByZero, QStringLiteral("Division by zero"));
  // The hundredfold amount, in ten-thousandths.
  const long double hundredfold =
      static_cast<long double>(amount.units()) * 100 * multiplier / divisor;
  // The hundredfold amount is first rounded half to even into units, then floored after adding a
  // half.
  const std::int64_t h = unitsOf(hundredfold);
  // floor(h / 10000 + 0.5), in whole cents.
  const __int128 shifted = static_cast<__int128>(h) + Currency::kScale / 2;
  __int128 cents = shifted / Currency::kScale;
  // Division truncates toward zero, so a negative remainder steps down. h = -15001 gives shifted
  // -10001, so cents is -2.
  if (shifted % Currency::kScale != 0 && shifted < 0) --cents;
  // Cents are turned back into ten-thousandths, 100 units each.
  return Currency::fromUnits(checked(cents * 100));
}

}  // namespace mat
