#pragma once
// RedrawOff: a grid's redraw off for the life of a fill, and back on when the fill ends,
// however it ends (a failing statement included). A grid whose redraw was already off
// stays off.
#include "forms/flex_grid.h"

namespace mat {

class RedrawOff {
 public:
  explicit RedrawOff(FlexGrid& grid) : grid_(&grid), wasOn_(grid.redraw()) {
    grid.setRedraw(false);
  }
  ~RedrawOff() { restore(); }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

  // Puts the redraw back now (the fill is done and the grid is to be sized).
  void restore() noexcept {
    if (!grid_) return;
    FlexGrid* g = grid_;
    grid_ = nullptr;
    if (!wasOn_) return;
    try {
      g->setRedraw(true);
    } catch (...) {
      // The grid shows its rows at its next redraw; nothing to report from a clean-up.
    }
  }

 private:
  FlexGrid* grid_;
  bool wasOn_;
};

}  // namespace mat
