/*
 * Writes amounts in Chinese capital numerals, formats decimal numbers with pattern strings and
 * checks typed numbers against a format. CAMT walks the integer digits from the right and puts
 * digit and place unit in front of the result. Number formatting works on digit texts, not
 * doubles. parseDecimal splits the sign and digit runs, parseSection reads one ';'-separated
 * section of the pattern, and formatWith picks the section, scales for '%', rounds and builds the
 * text. formatNumber and IdCkNum both pass through formatDecimalText.
 */
#include "text/numerals.h"

#include <QLocale>

#include <cmath>

#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "text/sql_text.h"

namespace mat {

// ---------------------------------------------------------------- capital numerals

namespace {

// Indexed by digit value 0..9.
const char16_t kCapitalDigits[] = u"零壹貳參肆伍陸柒捌玖";
// Unit of each position counted from the right, position 1 first.
const char16_t* const kUnits[] = {u"",   u"拾", u"佰", u"仟", u"萬", u"拾",
                                  u"佰", u"仟", u"億", u"拾", u"佰", u"仟"};
// Twelve positions reach 仟億; CAMT refuses amounts of 1e12 and more, so the unit table never runs
// out.
constexpr int kMaxDigits = 12;

}  // namespace

QString CAMT(const QVariant& amount, qint16 allPositions) {
  return guarded(QStringLiteral("bmLUMO_CAMT"), &ShowRunError, QString(), [&](QString& r) {
    double v = leadingNumber(valueText(amount));
    const bool negative = v < 0;
    // For example, -12.7 becomes 12 with negative set, while -0.5 becomes 0 and loses its sign
    // later. A NaN stays non-finite and is caught as overflow.
    v = std::floor(std::fabs(v));  // the fraction is dropped for either sign
    if (!std::isfinite(v) || v >= 1e12) throw RunError(errOverflow, QStringLiteral("Overflow"));
    const QString s = QString::number(static_cast<qint64>(v));
    const qsizetype n = s.size();
    auto digitAt = [&](qsizetype pos) { return s.at(n - pos); };  // pos counted from the right
    r = QStringLiteral("元整");
    // Example, 1005: position 1 is '5' after a zero, giving "零伍"; positions 2 and 3 are zeros and
    // add nothing; position 4 gives "壹仟". The result is "壹仟零伍元整".
    for (qsizetype i = 1; i <= n && i <= kMaxDigits; ++i) {
      const QChar d = digitAt(i);
      const QString unit = QString::fromUtf16(kUnits[i - 1]);
      const QString piece = QString(QChar(kCapitalDigits[d.unicode() - u'0'])) + unit;
      // With allPositions set, every digit keeps its unit, zeros included: 1005 gives "壹仟零佰零拾伍元整"
      // and 0 gives "零元整".
      if (allPositions != 0) {
        r.prepend(piece);
      } else if (d != u'0') {
        // A nonzero digit after a run of zeros gets one "零" in front, so a run of zeros is spoken
        // once.
        r.prepend(i == n || digitAt(i + 1) != u'0' ? piece : u"零"_qs + piece);
      } else if (i == 9) {
        // Position 9 can be zero only when higher digits exist, so 億 is still written: 1000000000
        // gives "壹拾億元整".
        r.prepend(unit);
      } else if (i == 5) {
        // 萬 stays unless its whole group is zero below a 億 digit (100000000 is 壹億元整).
        const bool groupZero = n >= 9 && s.mid(n - 8, 4) == u"0000"_qs;
        if (!groupZero) r.prepend(unit);
      }
    }
    // A zero amount gets no 負, even from a negative input.
    if (negative && v > 0) r.prepend(u"負"_qs);
  });
}

// ---------------------------------------------------------------- number formats

namespace {

// A decimal number as digit texts.
struct Decimal {
  bool negative = false;
  QString intDigits;   // without leading zeros; empty for 0
  QString fracDigits;  // as given

  bool isZero() const {
    for (QChar c : intDigits + fracDigits)
      if (c != u'0') return false;
    return true;
  }
};

// Takes an optional sign, digits and at most one '.'. Blanks, exponents, commas or a second point
// give nullopt. For example, "-007.50" gives negative, int "7" and frac "50".
std::optional<Decimal> parseDecimal(const QString& text) {
  Decimal d;
  qsizetype i = 0;
  if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
    d.negative = text.at(i) == u'-';
    ++i;
  }
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'.' && !point) {
      point = true;
    } else if (c >= u'0' && c <= u'9') {
      (point ? d.fracDigits : d.intDigits).append(c);
    } else {
      return std::nullopt;
    }
  }
  if (d.intDigits.isEmpty() && d.fracDigits.isEmpty()) return std::nullopt;
  while (d.intDigits.startsWith(u'0')) d.intDigits.remove(0, 1);
  return d;
}

// Rounds half away from zero to `places` decimals (digit arithmetic, no binary error).
void roundTo(Decimal& d, qsizetype places) {
  if (d.fracDigits.size() <= places) return;
  // Only the first dropped digit decides, and it rounds the magnitude, so rounding goes half away
  // from zero whatever the sign.
  const bool up = d.fracDigits.at(places) >= u'5';
  d.fracDigits.truncate(places);
  if (!up) return;
  // Example, 9.96 to one place: frac becomes "9" and all becomes "99". Both nines roll over to
  // zero and a '1' is put in front, giving "100", which splits into int "10" and frac "0".
  QString all = d.intDigits + d.fracDigits;
  qsizetype k = all.size() - 1;
  for (; k >= 0; --k) {
    if (all.at(k) == u'9') {
      all[k] = u'0';
    } else {
      all[k] = QChar(all.at(k).unicode() + 1);
      break;
    }
  }
  if (k < 0) all.prepend(u'1');
  d.intDigits = all.left(all.size() - places);
  d.fracDigits = all.right(places);
  while (d.intDigits.startsWith(u'0')) d.intDigits.remove(0, 1);
}

// Shifts the decimal point two places right (the "%" scaling).
void timesHundred(Decimal& d) {
  // For example, 0.125 gives int "12" and frac "5", that is 12.5. A short fraction is padded with
  // zeros first, so 3 gives 300.
  QString frac = d.fracDigits.leftJustified(2, u'0');
  d.intDigits += frac.left(2);
  d.fracDigits = frac.mid(2);
  while (d.intDigits.startsWith(u'0')) d.intDigits.remove(0, 1);
}

// One section of a pattern, taken apart.
struct Section {
  QString prefix, suffix;  // literal text before and after the digit places
  qsizetype minInt = 0;    // "0" places before the point
  bool grouping = false;
  bool point = false;
  qsizetype minFrac = 0, maxFrac = 0;
  bool percent = false;
};

// Literal text before the first digit place goes to prefix, and text after it to suffix. A ','
// before any digit place is literal; inside the number it only turns on grouping. A second '.'
// ends the number and is literal, and '%' anywhere turns on scaling. For example, "#,##0.00" gives
// grouping, minInt 1, and minFrac and maxFrac 2.
Section parseSection(const QString& pattern) {
  Section s;
  bool inNumber = false, afterNumber = false, afterPoint = false;
  auto literal = [&](const QString& text) {
    (inNumber || afterNumber ? s.suffix : s.prefix) += text;
  };
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == u'"') {
      const qsizetype end = pattern.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? pattern.size() : end;
      literal(pattern.mid(i + 1, stop - i - 1));
      if (inNumber) afterNumber = true, inNumber = false;
      i = stop;
    } else if (c == u'\\') {
      if (i + 1 < pattern.size()) literal(QString(pattern.at(++i)));
      if (inNumber) afterNumber = true, inNumber = false;
    } else if ((c == u'0' || c == u'#' || c == u'.' || c == u',') && !afterNumber) {
      if (c == u',' && !inNumber) {
        literal(QString(c));
        continue;
      }
      inNumber = true;
      if (c == u'.') {
        if (afterPoint) {
          afterNumber = true, inNumber = false;
          literal(QString(c));
        }
        s.point = afterPoint = true;
      } else if (c == u',') {
        if (!afterPoint) s.grouping = true;
      } else if (afterPoint) {
        ++s.maxFrac;
        // minFrac is the position of the last '0' after the point, so "0.0#" needs one decimal and
        // allows two.
        if (c == u'0') s.minFrac = s.maxFrac;
      } else if (c == u'0') {
        ++s.minInt;
      }
    } else {
      if (c == u'%') s.percent = true;
      if (inNumber) afterNumber = true, inNumber = false;
      literal(QString(c));
    }
  }
  return s;
}

QString grouped(const QString& digits) {
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three:
    // "1234567" gives "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += digits.at(i);
  }
  return out;
}

QString formatWith(Decimal d, const QString& pattern) {
  if (pattern.isEmpty()) {
    QString frac = d.fracDigits;
    while (frac.endsWith(u'0')) frac.chop(1);
    QString out = d.intDigits.isEmpty() ? u"0"_qs : d.intDigits;
    if (!frac.isEmpty()) out += u'.' + frac;
    return (d.negative && !d.isZero() ? u"-"_qs : QString()) + out;
  }
  const QStringList sections = pattern.split(u';');
  QString sectionPattern = sections.at(0);
  bool writeSign = d.negative;
  // The section is chosen on the unrounded value. The zero and negative sections write no '-' of
  // their own.
  if (d.isZero() && sections.size() >= 3 && !sections.at(2).isEmpty()) {
    sectionPattern = sections.at(2);
    writeSign = false;
  } else if (d.negative && !d.isZero() && sections.size() >= 2 && !sections.at(1).isEmpty()) {
    sectionPattern = sections.at(1);
    writeSign = false;
  }
  const Section s = parseSection(sectionPattern);
  if (s.percent) timesHundred(d);
  // Rounding comes after the percent shift, so 0.125 with "0%" becomes 12.5, then "13%".
  roundTo(d, s.maxFrac);
  QString frac = d.fracDigits.leftJustified(s.maxFrac, u'0');
  while (frac.size() > s.minFrac && frac.endsWith(u'0')) frac.chop(1);
  QString intPart = d.intDigits;
  if (intPart.size() < s.minInt) intPart = intPart.rightJustified(s.minInt, u'0');
  if (s.grouping) intPart = grouped(intPart);
  QString out = s.prefix + intPart;
  if (s.point) out += u'.' + frac;
  out += s.suffix;
  if (writeSign && !d.isZero()) out.prepend(u'-');
  return out;
}

}  // namespace

QString formatDecimalText(const QString& number, const QString& pattern) {
  const std::optional<Decimal> d = parseDecimal(number);
  // Text that is no plain decimal comes back unchanged.
  if (!d) return number;
  return formatWith(*d, pattern);
}

QString formatNumber(double value, const QString& pattern) {
  if (!std::isfinite(value)) return QString::number(value);
  // The shortest round-trip digits keep 0.1 as "0.1" before the digit arithmetic runs. NaN and
  // infinities come back as QString::number writes them.
  return formatDecimalText(QString::number(value, 'f', QLocale::FloatingPointShortest), pattern);
}

// ---------------------------------------------------------------- number input check

qint16 IdCkNum(const QString& text, const QString& format, QString& out) {
  // The result starts at 1 and reaches 0 only when every check passes. out is cleared first, so a
  // failure leaves it empty.
  return guarded(QStringLiteral("IdCkNum"), &ShowRunError, qint16(1), [&](qint16& r) {
    out.clear();
    QString t = trimBlanks(text);
    const QString f = trimBlanks(format);
    qsizetype counted = t.size();
    int points = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar c = t.at(i);
      if (c == u'+' || c == u'-') {
        if (i != 0) return;
        --counted;
      } else if (c == u'.') {
        if (++points > 1) return;  // "1.2.3" is no number
        --counted;
      } else if (c < u'0' || c > u'9') {
        return;
      }
    }
    // Text with no digits, such as empty text, a lone sign or a lone point, is taken as "0".
    if (counted == 0) t = u"0"_qs;
    if (t.isEmpty() || f.isEmpty()) return;
    auto places = [](const QString& s, qsizetype& intPlaces, qsizetype& fracPlaces) {
      const qsizetype dot = s.indexOf(u'.');
      intPlaces = dot < 0 ? s.size() : dot;
      fracPlaces = dot < 0 ? 0 : s.size() - dot - 1;
    };
    qsizetype tInt, tFrac, fInt, fFrac;
    places(t, tInt, tFrac);
    places(f, fInt, fFrac);
    // Grouping commas are not digit places, while a sign in the text counts as one of its integer
    // places.
    fInt -= f.count(u',');
    // For example, "123.4" against "#,##0.00" has 3 and 1 places against 4 and 2, so it passes and
    // gives "123.40". "12345" has 5 integer places and fails.
    if ((tInt == 0 && tFrac == 0) || (fInt <= 0 && fFrac == 0) || tInt > fInt || tFrac > fFrac)
      return;
    out = formatDecimalText(t, f);
    r = 0;
  });
}

}  // namespace mat
