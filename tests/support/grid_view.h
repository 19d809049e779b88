#pragma once
// The Qt view inside a grid, for tests that click its cells, press keys on it or look at
// what it shows, as a user would. The program reaches the grid's own members only.
#include <QTableView>

#include "forms/flex_grid.h"

namespace mat::test {

inline QTableView* gridView(FlexGrid& grid) { return grid.findChild<QTableView*>(); }

}  // namespace mat::test
