#pragma once
// A cell text read as the number a spreadsheet would hold, shared by the spreadsheet
// exports and the CSV file (which leaves a typed number as it is).
#include <QString>

#include <optional>

namespace mat {

// A cell text that reads as a number: optional sign, digits (thousands commas allowed
// in groups of three), an optional decimal part; blanks around it ignored. Texts that
// would lose something as a number read as no number: a leading zero ("007"), more than
// 15 significant digits.
std::optional<double> xlsxNumber(const QString& text);

}  // namespace mat
