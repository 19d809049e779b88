#pragma once
// The spreadsheet (.xlsx) file of a report's kept lines: one sheet, one row per kept line,
// one column per cell. The heading row (the first kept line of more than one filled
// cell: the table's headings after the title and criteria lines) is shaded yellow as on
// paper; the lines above it are text, the title bold. The cells below it are typed one by
// one from their text: numbers as numbers (their decimals and thousands commas kept in
// the number format), dates as dates in the configured display format (forms/grid_xlsx.h).
// With an ROC calendar a column holding dates gets a text column beside it with the ROC
// display text. Widths follow the longest text of each column.
#include <QString>

#include <vector>

namespace mat {

class GridCells;
struct XlsxCut;

// Writes the file, replacing an existing one whole or not at all. Throws RunError as
// forms/xlsx_book.h says; returns the cells cut to the spreadsheet's limit.
std::vector<XlsxCut> writeKeptLinesXlsx(const GridCells& grid, const QString& path);

// The row of the kept lines that holds the table headings; -1 when there is none.
int keptHeadingRow(const GridCells& grid);

}  // namespace mat
