/*
 * Keeps report lines whole and cuts out a cell only when textMatrix asks for it, so each read
 * walks its line from the start.
 */
#include "report/kept_lines.h"

#include <QStringTokenizer>

#include "app/run_error.h"

namespace mat {

void KeptLines::reset(int cols) {
  cols_ = qMax(0, cols);
  rows_.clear();
}

void KeptLines::add(const QString& line, QChar cellSep, QChar rowSep) {
  if (!line.isEmpty() && line.back() == rowSep)
    rows_.push_back({line.first(line.size() - 1), cellSep});
  else
    rows_.push_back({line, cellSep});  // shares the caller's text
}

QString KeptLines::textMatrix(int r, int c) const {
  if (r < 0 || r >= rows() || c < 0 || c >= cols_)
    throw RunError(381, QStringLiteral("Subscript out of range"));
  const Line& line = rows_[size_t(r)];
  int at = 0;
  for (QStringView cell : QStringTokenizer(line.text, line.cellSep)) {
    // Empty parts count, so "a||c" gives "" for cell 1; a line with no separator returns its own
    // shared text.
    if (at++ == c) return line.text.size() == cell.size() ? line.text : cell.toString();
  }
  return QString();
}

}  // namespace mat
