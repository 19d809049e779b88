#pragma once
// The table of a column-layout report: a grid's own columns (widths, alignments and the
// headings of row 0) as the layout string, heading string and rows of a "|;" table.
#include <QString>

namespace mat {

class GridCells;

// The column mark of a column chosen for printing.
inline constexpr const char16_t* kChosenColumnMark = u"RPT";

struct ColumnLayout {
  QString layout;
  QString heading;
  int width = 0;  // twips
};

// The printed columns: not hidden and, with chosenOnly, marked kChosenColumnMark.
bool columnPrinted(const GridCells& grid, int c, bool chosenOnly);

// Layout string (alignment mark and width of each printed column), heading string (row
// 0's texts) and total width. Throws RunError 5 when no column is printed.
ColumnLayout buildColumnLayout(const GridCells& grid, bool chosenOnly);

// Row r of the printed columns as one table row, ended by ";". A "|" or ";" inside a
// cell is printed in its full-width form, so it cannot split the row.
QString columnRowText(const GridCells& grid, int r, bool chosenOnly);

}  // namespace mat
