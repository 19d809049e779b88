/*
 * Checks FlexGrid, a grid of text cells addressed by row and column, whose row 0 is the heading
 * row and whose data rows are the model rows of a Qt table view inside it, so grid row r is view
 * row r - fixedRows(). Rows come in three ways: addItem splits a line at tabs, appendRow takes
 * cells as given, and appendRows takes over packed RowCells blocks. After edits the tests compare
 * textMatrix with the view's model data, and saved tab files between grids. Sizes on the grid are
 * twips, turned into view pixels by twipsToPx. Out-of-range calls throw RunError 381, and
 * setRedraw(false) holds the view until redraw goes on again.
 */
#include "forms/flex_grid.h"

#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/run_error.h"
#include "forms/grid_export.h"
#include "forms/screen_units.h"
#include "report/row_cells.h"
#include "support/fixtures.h"
#include "support/grid_view.h"

namespace mat {
namespace {

// Every test gets a new grid g and the view inside it, which test::gridView reaches; the grid is
// not shown unless a fixture shows it.
class FlexGridTest : public test::MatTest {
 protected:
  FlexGrid g;
  // Fields are built in the order they are declared, so g exists before gridView reads it;
  // declaring view first would hand gridView an unbuilt grid.
  QTableView* view = test::gridView(g);

  // Reads all cols() cells through textMatrix, so cells that were never stored still come back, as
  // empty texts.
  QStringList row(int r) {
    QStringList cells;
    for (int c = 0; c < g.cols(); ++c) cells << g.textMatrix(r, c);
    return cells;
  }
};

// The cases share one grid and run in order: three lines go to rows 1 to 3, the insert before row
// 1 pushes them down, and the last line lands at row 5.
TEST_F(FlexGridTest, AddItemSplitsAtTabsAppendsAndInserts) {
  g.setCols(3);
  struct Case {
    const char* name;
    QString text;
    // Empty appends at the end; a number inserts before that row.
    std::optional<int> at;
    int expectRow;
    QStringList cells;
  } cases[] = {
      {"record line with trailing tab", u"A01\t物料\t"_qs, {}, 1, {"A01", "物料", ""}},
      {"fewer items than columns", u"B"_qs, {}, 2, {"B", "", ""}},
      {"items beyond the last column dropped", u"1\t2\t3\t4\t5"_qs, {}, 3, {"1", "2", "3"}},
      {"inserted before row 1", u"top\tx"_qs, 1, 1, {"top", "x", ""}},
      {"empty cells kept in place", u"\t\tlast"_qs, {}, 5, {"", "", "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.addItem(c.text, c.at);
    EXPECT_EQ(row(c.expectRow), c.cells);
  }
  // The heading row plus five added lines.
  EXPECT_EQ(g.rows(), 6);
  EXPECT_EQ(row(2), QStringList({"A01", "物料", ""}));  // moved down by the insert
}

// Unlike addItem, appendRow takes one text per cell, so a tab stays inside its cell.
TEST_F(FlexGridTest, AppendRowTakesCellsAsTheyAre) {
  g.setCols(3);
  // Makes the heading row current, so the check below shows that appending does not move it.
  g.setRow(0);
  struct Case {
    const char* name;
    std::vector<QString> cells;
    QStringList shown;
  } cases[] = {
      {"fewer cells than columns", {u"A01"_qs}, {"A01", "", ""}},
      {"cells beyond the last column dropped", {"1", "2", "3", "4"}, {"1", "2", "3"}},
      {"a tab stays inside its cell", {u"a\tb"_qs, u"物料"_qs}, {"a\tb", "物料", ""}},
      {"no cells: an empty row", {}, {"", "", ""}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = g.rows();
    // The case is not const, so its cells can be moved into the grid.
    g.appendRow(std::move(c.cells));
    EXPECT_EQ(g.rows(), before + 1);
    EXPECT_EQ(row(before), c.shown);
    EXPECT_EQ(g.row(), 0) << "the current row stays";
  }
  // With redraw off the rows reach the view when it goes on again.
  g.setRedraw(false);
  for (int i = 0; i < 3; ++i) g.appendRow({QString::number(i)});
  g.setRedraw(true);
  // The heading row is the view's header and not a model row, so the model holds one row fewer
  // than the grid.
  EXPECT_EQ(view->model()->rowCount(), g.rows() - g.fixedRows());
  EXPECT_EQ(g.textMatrix(g.rows() - 1, 0), u"2"_qs);
}

// Each case rebuilds the same three data rows, makes one edit, and then checks every row both
// through textMatrix and through the view's model.
TEST_F(FlexGridTest, EditingOneCellKeepsEveryOtherCellOfTheGrid) {
  const QString longText = QString(u"長"_qs).repeated(5000);
  // 70,000 characters, more than 65,535, the largest offset 16 bits can hold.
  const QString hugeText = QString(u"長"_qs).repeated(70000);
  // Six texts for four columns, so w4 and w5 are dropped.
  const std::array<QStringView, 6> wide = {u"w0", u"w1", u"w2", u"w3", u"w4", u"w5"};
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::vector<QStringList> rows;  // the data rows afterwards
  } cases[] = {
      {"untouched", [] {}, {{"A1", "甲1", "", "D1"}, {"A2", "乙2", "C2", ""}, {"A3", "", "", ""}}},
      {"tab and newline stay inside the cell",
       [&] { g.setTextMatrix(2, 1, u"x\ty\nz"_qs); },
       {{"A1", "甲1", "", "D1"}, {"A2", "x\ty\nz", "C2", ""}, {"A3", "", "", ""}}},
      {"a cell past the stored ones",
       [&] { g.setTextMatrix(3, 3, u"末"_qs); },
       {{"A1", "甲1", "", "D1"}, {"A2", "乙2", "C2", ""}, {"A3", "", "", "末"}}},
      {"a middle cell emptied, the last one too",
       [&] {
         // An empty text empties the cell; here the middle cell and the last one of row 1 are
         // emptied.
         g.setTextMatrix(1, 1, {});
         g.setTextMatrix(1, 3, {});
       },
       {{"A1", "", "", ""}, {"A2", "乙2", "C2", ""}, {"A3", "", "", ""}}},
      {"the first cell grown long",
       [&] { g.setTextMatrix(2, 0, longText); },
       {{"A1", "甲1", "", "D1"}, {longText, "乙2", "C2", ""}, {"A3", "", "", ""}}},
      {"a cell longer than 16-bit offsets reach, the cells after it kept",
       [&] { g.setTextMatrix(1, 1, hugeText); },
       {{"A1", hugeText, "", "D1"}, {"A2", "乙2", "C2", ""}, {"A3", "", "", ""}}},
      {"columns cut and added again come back empty",
       [&] {
         // Cutting to two columns drops D1 and C2, and growing back to four does not bring them
         // back.
         g.setCols(2);
         g.setCols(4);
       },
       {{"A1", "甲1", "", ""}, {"A2", "乙2", "", ""}, {"A3", "", "", ""}}},
      {"a middle row removed",
       [&] { g.removeItem(2); },
       {{"A1", "甲1", "", "D1"}, {"A3", "", "", ""}}},
      {"views appended, those past the last column dropped",
       [&] { g.appendRow(wide); },
       {{"A1", "甲1", "", "D1"},
        {"A2", "乙2", "C2", ""},
        {"A3", "", "", ""},
        {"w0", "w1", "w2", "w3"}}},
      {"a line added with a newline and more items than columns",
       [&] { g.addItem(u"n\n1\t\t三\t四\t五"_qs, 1); },
       {{"n\n1", "", "三", "四"},
        {"A1", "甲1", "", "D1"},
        {"A2", "乙2", "C2", ""},
        {"A3", "", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps only the heading row; the columns are set after it, so a case that cut them starts
    // again at four.
    g.setRows(1);
    g.setCols(4);
    g.addItem(u"A1\t甲1\t\tD1"_qs);
    g.appendRow(std::vector<QString>{u"A2"_qs, u"乙2"_qs, u"C2"_qs, {}});
    g.addItem(u"A3"_qs);
    c.edit();
    // Stops the case before c.rows is indexed past its end.
    ASSERT_EQ(g.rows(), int(c.rows.size()) + 1);
    const QAbstractItemModel* m = view->model();
    for (int r = 1; r < g.rows(); ++r) {
      // Grid row r is c.rows[r - 1] and model row r - 1.
      EXPECT_EQ(row(r), c.rows[size_t(r - 1)]) << "row " << r;
      for (int col = 0; col < g.cols(); ++col)
        EXPECT_EQ(m->data(m->index(r - 1, col)).toString(), g.textMatrix(r, col))
            << "shown cell " << r;
    }
  }
}

// A query's worker packs its rows and the grid takes them over a block at a time. The
// rows must then read, edit, move and export exactly as rows appended one by one do, at
// the blocks' edges too.
TEST_F(FlexGridTest, RowsTakenOverFromPackedBlocksActAsAppendedOnes) {
  // A tab and a newline inside a cell, an empty line, a line with five cells for four columns, and
  // a one-cell line.
  const std::vector<std::vector<QStringView>> lines = {
      {u"A1", u"甲1", u"", u"D1"},
      {u"A2", u"x\ty\nz", u"C2"},
      {},
      {u"A4", u"", u"", u"", u"beyond the last column"},
      {u"長長長長長長長長", u"乙5", u"C5", u"D5"},
      {u"A6"},
      {u"A7", u"丙7", u"", u""},
  };
  // The blocks add up to the seven lines; an empty block and one-row blocks cover the blocks'
  // edges.
  const size_t blocks[] = {2, 1, 0, 3, 1};  // rows per block taken over
  // The reference grid, filled with the same lines one row at a time.
  FlexGrid added;
  for (FlexGrid* grid : {&g, &added}) {
    grid->setCols(4);
    grid->setRow(0);
  }
  for (const auto& cells : lines) added.appendRow(std::span<const QStringView>(cells));
  size_t next = 0;
  for (size_t n : blocks) {
    std::vector<RowCells> block;
    // Packs the n lines that start at next. After the blocks of 2 and 1, next is 3 and the grid
    // has 4 rows.
    for (size_t i = 0; i < n; ++i) block.push_back(RowCells::pack(lines[next + i]));
    g.appendRows(block);
    next += n;
    EXPECT_EQ(g.rows(), int(next) + 1);
    EXPECT_EQ(view->model()->rowCount(), int(next)) << "the view is told of each block";
    // A count of 0 shows that appendRows moved each block's rows out.
    for (const RowCells& taken : block) EXPECT_EQ(taken.count(), 0) << "taken over, not copied";
  }
  ASSERT_EQ(next, lines.size());
  EXPECT_EQ(g.row(), 0) << "the current row stays";

  // The edits build on one another. Row 2 is the last row of the first block and row 3 is the
  // empty line, which came as a block of its own.
  const std::function<void(FlexGrid&)> edits[] = {
      [](FlexGrid&) {},
      [](FlexGrid& x) { x.setTextMatrix(2, 3, u"末"_qs); },  // the last row of a block
      [](FlexGrid& x) { x.setTextMatrix(3, 0, u"新"_qs); },  // an empty row
      [](FlexGrid& x) { x.removeItem(3); },
      [](FlexGrid& x) { x.addItem(u"ins\t入"_qs, 4); },
      [](FlexGrid& x) {
        x.setCols(2);
        x.setCols(4);
      },
  };
  // Saves the grid with SaveFG2File and returns the file's bytes, so both grids must export byte
  // for byte alike.
  const auto tabFile = [&](FlexGrid& x, const QString& name) {
    const QString path = tmpPath(name);
    EXPECT_TRUE(SaveFG2File(&x, path));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  };
  int step = 0;
  // Each step acts on both grids as the steps before it left them.
  for (const auto& edit : edits) {
    SCOPED_TRACE(step);
    edit(g);
    edit(added);
    ASSERT_EQ(g.rows(), added.rows());
    for (int r = 0; r < g.rows(); ++r)
      for (int c = 0; c < g.cols(); ++c)
        EXPECT_EQ(g.textMatrix(r, c), added.textMatrix(r, c)) << r << "," << c;
    const QAbstractItemModel* m = view->model();
    for (int r = 1; r < g.rows(); ++r)
      for (int c = 0; c < g.cols(); ++c)
        EXPECT_EQ(m->data(m->index(r - 1, c)).toString(), g.textMatrix(r, c)) << r << "," << c;
    EXPECT_EQ(tabFile(g, u"taken%1.txt"_qs.arg(step)), tabFile(added, u"added%1.txt"_qs.arg(step)));
    ++step;
  }
}

// Colours and row data move with their rows when a row is removed, and changing a cell's text
// keeps its colour.
TEST_F(FlexGridTest, ColoursAndRowDataStayWithTheirCells) {
  g.setCols(3);
  for (int i = 1; i <= 4; ++i) g.addItem(QString::number(i) + u"\tb\tc"_qs);
  g.setCellForeColor(2, 1, Qt::red);
  g.setCellForeColor(3, 2, Qt::blue);
  g.setRowData(3, 7);
  g.setTextMatrix(2, 1, u"changed"_qs);
  g.removeItem(1);  // rows 2..4 move up to 1..3
  const QAbstractItemModel* m = view->model();
  // The red cell (2, 1) is now (1, 1), the blue cell (3, 2) is now (2, 2), and row 3's data is now
  // row 2's.
  EXPECT_EQ(g.cellForeColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // A cell without a colour gives the view no foreground value at all.
  EXPECT_FALSE(m->data(m->index(0, 0), Qt::ForegroundRole).isValid());
  EXPECT_FALSE(g.cellForeColor(1, 2).isValid());
  EXPECT_FALSE(g.cellForeColor(3, 1).isValid()) << "a row without colours";
  EXPECT_EQ(g.cellForeColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(g.rowData(2).toInt(), 7);
  EXPECT_FALSE(g.rowData(1).isValid());

  // Cutting column 2 drops the blue colour; growing back does not restore it.
  g.setCols(2);
  g.setCols(3);
  EXPECT_FALSE(g.cellForeColor(2, 2).isValid()) << "a cut column loses its colour";
  EXPECT_EQ(g.cellForeColor(1, 1), QColor(Qt::red));

  // Clears texts and colours but keeps the rows and their row data.
  g.clearCells();
  EXPECT_FALSE(g.cellForeColor(1, 1).isValid());
  EXPECT_EQ(g.textMatrix(1, 1), u""_qs);
  EXPECT_EQ(g.rowData(2).toInt(), 7) << "row data outlives the cleared cells";
  g.setTextMatrix(2, 0, u"again"_qs);
  EXPECT_EQ(g.textMatrix(2, 0), u"again"_qs);
}

TEST_F(FlexGridTest, RowsAndColsDropAndAddAtTheEnd) {
  g.setCols(2);
  for (int i = 1; i <= 4; ++i) {
    g.addItem(QString::number(i) + u"\tx"_qs);
    g.setRowData(i, 9);
  }
  // With row 4 current, cutting to three rows (0 to 2) moves the current row to 2.
  g.setRow(4);
  g.setRows(3);
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.row(), 2) << "current row follows the last remaining row";
  // The two new rows are empty and have no row data.
  g.setRows(5);
  EXPECT_EQ(g.textMatrix(4, 0), u""_qs);
  EXPECT_FALSE(g.rowData(4).isValid());
  EXPECT_EQ(g.rowData(2).toInt(), 9);

  g.setCols(1);
  g.setCols(2);
  EXPECT_EQ(g.textMatrix(1, 1), u""_qs) << "a dropped column does not come back with its text";

  // Only the heading is left: no current row and no model rows.
  g.setRows(g.fixedRows());
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(g.row(), -1);
  EXPECT_EQ(view->model()->rowCount(), 0);
}

// The grid has rows 0 to 1 and columns 0 to 1, so every call below reaches one past a bound or
// below zero.
TEST_F(FlexGridTest, OutOfRangeThrowsSubscriptError) {
  g.setCols(2);
  g.addItem(u"a\tb"_qs);
  const std::function<void()> bad[] = {
      [&] { g.textMatrix(2, 0); },
      [&] { g.textMatrix(0, 2); },
      [&] { g.setTextMatrix(-1, 0, u"x"_qs); },
      [&] { g.addItem(u"x"_qs, 5); },
      [&] { g.removeItem(3); },
      [&] { g.setRow(2); },
      [&] { g.setRows(-1); },
  };
  // Each call has its own try, so one failing to throw does not stop the others from being
  // checked.
  for (const auto& f : bad) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 381);
    }
  }
  // None of the failing calls changed the rows.
  EXPECT_EQ(g.rows(), 2);
}

// Heading texts become the view's horizontal header; with one fixed column, column 0 leaves the
// model and becomes the vertical header.
TEST_F(FlexGridTest, HeadingRowIsTheViewHeaderAndDataRowsTheModel) {
  g.setCols(2);
  g.setTextMatrix(0, 0, u"代碼"_qs);
  g.addItem(u"A\t甲"_qs);
  const QAbstractItemModel* m = view->model();
  EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"代碼"_qs);
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), u"甲"_qs);
  // Visibility is checked relative to the grid, because this fixture never shows it.
  EXPECT_TRUE(view->horizontalHeader()->isVisibleTo(&g));
  EXPECT_FALSE(view->verticalHeader()->isVisibleTo(&g));

  g.setFixedCols(1);
  EXPECT_EQ(m->columnCount(), 1);
  EXPECT_EQ(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), u"A"_qs);
}

// A bar separates columns; a leading ^, < or > sets centre, left or right alignment and is not
// shown; formatString gives back the text as it was set.
TEST_F(FlexGridTest, FormatStringSetsColumnsHeadingsAndAlignment) {
  struct Case {
    const char* name;
    QString format;
    QStringList headings;
    QList<Qt::Alignment> align;
  } cases[] = {
      {"plain headings keep the default alignment",
       u"物料代號|物 料 名 稱|單位"_qs,
       {"物料代號", "物 料 名 稱", "單位"},
       {{}, {}, {}}},
      {"marks align and are not shown",
       u"^週日|<左|>右"_qs,
       {"週日", "左", "右"},
       {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlexGrid grid;
    grid.setFormatString(c.format);
    ASSERT_EQ(grid.cols(), c.headings.size());
    for (int i = 0; i < grid.cols(); ++i) {
      EXPECT_EQ(grid.textMatrix(0, i), c.headings[i]);
      EXPECT_EQ(grid.colAlignment(i), c.align[i]);
      EXPECT_GT(grid.colWidth(i), 0);
    }
    EXPECT_EQ(grid.formatString(), c.format);
  }

  FlexGrid withRows;
  // The part after the semicolon sets texts down column 0, one per row, so three items give three
  // rows and the last, 二, lands in row 2.
  withRows.setFormatString(u"|甲|乙;|一|二"_qs);
  EXPECT_EQ(withRows.rows(), 3);
  EXPECT_EQ(withRows.textMatrix(2, 0), u"二"_qs);
}

// Grid row 2 is view row 1; a height of -1 shows the row again.
TEST_F(FlexGridTest, RowHeightOfOneTwipHidesTheRow) {
  g.setCols(1);
  for (int i = 0; i < 3; ++i) g.addItem(u"r"_qs);
  g.setRowHeight(2, 1);
  EXPECT_TRUE(view->isRowHidden(1));
  EXPECT_EQ(g.rowHeight(2), 1);
  g.setRowHeight(3, 600);
  EXPECT_EQ(g.rowHeight(3), 600);
  EXPECT_EQ(view->rowHeight(2), twipsToPx(600));
  g.setRowHeight(2, -1);
  EXPECT_FALSE(view->isRowHidden(1));
}

// The hidden row, the column width and the current row must all survive the 100,001 rows added
// with redraw off.
TEST_F(FlexGridTest, RedrawOffBatchesLargeLoadsAndKeepsSizes) {
  g.setCols(3);
  g.addItem(u"first"_qs);
  g.setRowHeight(1, 1);
  g.setColWidth(1, 1500);
  g.setRedraw(false);
  EXPECT_FALSE(g.updatesEnabled());
  for (int i = 0; i < 100000; ++i) g.addItem(QString::number(i) + u"\tname\t"_qs);
  g.addItem(u"inserted"_qs, 2);
  g.setRow(5);
  g.setRedraw(true);
  EXPECT_TRUE(g.updatesEnabled());
  // The heading, first, 100,000 numbered lines and inserted; the view holds all but the heading.
  EXPECT_EQ(g.rows(), 100003);
  EXPECT_EQ(view->model()->rowCount(), 100002);
  EXPECT_EQ(g.textMatrix(2, 0), u"inserted"_qs);
  EXPECT_EQ(g.textMatrix(100002, 0), u"99999"_qs);
  EXPECT_TRUE(view->isRowHidden(0)) << "a hidden row stays hidden through the batch";
  EXPECT_EQ(view->columnWidth(1), twipsToPx(1500));
  // Current grid row 5 is view row 4.
  EXPECT_EQ(view->currentIndex().row(), 4);
}

// The current cell flows both ways: select moves the view, and the view's current index moves
// row() and col().
TEST_F(FlexGridTest, CurrentCellFollowsTheViewAndRemoveItem) {
  g.setCols(2);
  for (int i = 1; i <= 3; ++i) g.addItem(QString::number(i));
  g.select(2, 1);
  EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));
  view->setCurrentIndex(view->model()->index(2, 0));  // as a click or arrow key would
  EXPECT_EQ(g.row(), 3);
  EXPECT_EQ(g.col(), 0);
  // Without a row argument one row goes, and the current row becomes 2, the last one.
  g.removeItem();
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.row(), 2);
  g.setTextMatrix(1, 0, u"x"_qs);
  g.setCellForeColor(1, 0, Qt::red);
  g.clearCells();
  EXPECT_EQ(g.textMatrix(1, 0), u""_qs);
  EXPECT_FALSE(g.cellForeColor(1, 0).isValid());
  EXPECT_EQ(g.rows(), 3);
}

// need is the widest text's pixel advance in the view's font, turned into twips. Column 1 holds
// only empty texts and has to stay narrower.
TEST_F(FlexGridTest, AutoSizeFitsTheWidestText) {
  g.setCols(2);
  g.addItem(u"短\t"_qs);
  g.addItem(u"這是一段比較長的說明文字\t"_qs);
  g.setColWidth(0, 100);
  g.autoSize(0, 1);
  const int need =
      pxToTwips(QFontMetrics(view->font()).horizontalAdvance(u"這是一段比較長的說明文字"_qs));
  EXPECT_GE(g.colWidth(0), need);
  EXPECT_LT(g.colWidth(1), need);
}

// The columns are given last first, and the cell's longer second line decides the width, not its
// first.
TEST_F(FlexGridTest, AutoSizeMeasuresEachLineOfATextInEitherOrder) {
  g.setCols(2);
  g.addItem(u"x\t短\n這是一段比較長的說明文字\n"_qs);
  g.addItem(u"y\t"_qs);
  g.autoSize(1, 0);
  const int longLine =
      pxToTwips(QFontMetrics(view->font()).horizontalAdvance(u"這是一段比較長的說明文字"_qs));
  EXPECT_GE(g.colWidth(1), longLine);
  EXPECT_LT(g.colWidth(0), longLine);
  // The widest line alone decides: the same width as for that line on its own.
  FlexGrid single;
  single.setCols(2);
  single.addItem(u"x\t這是一段比較長的說明文字"_qs);
  single.autoSize(0, 1);
  EXPECT_EQ(g.colWidth(1), single.colWidth(1));
}

TEST_F(FlexGridTest, AutoSizeFitsATextOutrankedByManyKernedOnes) {
  // Many distinct kerned texts rank first by their character-by-character estimate but
  // shape narrower; behind them comes a plain text, estimated a little narrower than they
  // are but wider than they shape. The width has to hold it, however many texts rank
  // before it.
  const QFontMetricsF fm(view->font());
  // Adds up the advance of each character alone, which leaves out any kerning between pairs.
  const auto estimate = [&](const QString& t) {
    qreal e = 0;
    for (QChar ch : t) e += fm.horizontalAdvance(ch);
    return e;
  };
  const QString kerned = u"AVAVAVAVAVAVAVAV"_qs;
  QString plain;
  while (estimate(plain + u'0') < estimate(kerned + u"000"_qs)) plain += u'0';
  // The case holds only if plain shapes at least two pixels wider than the kerned texts.
  if (fm.horizontalAdvance(plain) < fm.horizontalAdvance(kerned + u"000"_qs) + 2)
    GTEST_SKIP() << "the grid's font does not kern A and V enough to build the case";
  g.setCols(1);
  // 200 distinct kerned texts, each ranking above plain by its estimate.
  for (int i = 0; i < 200; ++i) g.addItem(kerned + QString::number(100 + i));
  g.addItem(plain);
  g.autoSize(0);
  FlexGrid single;
  single.setCols(1);
  single.addItem(plain);
  single.autoSize(0);
  EXPECT_GE(g.colWidth(0), single.colWidth(0));
}

TEST_F(FlexGridTest, AutoSizeOfManyRowsFitsTheWidestLineWhereverItStands) {
  // Thousands of lines that estimate alike (distinct codes, one text repeated) beside
  // the widest one: sizing keeps only a few lines per column, and must keep that one.
  const QString widest = u"這是一段比較長的說明文字"_qs;
  struct Case {
    const char* name;
    std::function<void(FlexGrid&)> fill;
  } cases[] = {
      {"after distinct codes",
       [&](FlexGrid& x) {
         // Pads to five digits, A00000 to A04999, so the codes are distinct but estimate alike.
         for (int i = 0; i < 5000; ++i) x.addItem(u"A%1"_qs.arg(i, 5, 10, QChar(u'0')));
         x.addItem(widest);
       }},
      {"before distinct codes",
       [&](FlexGrid& x) {
         x.addItem(widest);
         for (int i = 0; i < 5000; ++i) x.addItem(u"A%1"_qs.arg(i, 5, 10, QChar(u'0')));
       }},
      {"amid one text repeated",
       [&](FlexGrid& x) {
         for (int i = 0; i < 5000; ++i) x.addItem(i == 2500 ? widest : u"說明文字"_qs);
       }},
  };
  FlexGrid single;
  single.setCols(1);
  single.addItem(widest);
  single.autoSize(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlexGrid x;
    x.setCols(1);
    x.setRedraw(false);
    c.fill(x);
    x.setRedraw(true);
    x.autoSize(0);
    // The widest line alone decides, wherever it stands among the others.
    EXPECT_EQ(x.colWidth(0), single.colWidth(0));
  }
}

// The grid is no Qt view: a caller cannot reach the view's pixel sizes or model rows
// through it and mistake them for the grid's twips and rows.
static_assert(!std::is_base_of_v<QAbstractItemView, FlexGrid>);

// A grid on screen, used as a person uses it: presses and releases of the mouse on the
// cells and the headings of the view inside it.
class ShownGridTest : public FlexGridTest {
 protected:
  // Three headed columns and 40 rows in a 300 by 200 pixel window, shown and waited on, so
  // visualRect and the clicks match what is painted.
  void SetUp() override {
    FlexGridTest::SetUp();
    g.setFormatString(u"代號|名稱|單位"_qs);
    for (int i = 1; i <= 40; ++i) g.addItem(u"A%1\t品名%1\t個"_qs.arg(i));
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  }
  // The middle of grid cell (r, c) as the view shows it now.
  QPoint cellMiddle(int r, int c) const {
    // Takes off the fixed rows and columns to turn grid coordinates into model ones.
    return view->visualRect(view->model()->index(r - g.fixedRows(), c - g.fixedCols())).center();
  }
  void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // Cell rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the grid.
    QTest::mouseClick(view->viewport(), button, {}, at);
  }
};

TEST_F(ShownGridTest, AHiddenColumnStaysHiddenWhateverSizesItAfterwards) {
  g.addItem(u"A\tlong text of the hidden column\tC"_qs);
  g.setColHidden(1, true);
  ASSERT_TRUE(view->isColumnHidden(1));
  // A width set on the column, an autoSize over a range that takes it in, and a refill with redraw
  // off.
  const std::function<void()> sizings[] = {
      [&] { g.setColWidth(1, 1500); },
      [&] { g.autoSize(0, 2); },
      [&] {  // a fill with redraw off resets the view and sizes the columns again
        g.setRedraw(false);
        g.addItem(u"B\tmore\tD"_qs);
        g.setRedraw(true);
      },
  };
  for (size_t i = 0; i < std::size(sizings); ++i) {
    SCOPED_TRACE(i);
    sizings[i]();
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_TRUE(g.colHidden(1));
    EXPECT_FALSE(view->isColumnHidden(2));
  }
  g.setColHidden(1, false);
  EXPECT_FALSE(view->isColumnHidden(1));
  // Shown again, the column gets a width back.
  EXPECT_GT(view->columnWidth(1), 0);
}

TEST_F(ShownGridTest, ClickedFollowsLeftClicksOnCellsOnly) {
  g.setRows(4);  // room below the last row
  int clicks = 0;
  QPoint currentAtClick;
  QObject::connect(&g, &FlexGrid::clicked, [&] {
    ++clicks;
    // Holds column as x and row as y at the moment the signal comes.
    currentAtClick = {g.col(), g.row()};
  });
  const struct {
    const char* name;
    std::function<QPoint()> at;
    Qt::MouseButton button;
    int clicks;
  } cases[] = {
      {"left click on a cell", [&] { return cellMiddle(2, 1); }, Qt::LeftButton, 1},
      {"right click on a cell", [&] { return cellMiddle(3, 2); }, Qt::RightButton, 0},
      {"left click below the last row", [&] { return QPoint(10, view->viewport()->height() - 3); },
       Qt::LeftButton, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    // Starts each click from cell (1, 0), so any move the click makes shows.
    g.setRow(1);
    g.setCol(0);
    click(c.at(), c.button);
    EXPECT_EQ(clicks, c.clicks);
  }
  // The left click made its cell current before it was reported.
  g.setRow(1);
  click(cellMiddle(3, 2));
  // Column 2, row 3: the cell was current before clicked was sent.
  EXPECT_EQ(currentAtClick, QPoint(2, 3));
  EXPECT_EQ(g.row(), 3);
  EXPECT_EQ(g.col(), 2);
}

// A left click on a heading makes row 0 current and sends clicked and rowColChanged once each;
// since row 0 is no model row, the view has no current index.
TEST_F(ShownGridTest, HeadingClickMakesTheHeadingRowCurrent) {
  QSignalSpy clicks(&g, &FlexGrid::clicked);
  QSignalSpy moves(&g, &FlexGrid::rowColChanged);
  g.select(5, 1);
  // Drops the move recorded by select, so only the heading click counts.
  moves.clear();
  QHeaderView* heading = view->horizontalHeader();
  QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                    QPoint(heading->sectionViewportPosition(1) + 5, heading->height() / 2));
  EXPECT_EQ(g.row(), 0);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(moves.count(), 1);
  EXPECT_FALSE(view->currentIndex().isValid()) << "no data row stays current";
  // A right click on the heading is no click.
  QTest::mouseClick(heading->viewport(), Qt::RightButton, {},
                    QPoint(heading->sectionViewportPosition(1) + 5, heading->height() / 2));
  EXPECT_EQ(clicks.count(), 1);
}

// Heights are given in twips; a height of 1 or 0 hides the row, and a shown row gets twipsToPx of
// its twips.
TEST_F(ShownGridTest, RowHeightsAreTwipsOnScreen) {
  const struct {
    const char* name;
    int row, twips;
    int shownPx;  // 0: the row is not shown
  } cases[] = {
      {"a tall row", 2, 600, twipsToPx(600)},
      {"one twip hides", 3, 1, 0},
      {"no height hides", 4, 0, 0},
      {"a row of two lines", 5, 540, twipsToPx(540)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.setRowHeight(c.row, c.twips);
    EXPECT_EQ(g.rowHeight(c.row), c.twips);
    EXPECT_EQ(g.rowHidden(c.row), c.shownPx == 0);
    EXPECT_EQ(view->isRowHidden(c.row - 1), c.shownPx == 0);
    if (c.shownPx) {
      EXPECT_EQ(view->rowHeight(c.row - 1), c.shownPx);
    }
  }
  // A click just below row 2 lands on row 5: rows 3 and 4 are not there for the user.
  g.setTopRow(1);
  // Row 2 is at the top and 600 twips tall; rows 3 and 4 are hidden, so the point just below row 2
  // falls on row 5.
  click(QPoint(10, view->rowViewportPosition(1) + twipsToPx(600) + 2));
  EXPECT_EQ(g.row(), 5);
  g.setRowHeight(3, -1);
  EXPECT_FALSE(view->isRowHidden(2)) << "the default height shows the row again";
}

TEST_F(ShownGridTest, ScrollingMovesTopRowAndLeftColumn) {
  // Wide columns give the horizontal scroll bar room to move.
  for (int c = 0; c < g.cols(); ++c) g.setColWidth(c, 3000);
  g.setTopRow(20);
  EXPECT_EQ(g.topRow(), 20);
  click(QPoint(10, 3));
  EXPECT_EQ(g.row(), 20) << "the first row shown is the one clicked at the top";

  // The user drags the scroll bars to their ends.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  EXPECT_GT(g.topRow(), 20);
  // topRow is the view's first visible model row plus the fixed rows; leftCol follows the columns
  // the same way.
  EXPECT_EQ(g.topRow(), view->rowAt(0) + g.fixedRows());
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
  EXPECT_GT(g.leftCol(), 0);
  EXPECT_EQ(g.leftCol(), view->columnAt(0) + g.fixedCols());

  g.setLeftCol(0);
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
  click(QPoint(5, view->viewport()->height() / 2));
  EXPECT_EQ(g.col(), 0);
}

TEST_F(ShownGridTest, RedrawOffHoldsTheViewUntilItGoesOn) {
  g.setRedraw(false);
  EXPECT_FALSE(view->updatesEnabled());
  for (int i = 0; i < 5; ++i) g.addItem(u"NEW%1"_qs.arg(i));
  // The grid already has 45 data rows while the view still counts 40.
  EXPECT_EQ(view->verticalHeader()->count(), 40) << "the view sees the rows once redraw is on";
  g.setRedraw(true);
  EXPECT_TRUE(view->updatesEnabled());
  EXPECT_EQ(view->verticalHeader()->count(), 45);
  // Brings row 45 into sight, so its middle can be clicked.
  g.setTopRow(45);
  click(cellMiddle(45, 0));
  EXPECT_EQ(g.row(), 45);
  EXPECT_EQ(g.textMatrix(g.row(), 0), u"NEW4"_qs);
}

}  // namespace
}  // namespace mat
