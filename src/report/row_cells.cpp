#include "report/row_cells.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <new>

namespace mat {

RowCells& RowCells::operator=(RowCells&& o) noexcept {
  if (this != &o) {
    ::operator delete(p_);
    p_ = std::exchange(o.p_, nullptr);
  }
  return *this;
}

RowCells::~RowCells() { ::operator delete(p_); }

RowCells RowCells::pack(std::span<const QStringView> cells) {
  size_t count = cells.size();
  while (count > 0 && cells[count - 1].isEmpty()) --count;
  RowCells row;
  if (count == 0) return row;
  size_t chars = 0;
  for (size_t i = 0; i < count; ++i) chars += size_t(cells[i].size());
  if (chars > std::numeric_limits<quint32>::max()) throw std::bad_alloc();
  row.p_ = ::operator new(sizeof(quint32) * (1 + count) + sizeof(char16_t) * chars);
  auto* head = static_cast<quint32*>(row.p_);
  head[0] = quint32(count);
  char16_t* out = reinterpret_cast<char16_t*>(head + 1 + count);
  quint32 end = 0;
  for (size_t i = 0; i < count; ++i) {
    const QStringView cell = cells[i];
    std::copy_n(cell.utf16(), cell.size(), out + end);
    end += quint32(cell.size());
    head[1 + i] = end;
  }
  return row;
}

RowCells RowCells::with(int c, QStringView text) const {
  QVarLengthArray<QStringView, 16> cells(std::max(count(), c + 1));
  for (int i = 0; i < cells.size(); ++i) cells[i] = at(i);
  cells[c] = text;
  return pack(cells);
}

RowCells RowCells::truncated(int n) const {
  QVarLengthArray<QStringView, 16> cells(std::min(count(), n));
  for (int i = 0; i < cells.size(); ++i) cells[i] = at(i);
  return pack(cells);
}

}  // namespace mat
