#pragma once
// GridCells: a grid read as a table of cell texts, for the code that writes or prints a
// grid without showing it (the CSV and spreadsheet files, the column-layout reports).
// The query form's grid and a report's kept lines both answer it.
//
// Rows and columns count from 0 over the whole grid, the fixed (heading) rows and
// columns included; a text outside the grid is an error of the implementation's own
// (the grid control throws RunError 381).
#include <QString>
#include <QVariant>
#include <Qt>

namespace mat {

class GridCells {
 public:
  virtual ~GridCells() = default;

  virtual int rows() const = 0;
  virtual int cols() const = 0;
  virtual QString textMatrix(int r, int c) const = 0;

  // Heading rows and columns; none unless the grid has them.
  virtual int fixedRows() const { return 0; }
  virtual int fixedCols() const { return 0; }
  virtual bool rowHidden(int) const { return false; }
  virtual bool colHidden(int) const { return false; }
  // Column width in twips.
  virtual int colWidth(int) const { return 0; }
  // The column's data type as the suite numbers them (0: none given).
  virtual int colDataType(int) const { return 0; }
  // The column's number format; empty for none.
  virtual QString colFormat(int) const { return {}; }
  virtual Qt::Alignment colAlignment(int) const { return Qt::AlignLeft | Qt::AlignVCenter; }
  // The value a caller keeps with a column (the column-layout reports' "RPT" mark).
  virtual QVariant colData(int) const { return {}; }

 protected:
  GridCells() = default;
  GridCells(const GridCells&) = default;
  GridCells& operator=(const GridCells&) = default;
};

}  // namespace mat
