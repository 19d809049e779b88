#pragma once
// The forms layer's grid as the DateRowGrid of HL_FG_Date: the adapter lives up here, above
// both the grid and the working calendar, so the business library stays free of widgets.
//
//   FlexGridDateRows rows(*fgList);
//   HL_FG_Date(rows, 2, std::nullopt, 0x0000FF);   // days off in red
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include "app/run_error.h"
#include "business/calendar.h"
#include "forms/flex_grid.h"

namespace mat {

class FlexGridDateRows : public DateRowGrid {
 public:
  explicit FlexGridDateRows(FlexGrid& grid) : grid_(grid) {}
  int rows() const override { return grid_.rows(); }
  int cols() const override { return grid_.cols(); }
  int fixedRows() const override { return grid_.fixedRows(); }
  int fixedCols() const override { return grid_.fixedCols(); }
  QString text(int row, int col) const override {
    if (row < 0 || row >= grid_.rows() || col < 0 || col >= grid_.cols())
      throw RunError(errSubscript, QStringLiteral("Subscript out of range"));
    return grid_.textMatrix(row, col);
  }
  void setForeColor(int row, int col, std::uint32_t color) override {
    grid_.setCellForeColor(row, col, toQColor(color));
  }

  // &H00BBGGRR, or kWindowTextColor for the system's window-text colour.
  static QColor toQColor(std::uint32_t color) {
    if (color == kWindowTextColor) return QGuiApplication::palette().color(QPalette::WindowText);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  }

 private:
  FlexGrid& grid_;
};

}  // namespace mat
