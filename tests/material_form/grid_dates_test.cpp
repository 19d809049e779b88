// Days off painted on the program's own grid: the business library's HL_FG_Date through
// the grid adapter.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "forms/flex_grid.h"
#include "material_form/flex_grid_dates.h"
#include "support/fixtures.h"

namespace mat::test {
namespace {

class GridDates : public MatTest {};

TEST_F(GridDates, DaysOffTakeTheColourWeekdaysTheWindowText) {
  gvCalendar = "YYYY/MM/DD";
  gvDateSep = "/";
  FlexGrid grid;
  grid.setCols(3);
  grid.setRows(5);
  grid.setFixedRows(1);
  grid.setFixedCols(1);
  const char* dates[] = {"日期", "2024/05/18", "2024/05/17", "", "2024/05/19"};
  for (int r = 0; r < 5; ++r) {
    grid.setTextMatrix(r, 0, QString::number(r));
    grid.setTextMatrix(r, 1, QString::fromUtf8(dates[r]));
  }
  grid.setCellForeColor(2, 2, Qt::red);
  grid.setCellForeColor(3, 2, Qt::green);
  FlexGridDateRows rows(grid);
  ASSERT_TRUE(HL_FG_Date(rows, 1, std::nullopt, 0x0000FF));
  const QColor red(255, 0, 0);
  const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
  EXPECT_EQ(grid.cellForeColor(1, 1), red);
  EXPECT_EQ(grid.cellForeColor(1, 2), red);
  EXPECT_EQ(grid.cellForeColor(2, 1), text);
  EXPECT_EQ(grid.cellForeColor(2, 2), text);
  EXPECT_EQ(grid.cellForeColor(3, 2), QColor(Qt::green));  // no date: kept
  EXPECT_EQ(grid.cellForeColor(4, 2), red);
  EXPECT_FALSE(grid.cellForeColor(1, 0).isValid());  // fixed column untouched
  EXPECT_FALSE(grid.cellForeColor(0, 1).isValid());  // heading untouched
  EXPECT_EQ(FlexGridDateRows::toQColor(0xFF8000), QColor(0x00, 0x80, 0xFF));

  // A row the grid does not have is reported, not a crash.
  EXPECT_FALSE(HL_FG_Date(rows, 1, 9, 0x0000FF));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"bmLUMO_HL_FG_Date")) << ui.boxes[0].text.toStdString();
}

}  // namespace
}  // namespace mat::test
