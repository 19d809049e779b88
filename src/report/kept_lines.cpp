#include "report/kept_lines.h"

#include <QStringTokenizer>

#include "app/run_error.h"

namespace mat {

void KeptLines::reset(int cols) {
  cols_ = qMax(0, cols);
  rows_.clear();
}

void KeptLines::add(const QString& line, QChar cellSep, QChar rowSep) {
  QStringView text(line);
  if (!text.isEmpty() && text.back() == rowSep) text.chop(1);
  std::vector<QString> row;
  row.reserve(size_t(cols_));
  for (QStringView cell : QStringTokenizer(text, cellSep)) {
    if (int(row.size()) == cols_) break;
    row.push_back(cell.toString());
  }
  rows_.push_back(std::move(row));
}

QString KeptLines::textMatrix(int r, int c) const {
  if (r < 0 || r >= rows() || c < 0 || c >= cols_)
    throw RunError(381, QStringLiteral("Subscript out of range"));
  const std::vector<QString>& row = rows_[size_t(r)];
  return size_t(c) < row.size() ? row[size_t(c)] : QString();
}

}  // namespace mat
