/*
 * Packs a row's cell texts into one heap block and reads them back: pack lays out the count word,
 * the end offsets and the characters, and with and truncated copy views of the cells, change them
 * and pack a new row, leaving this one as it was. The block belongs to one RowCells at a time and
 * is freed on destruction or by a move assignment that replaces it.
 */
#include "report/row_cells.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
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
  if (chars > std::numeric_limits<quint32>::max() || count > kCountMask) throw std::bad_alloc();
  // Up to 65,535 characters the ends take 16 bits; one more switches the row to 32-bit ends and
  // sets the top bit of the count word.
  const bool wide = chars > std::numeric_limits<quint16>::max();
  const size_t endSize = wide ? sizeof(quint32) : sizeof(quint16);
  row.p_ = ::operator new(sizeof(quint32) + endSize * count + sizeof(char16_t) * chars);
  auto* bytes = static_cast<unsigned char*>(row.p_);
  const quint32 head = quint32(count) | (wide ? kWideEnds : 0);
  std::memcpy(bytes, &head, sizeof head);
  char16_t* out = reinterpret_cast<char16_t*>(bytes + sizeof(quint32) + endSize * count);
  quint32 end = 0;
  for (size_t i = 0; i < count; ++i) {
    const QStringView cell = cells[i];
    std::copy_n(cell.utf16(), cell.size(), out + end);
    end += quint32(cell.size());
    if (wide)
      reinterpret_cast<quint32*>(bytes + sizeof(quint32))[i] = end;
    else
      reinterpret_cast<quint16*>(bytes + sizeof(quint32))[i] = quint16(end);
  }
  return row;
}

RowCells RowCells::with(int c, QStringView text) const {
  // Cells past count() read as empty views; the others point into this row's block, which stays
  // alive while pack copies them.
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
