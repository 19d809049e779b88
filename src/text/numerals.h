#pragma once
// Amounts in Chinese capital numerals, the number input check and the number-format
// patterns ("#,##0.00") it formats with.
#include <QString>
#include <QVariant>

namespace mat {

// The amount in capital numerals ending in "元整"; the fraction is dropped, not rounded
// (12.99 gives 壹拾貳元整, 0 gives 元整). A text amount is read as its leading number
// ("1,234" reads 1). Normal form: runs of zeros are written as one 零, zeros at the end
// are not written, a 萬 group of all zeros after 億 is left out (100000000 gives
// 壹億元整). allPositions not zero writes every position, zeros included (1005 gives
// 壹仟零佰零拾伍元整).
// A negative amount is written as "負" + the capital numerals of its size with the
// fraction dropped (-12.99 gives 負壹拾貳元整). Amounts of 13 or more integer digits
// (one million million and above), and values that are no finite number, are reported
// with ShowRunError under "bmLUMO_CAMT" (error 6, overflow) and give empty text.
QString CAMT(const QVariant& amount, qint16 allPositions = 0);

// Checks typed text against a number display format: 0 when the text (blanks trimmed)
// holds only digits, at most one decimal point and a sign in front, and has no more
// integer places (the sign counts as one) and no more decimal places than the format;
// then out is the text formatted with the format (an empty or sign-only text counts as
// 0). 1 otherwise, with out empty; an empty format always gives 1.
qint16 IdCkNum(const QString& text, const QString& format, QString& out);

// A number formatted with a number-format pattern: "0" a required digit, "#" an optional
// digit, "," between digit places groups thousands, "." the decimal point, "%" multiplies
// by 100; other characters, "quoted text" and \-escaped characters before or after the
// digit places are written as they stand. Up to three sections separated by ";" give the
// patterns for positive, negative and zero values (a negative section writes the size
// without a sign). Rounds half away from zero at the pattern's decimal places. An empty
// pattern gives the shortest decimal form. The digit places are taken as one run: literal
// text between them ("000-000") ends the run, and what follows is written after the number.
QString formatNumber(double value, const QString& pattern);

// The same for a decimal text: an optional sign, digits and at most one "." (no
// exponent). Formats exactly, without going through a binary floating-point value.
// Text that is no such number is returned unchanged.
QString formatDecimalText(const QString& number, const QString& pattern);

}  // namespace mat
