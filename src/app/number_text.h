#pragma once
// Numbers as drivers, servers and files write them: "." before the fraction whatever the
// user's locale (Qt hands the locale to the C library at start, so strtod and printf
// would read and write "3,5" under a comma-decimal locale).
#include <string_view>

namespace mat {

// The number a driver's text holds ("-12.5", "1e+20", "Infinity", "NaN"), read in the C
// form under every locale. Leading blanks and a "+" are skipped as strtod skips them;
// beyond the range of a double it gives +-infinity (too large) or +-0 (too small); text
// that does not start with a number gives 0. decimalPoint, when not '.', is read as the
// decimal point too: some ODBC drivers write numeric text with the C library's current
// decimal point (std::localeconv()), and no driver writes a thousands separator.
double readCNumber(std::string_view text, char decimalPoint = '.');

}  // namespace mat
