#include "report/cell_number.h"

namespace mat {

namespace {

constexpr int kMaxSignificantDigits = 15;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<double> xlsxNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  const qsizetype n = t.size();
  QString digits;
  if (i < n && (t.at(i) == u'-' || t.at(i) == u'+')) digits += t.at(i++);
  const qsizetype intStart = digits.size();
  int group = 0;
  bool commas = false;
  // group counts the digits since the last comma, so "1,234" passes while ",123", "1234,567" and
  // "12,34" fail.
  for (; i < n && (isDigit(t.at(i)) || t.at(i) == u','); ++i) {
    if (t.at(i) == u',') {
      // The first group holds 1 to 3 digits, every later one exactly 3.
      if (group == 0 || group > 3 || (commas && group != 3)) return std::nullopt;
      commas = true;
      group = 0;
    } else {
      digits += t.at(i);
      ++group;
    }
  }
  const qsizetype intDigits = digits.size() - intStart;
  if (intDigits == 0 || (commas && group != 3)) return std::nullopt;
  if (intDigits > 1 && digits.at(intStart) == u'0') return std::nullopt;  // a code such as "007"
  // Zeros before the first nonzero digit are not significant, but later ones are: "0.05" counts 1
  // and "1,234.50" counts 6.
  int significant = digits.at(intStart) == u'0' ? 0 : int(intDigits);
  if (i < n && t.at(i) == u'.') {
    digits += t.at(i++);
    const qsizetype fracStart = i;
    for (; i < n && isDigit(t.at(i)); ++i) {
      digits += t.at(i);
      if (significant > 0 || t.at(i) != u'0') ++significant;
    }
    if (i == fracStart) return std::nullopt;
  }
  if (i != n || significant > kMaxSignificantDigits) return std::nullopt;
  bool ok = false;
  const double v = digits.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace mat
