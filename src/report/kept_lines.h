#pragma once
// KeptLines: the lines of a report kept beside its pages, one row of cells per line, for
// the CSV file (and the spreadsheet) of the report. The report windows keep them as
// `fgList`; a report built without a window keeps them the same way.
//
// A line is kept as the text it was given (its trailing row separator dropped) and cut
// into cells when a cell is read: a report of many rows holds each line once, shared with
// the page that prints it, rather than a text per cell.
#include <QChar>
#include <QString>

#include <vector>

#include "report/grid_cells.h"

namespace mat {

class KeptLines : public GridCells {
 public:
  // Empties the lines and gives every line `cols` cells.
  void reset(int cols);
  // Keeps one line: split at cellSep from the first cell on (cells beyond the column
  // count are dropped, missing ones are empty); one trailing rowSep is dropped first.
  // An empty line keeps an empty row.
  void add(const QString& line, QChar cellSep, QChar rowSep);

  int rows() const override { return int(rows_.size()); }
  int cols() const override { return cols_; }
  // Throws RunError 381 "Subscript out of range" outside the lines.
  QString textMatrix(int r, int c) const override;

 private:
  struct Line {
    QString text;
    QChar cellSep;
  };
  int cols_ = 100;
  std::vector<Line> rows_;
};

}  // namespace mat
