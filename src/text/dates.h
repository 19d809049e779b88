#pragma once
// Dates in the suite's three forms: a date value, its display text in the configured
// calendar format (gvCalendar, separator gvDateSep), and the Gregorian storage text that
// is saved, compared and handed to QuotDate. The ROC (Minguo) year is the Gregorian year
// minus 1911, written with at least two digits (1915 -> "04", 2024 -> "113").
//
// Calendar format codes: "CCMMDD", "CC/MM/DD", "YYMMDD", "YY/MM/DD", "YYYY/MM/DD",
// "YYYY/MM" (CC = ROC year). In "CC/MM/DD", "YY/MM/DD" and "YYYY/MM/DD" the "/" stands
// for gvDateSep; any other format text is a free date pattern (see formatDatePattern).
//
// A "date value" argument is a QDate, a QDateTime or a text that reads as a date
// (readAsDate below). An invalid QVariant means the argument was left out.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace mat {

// A text or value that reads as a date: year/month/day with "/" or "-" (a four-digit
// year; 1- or 2-digit months and days), optionally followed by a time of day
// "H:MM[:SS]"; a QDate or QDateTime value as it is. Nothing locale-dependent.
// nullopt when it does not read as a valid date.
std::optional<QDateTime> readAsDate(const QVariant& value);
inline std::optional<QDateTime> readAsDate(const QString& text) {
  return readAsDate(QVariant(text));
}

// A day and a time of day, as a date value holds them. Made without a QDateTime, so no
// time-zone rule is consulted (a grid fill reads one per row).
struct DateParts {
  QDate date;
  QTime time;
};

// The text forms readAsDate reads, as their day and time of day.
std::optional<DateParts> readDateText(QStringView text);
// What readAsDate reads, as its day and time of day.
std::optional<DateParts> readDateParts(const QVariant& value);

// Display text of a date in format (empty: gvCalendar). The time of day is dropped.
// Empty text when the argument is no date. Failures: ShowRunError "DBDateDisp", "".
QString DBDateDisp(const QVariant& date, const QString& format = {});
QString DBDateDisp(const QDate& date, const QString& format = {});

// Storage text of a date typed in the gvCalendar format:
//  - "CC/MM/DD": ROC year of two or three digits, month and day of two digits each
//    (8 or 9 characters exactly as passed, separators not looked at) -> "YYYY/MM/DD";
//  - "CCMMDD": the same separated form, or its run of 6 or 7 digits -> "YYYY/MM/DD";
//  - "YYYY/MM/DD": exactly 10 characters as passed; the trimmed text itself;
//  - any other format: the trimmed text, with "20" put in front when the format has no
//    four-digit year (every two-digit year is read as 20YY).
// Empty text when the input is no valid date in that format. Failures: ShowRunError
// "DBDateSave", "".
QString DBDateSave(const QString& text);

// Puts gvDateSep into a run typed into a date field: text that already contains the
// separator comes back unchanged; 6 characters -> 2+2+2 ("880517" -> "88/05/17"),
// 7 digits -> 3+2+2 ROC form ("1130517" -> "113/05/17"), 8 characters -> 4+2+2
// ("20240517" -> "2024/05/17"). Any other text gives "". Failures: ShowRunError
// "dateAddSep", "".
QString dateAddSep(const QString& text);

// Fixed ROC texts for printed forms; a left-out date means now (app/clock.h).
// ROCDate6 / ROCSDate: ROC year + "MMDD" ("1130517"). ROCDate8: ROC year + "/MM/DD".
// ROCDate12: ROC year + "年MM月DD日"; an empty or Null value gives "  年  月  日".
// A value that is no date is reported with ShowRunError under the routine's own name and
// gives ""; ROCDate6 reports each failing step and goes on with the next one.
QString ROCDate6(const QVariant& date = {});
QString ROCSDate(const QVariant& date = {});
QString ROCDate8(const QVariant& date = {});
QString ROCDate12(const QVariant& date = {});

// Gregorian "YYYY/MM/DD" of an ROC text "CC/MM/DD" (two- or three-digit year; 8 or 9
// characters, separators not looked at); "" when it is no valid date. Never reports.
QString ROC2Date(const QString& text);

// The Chinese weekday character "一" (Monday) .. "六", "日" (Sunday); "" when the argument
// is no date. Failures are logged silently (LogRunError "basBase_CWeekDay").
QString CWeekDay(const QVariant& date);

// SQL literal of a date and time for the current dialect (gvDateQuote "'", "#" or
// "TO_DATE"): "'YYYY/MM/DD hh:mm:ss'", "#...#", or
// "TO_DATE('YYYY/MM/DD hh:mm:ss','YYYY/MM/DD HH24:MI:SS')"; the TO_DATE form always when
// provider is "MSDAORA". "NULL" when the argument is no date. Only the parsed date enters
// the literal, never the argument's own text. Failures: ShowRunError "QuotDate", "".
QString QuotDate(const QVariant& date, const QString& provider = {});

// The ROC year of a Gregorian date, at least two digits ("04", "88", "113"; years before
// 1912 give "00", "-05" ...).
QString rocYearText(const QDate& date);

// A date formatted with a free date pattern, letters case-blind: yyyy / yy / y (year of
// four digits, two digits, day of the year), mmmm / mmm / mm / m (month name, short
// name, two digits, no padding), dddd / ddd / dd / d (weekday name, short name, day of
// two digits, no padding); text in double quotes and a character after "\" stand as
// they are; everything else ("/", "-", blanks, Chinese characters) is copied. Names are
// English and fixed, whatever the locale. An empty pattern gives the general date format
// "YYYY/MM/DD".
QString formatDatePattern(const QDate& date, const QString& pattern);

}  // namespace mat
