/*
 * Reads a number written in C form whatever the locale. readCNumber turns a given alternative
 * decimal point into '.', skips leading whitespace and one sign, and parses the rest with
 * std::from_chars, which ignores the locale. When from_chars reports the value out of range,
 * decimalExponent scans the matched text to tell overflow (infinity) from underflow (zero).
 */
#include "app/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace mat {

namespace {

// The power of ten of the leading digit of a decimal number text ("123.4" 2, "0.05" -2,
// "1e400" 400), for a number from_chars found beyond a double's range.
long long decimalExponent(std::string_view digits) {
  long long beforePoint = 0, zerosAfterPoint = 0;
  bool point = false, nonZero = false;
  size_t i = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!nonZero && c == '0') {
        if (point) ++zerosAfterPoint;
        continue;
      }
      nonZero = true;
      if (!point) ++beforePoint;
    } else {
      break;
    }
  }
  long long exponent = 0;
  if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
    size_t j = i + 1;
    const bool negative = j < digits.size() && digits[j] == '-';
    if (j < digits.size() && (digits[j] == '-' || digits[j] == '+')) ++j;
    for (; j < digits.size() && digits[j] >= '0' && digits[j] <= '9'; ++j)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (digits[j] - '0');
    if (negative) exponent = -exponent;
  }
  // Example: "0.05" skips the zero before the point, counts one zero after it and gives -1-1 = -2.
  // "1e400" gives 0 + 400.
  return (beforePoint > 0 ? beforePoint - 1 : -zerosAfterPoint - 1) + exponent;
}

}  // namespace

double readCNumber(std::string_view text, char decimalPoint) {
  if (decimalPoint != '.' && text.find(decimalPoint) != std::string_view::npos) {
    std::string c(text);
    std::replace(c.begin(), c.end(), decimalPoint, '.');
    // The copy now has '.' as its point, and the call uses the default '.', so it does not recurse
    // again.
    return readCNumber(c);
  }
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);
  // from_chars takes no '+' and would accept a second '-'. A doubled sign such as "+-5" therefore
  // gives 0 here.
  if (rest.empty() || rest.front() == '-' || rest.front() == '+') return 0;
  double value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // An out-of-range result leaves value untouched, so the sign of the power of ten decides.
  // "1e-400" gives -400, then 0. The sign is applied afterwards.
  if (ec == std::errc::result_out_of_range)
    value = decimalExponent(rest.substr(0, size_t(end - rest.data()))) > 0
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  else if (ec != std::errc())
    return 0;
  return negative ? -value : value;
}

}  // namespace mat
