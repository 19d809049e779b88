/*
 * Orders text by numeric value as the SQLite collation DECIMAL. Plain decimals are compared
 * exactly, digit string against digit string. Other number forms are compared as doubles, and text
 * that is no number sorts after all numbers in byte order. registerDecimalCollation installs
 * collate on a connection, and decimalTextColumnType names the collation for column declarations.
 */
#include "db/sqlite/decimal_text.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "db/sqlite/sqlite_errors.h"

namespace mat::detail {

namespace {

// A plain decimal: sign, integer digits without leading zeros, fraction digits without
// trailing zeros (zero has neither, and no sign).
struct PlainDecimal {
  bool negative = false;
  // Both fields are views into the compared text and are valid only while that text is.
  std::string_view whole, fraction;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts an optional sign, digits, and an optional "." with digits, with at least one digit in
// all and nothing after. Example: "-007.50" gives negative, whole "7", fraction "5". "-0.0"
// becomes zero without a sign. "1e3" is rejected here.
std::optional<PlainDecimal> plainDecimal(std::string_view t) {
  PlainDecimal d;
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) d.negative = t[i++] == '-';
  const size_t wholeStart = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  size_t wholeEnd = i, fracStart = i, fracEnd = i;
  if (i < t.size() && t[i] == '.') {
    fracStart = ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
    fracEnd = i;
  }
  // A lone "+" or "." is rejected, since it has no digit.
  if (i != t.size() || (wholeEnd == wholeStart && fracEnd == fracStart)) return std::nullopt;
  size_t w = wholeStart;
  while (w < wholeEnd && t[w] == '0') ++w;
  while (fracEnd > fracStart && t[fracEnd - 1] == '0') --fracEnd;
  d.whole = t.substr(w, wholeEnd - w);
  d.fraction = t.substr(fracStart, fracEnd - fracStart);
  if (d.whole.empty() && d.fraction.empty()) d.negative = false;
  return d;
}

std::optional<double> cNumber(std::string_view t) {
  // The leading "+" is removed because from_chars does not accept one.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // A number too large or too small for a double still counts as a number.
  if (t.empty() || end != t.data() + t.size() ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return std::nullopt;
  if (std::isnan(v)) return std::nullopt;  // equal to nothing: no place in an order
  return v;
}

int sign(int v) { return (v > 0) - (v < 0); }

// Without leading zeros, a longer whole part is the larger one. Fractions without trailing zeros
// compare correctly as strings. Example: "4" < "45" < "5", the same order as 0.4 < 0.45 < 0.5.
int compareMagnitude(const PlainDecimal& a, const PlainDecimal& b) {
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (const int c = a.whole.compare(b.whole)) return sign(c);
  return sign(a.fraction.compare(b.fraction));
}

// SQLite passes byte counts, and the text is not zero-terminated.
int collate(void*, int aBytes, const void* a, int bBytes, const void* b) {
  return compareDecimalText(std::string_view(static_cast<const char*>(a), size_t(aBytes)),
                            std::string_view(static_cast<const char*>(b), size_t(bBytes)));
}

}  // namespace

QString decimalTextColumnType() { return QStringLiteral("DECIMAL_TEXT COLLATE DECIMAL"); }

bool isNumberText(std::string_view text) { return plainDecimal(text) || cNumber(text); }

// The order of tests is: both plain (exact), then both C numbers (as doubles), then number before
// non-number, then bytes. Example: "10" against "9" is plain against plain, and the whole lengths
// 2 > 1 give 1. "1e3" against "999" falls to doubles, and 1000 > 999.
int compareDecimalText(std::string_view a, std::string_view b) {
  const auto pa = plainDecimal(a), pb = plainDecimal(b);
  if (pa && pb) {
    if (pa->negative != pb->negative) return pa->negative ? -1 : 1;
    const int m = compareMagnitude(*pa, *pb);
    return pa->negative ? -m : m;
  }
  const auto da = cNumber(a), db = cNumber(b);
  if (da && db) return (*da > *db) - (*da < *db);
  if (da || db) return da ? -1 : 1;
  return sign(a.compare(b));
}

void registerDecimalCollation(sqlite3* db) {
  // The collation name must match the COLLATE DECIMAL written by decimalTextColumnType.
  const int rc = sqlite3_create_collation(db, "DECIMAL", SQLITE_UTF8, nullptr, collate);
  if (rc != SQLITE_OK) throwSqliteError(db, rc, {});
}

}  // namespace mat::detail
