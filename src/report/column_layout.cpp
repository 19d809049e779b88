/*
 * Turns a grid's printed columns into the strings of a "|;" table. Each printed column adds an
 * alignment mark and width to the layout and its row-0 text to the heading, and the same filter
 * picks the cells of each body row.
 */
#include "report/column_layout.h"

#include "app/run_error.h"
#include "report/grid_cells.h"
#include "report/table_text.h"

namespace mat {

namespace {

// Centre is tested before right, so a column with both flags prints centred; any other alignment
// prints left.
QChar layoutMark(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return u'^';
  if (a & Qt::AlignRight) return u'>';
  return u'<';
}

}  // namespace

bool columnPrinted(const GridCells& grid, int c, bool chosenOnly) {
  if (grid.colHidden(c)) return false;
  return !chosenOnly || grid.colData(c).toString() == QStringView(kChosenColumnMark);
}

ColumnLayout buildColumnLayout(const GridCells& grid, bool chosenOnly) {
  ColumnLayout out;
  for (int c = 0; c < grid.cols(); ++c) {
    if (!columnPrinted(grid, c, chosenOnly)) continue;
    const int w = grid.colWidth(c);
    out.layout += layoutMark(grid.colAlignment(c)) + QString::number(w) + u'|';
    out.width += w;
    out.heading += (grid.rows() > 0 ? tableCellText(grid.textMatrix(0, c)) : QString()) + u'|';
  }
  if (out.layout.isEmpty())
    throw RunError(errInvalidCall, QStringLiteral("Invalid procedure call or argument"));
  // Swaps the last "|" for the row end, e.g. a right column of 1200 and a centred one of 800 give
  // ">1200|^800;" and width 2000.
  out.layout.back() = u';';
  out.heading.back() = u';';
  return out;
}

QString columnRowText(const GridCells& grid, int r, bool chosenOnly) {
  QString row;
  for (int c = 0; c < grid.cols(); ++c) {
    if (!columnPrinted(grid, c, chosenOnly)) continue;
    row += tableCellText(grid.textMatrix(r, c)) + u'|';
  }
  if (!row.isEmpty()) row.back() = u';';
  return row;
}

}  // namespace mat
