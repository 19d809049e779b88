#pragma once
// The shared readings of loosely typed values. Every routine that takes "the number read
// from the text", "a value that reads as a date" or "a date value as text" uses these.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace mat {

// The leading number of the text: read from the left as far as it forms a number
// (sign, digits, one decimal point, an exponent), blanks and tabs inside skipped,
// "&H"/"&O" prefixes read as hexadecimal/octal. 0 when it does not start with one.
double leadingNumber(const QString& text);

// The general date format of the system: "YYYY/MM/DD" for dates, "HH:MM:SS" for times,
// both zero-padded, "/" as date separator.
inline constexpr const char* kGeneralDateFormat = "yyyy/MM/dd";
inline constexpr const char* kGeneralTimeFormat = "HH:mm:ss";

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

// A date value converted to text: "YYYY/MM/DD" when it has no time of day,
// "YYYY/MM/DD HH:MM:SS" when it has one.
QString dateValueText(const QDateTime& value);
QString dateValueText(const QDate& date, const QTime& time);

// A floating value as valueText writes it: whole numbers below 10^digits without a
// decimal point, others with `digits` significant digits and "E+20"/"E-05" exponents
// (15 for a double, 7 for a single).
QString floatText(double value, int digits = 15);

// A value appended to empty text: Null and missing give "", a date gives
// dateValueText, a number its shortest decimal form, a boolean "True"/"False".
QString valueText(const QVariant& value);

}  // namespace mat
