#pragma once
// RowCells: the texts of one row's cells in one allocation: the cell count, each cell's
// end offset, then the UTF-16 characters of all cells back to back. A grid of 100,000
// rows costs one allocation per row instead of one per cell. The offsets take 16 bits
// each unless the row's text is longer than that reaches (the count's top bit says
// which). Cells beyond the count (and a row with no allocation at all) read as empty;
// trailing empty cells are not stored.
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

  int count() const { return p_ ? int(head() & kCountMask) : 0; }
  QStringView at(int c) const {
    const int n = count();
    if (c >= n) return {};
    const auto* after = static_cast<const unsigned char*>(p_) + sizeof(quint32);
    quint32 begin, end;
    const char16_t* chars;
    if (head() & kWideEnds) {
      const auto* ends = reinterpret_cast<const quint32*>(after);
      begin = c > 0 ? ends[c - 1] : 0;
      end = ends[c];
      chars = reinterpret_cast<const char16_t*>(ends + n);
    } else {
      const auto* ends = reinterpret_cast<const quint16*>(after);
      begin = c > 0 ? ends[c - 1] : 0;
      end = ends[c];
      chars = reinterpret_cast<const char16_t*>(ends + n);
    }
    return QStringView(chars + begin, qsizetype(end - begin));
  }

  // The same cells with cell c replaced by text (the row growing to reach it), or cut to
  // the first n cells.
  RowCells with(int c, QStringView text) const;
  RowCells truncated(int n) const;

 private:
  static constexpr quint32 kWideEnds = 0x80000000u;
  static constexpr quint32 kCountMask = ~kWideEnds;
  quint32 head() const { return *static_cast<const quint32*>(p_); }

  void* p_ = nullptr;
};

}  // namespace mat
