#pragma once
// RowCells: the texts of one row's cells in one allocation: the cell count, each cell's
// end offset, then the UTF-16 characters of all cells back to back. A grid of 100,000
// rows costs one allocation per row instead of one per cell. Cells beyond the count (and
// a row with no allocation at all) read as empty; trailing empty cells are not stored.
//
// The query's worker packs its rows in this form and the grid takes them over as they
// are, so a fill holds each row once.
#include <QStringView>

#include <span>
#include <utility>

namespace mat {

class RowCells {
 public:
  RowCells() = default;
  RowCells(RowCells&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  RowCells& operator=(RowCells&& o) noexcept;
  RowCells(const RowCells&) = delete;
  RowCells& operator=(const RowCells&) = delete;
  ~RowCells();

  static RowCells pack(std::span<const QStringView> cells);

  int count() const { return p_ ? int(head()[0]) : 0; }
  QStringView at(int c) const {
    if (c >= count()) return {};
    const quint32* ends = head() + 1;
    const quint32 begin = c > 0 ? ends[c - 1] : 0;
    return QStringView(reinterpret_cast<const char16_t*>(ends + count()) + begin,
                       qsizetype(ends[c] - begin));
  }

  // The same cells with cell c replaced by text (the row growing to reach it), or cut to
  // the first n cells.
  RowCells with(int c, QStringView text) const;
  RowCells truncated(int n) const;

 private:
  const quint32* head() const { return static_cast<const quint32*>(p_); }

  void* p_ = nullptr;
};

}  // namespace mat
