#pragma once
// The shared readings of loosely typed values. Every routine that takes "the number read
// from the text" or "a date value as text" uses these ("a value that reads as a date" is
// text/dates.h readAsDate).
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
