/*
 * Reads date values from a QDate, a QDateTime or text, and writes them as display text, ROC texts,
 * Gregorian storage text and SQL literals. readDateText parses the one numeric layout with a
 * regular expression. readDateParts and readAsDate pass QVariant values through it, and dateOf
 * turns a failed read into a type-mismatch RunError. DBDateDisp handles the fixed calendar codes
 * itself and hands any other format to formatDatePattern. Saving runs the other way, through the
 * ROC converters. The reporting routines run their work under a label through guarded, guardedSub
 * or ignoreErrors, and they read gvCalendar, gvDateSep and gvDateQuote on each call.
 */
#include "text/dates.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "app/clock.h"
#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "text/sql_text.h"

namespace mat {

std::optional<DateParts> readDateText(QStringView text) {
  // The year must have four digits, and the backreference \2 makes the second separator repeat the
  // first, so "2024/05-17" fails. The time may follow one or more blanks or a "T", and its seconds
  // are optional. The pattern is static, so it is compiled once.
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*([0-9]{4})([/-])([0-9]{1,2})\2([0-9]{1,2})(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // The pattern checks only digit counts, so QDate has to reject impossible days such as
  // 2023/02/29, which then give nullopt.
  const QDate d(m.capturedView(1).toInt(), m.capturedView(3).toInt(), m.capturedView(4).toInt());
  if (!d.isValid()) return std::nullopt;
  QTime t(0, 0);
  // Without a time part the day starts at midnight. An hour or minute out of range, such as 25:00,
  // makes QTime invalid and fails the whole read.
  if (m.hasCaptured(5)) {
    t = QTime(m.capturedView(5).toInt(), m.capturedView(6).toInt(),
              m.hasCaptured(7) ? m.capturedView(7).toInt() : 0);
    if (!t.isValid()) return std::nullopt;
  }
  return DateParts{d, t};
}

std::optional<DateParts> readDateParts(const QVariant& value) {
  // An invalid QVariant (an argument that was left out) and a Null value both read as no date.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.typeId() == QMetaType::QDateTime) {
    const QDateTime dt = value.toDateTime();
    return dt.isValid() ? std::optional(DateParts{dt.date(), dt.time()}) : std::nullopt;
  }
  if (value.typeId() == QMetaType::QDate) {
    const QDate d = value.toDate();
    return d.isValid() ? std::optional(DateParts{d, QTime(0, 0)}) : std::nullopt;
  }
  // Any other type, numbers included, is read through its text, so only the fixed numeric layout
  // passes.
  return readDateText(value.toString());
}

std::optional<QDateTime> readAsDate(const QVariant& value) {
  if (value.typeId() == QMetaType::QDateTime) {  // as it is, whatever its zone
    const QDateTime dt = value.toDateTime();
    return dt.isValid() && !value.isNull() ? std::optional(dt) : std::nullopt;
  }
  const auto parts = readDateParts(value);
  if (!parts) return std::nullopt;
  // The parts become a QDateTime with the constructor's default local time spec.
  return QDateTime(parts->date, parts->time);
}
namespace {

// A number with at least `width` digits, the sign in front of the padding ("-05").
QString padded(int number, int width) {
  // The sign goes on after the padding, so -5 at width 2 gives "-05" and not "0-5".
  const QString digits = QString::number(std::abs(number)).rightJustified(width, u'0');
  return number < 0 ? u'-' + digits : digits;
}

QString two(int number) { return padded(number, 2); }

[[noreturn]] void typeMismatch() {
  throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
}

// The calendar date of a date value; a value that is no date is a type mismatch, as a
// date function given such a value fails.
QDate dateOf(const QVariant& value) {
  const auto dt = readAsDate(value);
  if (!dt) typeMismatch();
  return dt->date();
}

// The date of an optional argument: left out (invalid QVariant) means today.
QDate dateOrToday(const QVariant& value) {
  // Only a left-out argument means today. A Null or blank value goes to dateOf and is a type
  // mismatch.
  return value.isValid() ? dateOf(value) : nowLocal().date();
}

bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// "YYYY/MM/DD" of an ROC year and the month and day as typed; "" when the year is not
// all digits or the result is no valid date.
QString rocPartsToGregorian(const QString& year, const QString& month, const QString& day) {
  // For example, "113", "05" and "17" give "2024/05/17". Month and day are not checked for digits
  // here; readAsDate refuses the text when it forms no valid date.
  if (!allDigits(year)) return {};
  const QString candidate = QString::number(year.toInt() + 1911) + u'/' + month + u'/' + day;
  return readAsDate(candidate) ? candidate : QString();
}

// The separated ROC form exactly as passed: a year of two or three characters, one
// separator, two for the month, one separator, two for the day. The separators are not
// looked at, so "88-05-17" reads like "88/05/17".
QString rocSeparatedToGregorian(const QString& text) {
  // For example, "113/05/17" has 9 characters, so yearLen is 3, the month sits after the first
  // separator and the day is the last two characters. A 10-character text gives yearLen 4 and is
  // refused.
  const qsizetype yearLen = text.size() - 6;
  if (yearLen != 2 && yearLen != 3) return {};
  return rocPartsToGregorian(text.left(yearLen), text.mid(yearLen + 1, 2), text.right(2));
}

// The ROC digit run "CCMMDD" or "CCCMMDD".
QString rocDigitsToGregorian(const QString& text) {
  // For example, "880517" gives yearLen 2, and 88 + 1911 = 1999 gives "1999/05/17".
  if ((text.size() != 6 && text.size() != 7) || !allDigits(text)) return {};
  const qsizetype yearLen = text.size() - 4;
  return rocPartsToGregorian(text.left(yearLen), text.mid(yearLen, 2), text.right(2));
}

// Whether a free date pattern writes the year in four digits (an empty pattern is the
// general format, which does).
bool hasFourDigitYear(const QString& pattern) {
  return pattern.isEmpty() || pattern.contains(QLatin1String("yyyy"), Qt::CaseInsensitive);
}

// ROC year + "MMDD".
QString rocCompact(const QDate& d) {
  return rocYearText(d) + formatDatePattern(d, QStringLiteral("MMDD"));
}

// Runs each step; a failing one is reported with ShowRunError under label and the next
// step still runs.
void runStepsShowingErrors(const QString& label,
                           std::initializer_list<std::function<void()>> steps) {
  for (const auto& step : steps) guardedSub(label, ShowRunError, step);
}

const char16_t* const kMonthNames[] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
const char16_t* const kDayNames[] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                     u"Friday", u"Saturday", u"Sunday"};

}  // namespace

// For example, 2024 - 1911 = 113 gives "113", 1915 gives 4 padded to "04", and 1906 gives "-05".
QString rocYearText(const QDate& date) { return two(date.year() - 1911); }

QString formatDatePattern(const QDate& date, const QString& pattern) {
  if (pattern.isEmpty()) return dateValueText(QDateTime(date, QTime(0, 0)));
  QString out;
  const qsizetype n = pattern.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = pattern.at(i);
    if (c == u'"') {
      // An unclosed quote copies the rest of the pattern literally and ends the loop.
      const qsizetype close = pattern.indexOf(u'"', i + 1);
      const qsizetype end = close < 0 ? n : close;
      out += pattern.mid(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == u'\\') {
      // A trailing backslash with nothing after it is dropped.
      if (i + 1 < n) out += pattern.at(i + 1);
      i += 2;
      continue;
    }
    const QChar letter = c.toLower();
    if (letter != u'y' && letter != u'm' && letter != u'd') {
      out += c;
      ++i;
      continue;
    }
    // Letters are compared case-blind, so "YYYY" and "yyyy" are the same token, and "Mm" is one
    // run of two.
    qsizetype run = 0;
    while (i + run < n && pattern.at(i + run).toLower() == letter) ++run;
    i += run;
    // A run longer than the longest token is read as several tokens from the left.
    while (run > 0) {
      // Year runs split into pieces of 4, 2 or 1, and month and day runs into pieces of at most 4.
      // For example, "yyy" is "yy" then "y", giving the two-digit year and then the day of the
      // year, and "mmmmm" in May gives "May" followed by "5".
      const qsizetype take = letter == u'y' ? (run >= 4   ? 4
                                               : run >= 2 ? 2
                                                          : 1)
                                            : std::min<qsizetype>(run, 4);
      run -= take;
      if (letter == u'y') {
        out += take == 4   ? padded(date.year(), 4)
               : take == 2 ? two(std::abs(date.year()) % 100)
                           : QString::number(date.dayOfYear());
      } else if (letter == u'm') {
        // month() runs 1..12 and dayOfWeek() runs 1 (Monday) to 7 (Sunday), hence the minus one
        // into the name tables.
        const QString name = QString::fromUtf16(kMonthNames[date.month() - 1]);
        out += take == 4   ? name
               : take == 3 ? name.left(3)
               : take == 2 ? two(date.month())
                           : QString::number(date.month());
      } else {
        const QString name = QString::fromUtf16(kDayNames[date.dayOfWeek() - 1]);
        out += take == 4   ? name
               : take == 3 ? name.left(3)
               : take == 2 ? two(date.day())
                           : QString::number(date.day());
      }
    }
  }
  return out;
}

QString DBDateDisp(const QVariant& date, const QString& format) {
  // The time of day is dropped, and a value that is no date gives "" without any report.
  if (const auto parts = readDateParts(date)) return DBDateDisp(parts->date, format);
  return QString();
}

QString DBDateDisp(const QDate& d, const QString& format) {
  return guarded(QStringLiteral("DBDateDisp"), ShowRunError, QString(), [&](QString& result) {
    if (!d.isValid()) return;
    // The fixed codes match exactly and case-sensitively; anything else, including "YYMMDD" and
    // "YYYY/MM", is read as a free pattern. For example, 2024-05-17 under "CC/MM/DD" with
    // gvDateSep "/" gives "113/05/17".
    const QString fmt = format.isEmpty() ? gvCalendar : format;
    const QString mm = two(d.month());
    const QString dd = two(d.day());
    if (fmt == u"CCMMDD")
      result = rocYearText(d) + mm + dd;
    else if (fmt == u"CC/MM/DD")
      result = rocYearText(d) + gvDateSep + mm + gvDateSep + dd;
    else if (fmt == u"YY/MM/DD")
      result = two(std::abs(d.year()) % 100) + gvDateSep + mm + gvDateSep + dd;
    else if (fmt == u"YYYY/MM/DD")
      result = padded(d.year(), 4) + gvDateSep + mm + gvDateSep + dd;
    else  // "YYMMDD", "YYYY/MM" and the free patterns
      result = formatDatePattern(d, fmt);
  });
}

QString DBDateSave(const QString& text) {
  return guarded(QStringLiteral("DBDateSave"), ShowRunError, QString(), [&](QString& result) {
    const QString t = trimBlanks(text);
    QString candidate;
    if (gvCalendar == u"CC/MM/DD") {
      result = rocSeparatedToGregorian(text);
      return;
    }
    if (gvCalendar == u"CCMMDD") {
      result = rocDigitsToGregorian(text);
      if (result.isEmpty()) result = rocSeparatedToGregorian(text);
      return;
    }
    if (gvCalendar == u"YYYY/MM/DD") {
      // Exactly ten characters as passed; readAsDate then checks the trimmed text, which must have
      // a four-digit year.
      if (text.size() != 10) return;
      candidate = t;
    } else {
      // For example, under a two-digit-year pattern "24/05/17" becomes "2024/05/17".
      candidate = hasFourDigitYear(gvCalendar) ? t : QStringLiteral("20") + t;
    }
    // The text comes back as typed, after trimming, and is not normalised: "2024/5/7" stays
    // "2024/5/7".
    if (readAsDate(candidate)) result = candidate;
  });
}

QString dateAddSep(const QString& text) {
  return guarded(QStringLiteral("dateAddSep"), ShowRunError, QString(), [&](QString& result) {
    if (text.contains(gvDateSep)) {
      result = text;
      return;
    }
    // For example, "20240517" with yearLen 4 gives "2024" + separator + "05" + separator + "17".
    const auto split = [&](qsizetype yearLen) {
      return text.left(yearLen) + gvDateSep + text.mid(yearLen, 2) + gvDateSep + text.right(2);
    };
    // Six and eight characters are split without a digit check; seven are split only when all of
    // them are digits.
    if (text.size() == 6)
      result = split(2);
    else if (text.size() == 7 && allDigits(text))
      result = split(3);
    else if (text.size() == 8)
      result = split(4);
  });
}

QString ROCDate6(const QVariant& date) {
  QString result;
  // readAsDate does not throw, so a value that is no date only fails inside day(). Each of the two
  // steps then reports it under "ROCDate6", and the result stays empty.
  const auto value = date.isValid() ? readAsDate(date) : std::optional(nowLocal());
  const auto day = [&] {
    if (!value) typeMismatch();
    return value->date();
  };
  runStepsShowingErrors(QStringLiteral("ROCDate6"),
                        {[&] { result = rocYearText(day()); },
                         [&] { result += formatDatePattern(day(), QStringLiteral("MMDD")); }});
  return result;
}

QString ROCSDate(const QVariant& date) {
  return guarded(QStringLiteral("ROCSDate"), ShowRunError, QString(),
                 [&](QString& result) { result = rocCompact(dateOrToday(date)); });
}

QString ROCDate8(const QVariant& date) {
  return guarded(QStringLiteral("ROCDate8"), ShowRunError, QString(), [&](QString& result) {
    const QDate d = dateOrToday(date);
    result = rocYearText(d) + u'/' + formatDatePattern(d, QStringLiteral("MM/DD"));
  });
}

QString ROCDate12(const QVariant& date) {
  return guarded(QStringLiteral("ROCDate12"), ShowRunError, QString(), [&](QString& result) {
    // Only a value that was given and is Null or blank after trimming gets the empty form. A
    // left-out argument means today, and any other text that is no date is a type mismatch.
    if (date.isValid() && (date.isNull() || trimBlanks(date.toString()).isEmpty())) {
      result = QStringLiteral("  年  月  日");
      return;
    }
    const QDate d = dateOrToday(date);
    result =
        rocYearText(d) + QStringLiteral("年") + formatDatePattern(d, QStringLiteral("MM月DD日"));
  });
}

QString ROC2Date(const QString& text) {
  QString result;
  // Any failure is swallowed, which leaves the result empty.
  ignoreErrors({[&] { result = rocSeparatedToGregorian(text); }});
  return result;
}

QString CWeekDay(const QVariant& date) {
  return guarded(QStringLiteral("basBase_CWeekDay"), LogRunError, QString(), [&](QString& result) {
    const auto value = readAsDate(date);
    if (!value) return;
    // dayOfWeek 1..7 picks one of the seven characters; a Wednesday (3) gives "三".
    result = QStringView(u"一二三四五六日").mid(value->date().dayOfWeek() - 1, 1).toString();
  });
}

QString QuotDate(const QVariant& date, const QString& provider) {
  return guarded(QStringLiteral("QuotDate"), ShowRunError, QString(), [&](QString& result) {
    const auto value = readAsDate(date);
    if (!value) {
      result = QStringLiteral("NULL");
      return;
    }
    // The literal is written from the parsed value in the general date and time formats, so none
    // of the argument's own characters reach the SQL.
    const QString s = value->toString(QLatin1String(kGeneralDateFormat) + u' ' +
                                      QLatin1String(kGeneralTimeFormat));
    // The provider is compared case-blind, so "msdaora" also forces TO_DATE. Otherwise gvDateQuote
    // goes on both ends.
    if (gvDateQuote == u"TO_DATE" || provider.compare(u"MSDAORA", Qt::CaseInsensitive) == 0)
      result = QStringLiteral("TO_DATE('") + s + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
    else
      result = gvDateQuote + s + gvDateQuote;
  });
}

}  // namespace mat
