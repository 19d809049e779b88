/*
 * Runs the grid loaders against each database backend, then the row add and delete helpers on a
 * plain grid. Each loader case starts from three STK records and a five-column grid holding a
 * heading cell and one leftover row, so a test can tell whether a call emptied, kept or appended
 * to the grid. The tests expect row marks of 9 for loaded rows, 1 for an added row, 2 for a
 * renumbered row and -1 for a deleted stored row.
 */
#include "forms/grid_loading.h"

#include <gtest/gtest.h>

#include "app/globals.h"
#include "db/client.h"
#include "forms/flex_grid.h"
#include "support/db_fixture.h"

namespace mat {
namespace {

// Row 0 is the heading, so only data rows are read, each row's data value taken as its int mark.
QList<int> marks(const FlexGrid& g) {
  QList<int> out;
  for (int r = 1; r < g.rows(); ++r) out << g.rowData(r).toInt();
  return out;
}

QStringList column(const FlexGrid& g, int c) {
  QStringList out;
  for (int r = 1; r < g.rows(); ++r) out << g.textMatrix(r, c);
  return out;
}

// Three materials; A02 has no name and no dates.
class GridLoadingTest : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    for (const char* sql : {
             "INSERT INTO STK (STKNo, STKName, BuyDate, UpdDate) VALUES "
             "('A01', '螺絲', '2004/05/07', '2004/05/07 10:11:12')",
             "INSERT INTO STK (STKNo, STKName) VALUES ('A02', NULL)",
             "INSERT INTO STK (STKNo, STKName, BuyDate, UpdDate) VALUES "
             "('A03', '墊圈', '2009/02/01', '2009/02/01 08:00:00')",
         })
      cnn->Execute(QString::fromUtf8(sql));
    // Five columns and a heading text let the tests check that loaders reset the column count to
    // the query's fields yet leave row 0's text alone.
    g.setCols(5);
    g.setTextMatrix(0, 0, u"代號"_qs);
    // The error test expects this leftover row to survive a failed load.
    g.addItem(u"old row"_qs);
  }
  FlexGrid g;
  const QString twoFields = u"SELECT STKNo, STKName FROM STK ORDER BY STKNo"_qs;
};

TEST_P(GridLoadingTest, FGLoadFillsOneRowPerRecord) {
  int count = -1;
  ASSERT_TRUE(FGLoad(&g, twoFields, &count));
  EXPECT_EQ(g.cols(), 2);
  EXPECT_EQ(g.rows(), 4);
  // The count is the grid's row count: 3 records plus the heading row gives 4.
  EXPECT_EQ(count, 4) << "records + 1";
  EXPECT_EQ(column(g, 0), QStringList({"A01", "A02", "A03"}));
  EXPECT_EQ(column(g, 1), QStringList({"螺絲", "", "墊圈"}));
  EXPECT_EQ(marks(g), QList<int>({9, 9, 9}));
  EXPECT_EQ(g.textMatrix(0, 0), u"代號"_qs) << "heading row untouched";
  EXPECT_EQ(g.row(), 1);
  EXPECT_TRUE(g.redraw());
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// FGList writes the field names into row 0 and takes each column's data type from its field.
TEST_P(GridLoadingTest, FGListWritesFieldNamesAndTypes) {
  int count = -1;
  ASSERT_TRUE(FGList(&g, u"SELECT STKNo, BuyDate, BuyPrice FROM STK ORDER BY STKNo"_qs, &count));
  EXPECT_EQ(count, 3) << "records, without the heading row";
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(g.textMatrix(0, 0).toUpper(), u"STKNO"_qs);
  EXPECT_EQ(g.textMatrix(0, 1).toUpper(), u"BUYDATE"_qs);
  EXPECT_EQ(g.colDataType(0), flexDTString);
  EXPECT_EQ(g.colDataType(1), flexDTDate);
  EXPECT_EQ(g.colDataType(2), flexDTVariant);

  // An empty result returns false with count 0 and leaves only the heading row, yet the columns
  // and their types still follow the query.
  EXPECT_FALSE(FGList(&g, u"SELECT STKNo, BuyDate FROM STK WHERE 1 = 0"_qs, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(g.cols(), 2);
  EXPECT_EQ(g.colDataType(1), flexDTDate);
}

// Under CC/MM/DD the date field is shown converted, 2004/05/07 as 93/05/07, while the UpdDate
// stamp stays in its stored form.
TEST_P(GridLoadingTest, LoadFGShowsDatesInDisplayFormButStampsAsStored) {
  gvCalendar = u"CC/MM/DD"_qs;
  gvDateSep = u"/"_qs;
  ASSERT_TRUE(LoadFG(&g, u"SELECT STKNo, BuyDate, UpdDate FROM STK ORDER BY STKNo"_qs));
  EXPECT_EQ(column(g, 1), QStringList({"93/05/07", "", "98/02/01"}));
  EXPECT_EQ(column(g, 2), QStringList({"2004/05/07 10:11:12", "", "2009/02/01 08:00:00"}));

  // Appending one record below the four existing rows gives 5, and row 1 becomes current again.
  ASSERT_TRUE(LoadFG(&g, u"SELECT STKNo, BuyDate, UpdDate FROM STK WHERE STKNo = 'A01'"_qs, true));
  EXPECT_EQ(g.rows(), 5) << "appended";
  EXPECT_EQ(g.row(), 1);
  EXPECT_FALSE(LoadFG(&g, u"SELECT STKNo FROM STK WHERE 1 = 0"_qs));
  EXPECT_EQ(g.rows(), 1) << "emptied when not appending";
}

TEST_P(GridLoadingTest, FGLoadRSTTakesTheCallersOpenRowSet) {
  Recordset rs;
  rs.Open(u"SELECT STKNo, BuyDate FROM STK ORDER BY STKNo"_qs, *cnn);
  // This format is cleared by the load, and the column takes its data type from the field instead.
  g.setColFormat(1, u"#,##0"_qs);
  int count = -1;
  ASSERT_TRUE(FGLoadRST(&g, &rs, &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(g.colDataType(1), rs.Fields(1).Type());
  EXPECT_EQ(g.colFormat(1), u""_qs);
  EXPECT_EQ(rs.State(), adStateOpen) << "the caller's row set stays open";
  EXPECT_TRUE(rs.Eof());

  FlexGrid untouched;
  untouched.addItem(u"x"_qs);
  // A row set at its end or closed makes FGLoadRST return false, leaving the grid's two rows and
  // showing no box.
  EXPECT_FALSE(FGLoadRST(&untouched, &rs, &count)) << "at its end";
  rs.Close();
  EXPECT_FALSE(FGLoadRST(&untouched, &rs, &count)) << "closed";
  EXPECT_EQ(untouched.rows(), 2);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(GridLoadingTest, FGLoadRowReplacesTheCurrentRow) {
  ASSERT_TRUE(FGLoad(&g, twoFields));
  g.setRow(2);
  int count = -1;
  ASSERT_TRUE(FGLoadRow(
      &g, u"SELECT STKNo, STKName FROM STK WHERE STKNo <> 'A02' ORDER BY STKNo"_qs, &count));
  EXPECT_EQ(count, 2);
  // Row 2 (A02) is replaced by the records A01 and A03, turning A01, A02, A03 into A01, A01, A03,
  // A03; the count is the 2 records.
  EXPECT_EQ(column(g, 0), QStringList({"A01", "A01", "A03", "A03"}));
  EXPECT_EQ(g.row(), 3) << "the last inserted row";
  EXPECT_EQ(marks(g), QList<int>({9, 9, 9, 9}));

  EXPECT_FALSE(LoadFGRow(&g, u"SELECT STKNo FROM STK WHERE 1 = 0"_qs));
  EXPECT_EQ(g.rows(), 5) << "nothing found: the grid stays";
  g.setRow(0);
  EXPECT_FALSE(FGLoadRow(&g, twoFields))
      << "no data row current: the heading row is never replaced";
  EXPECT_EQ(g.textMatrix(0, 0), u"代號"_qs);
}

// A query on a missing field must make each loader return false, show one box naming the routine,
// with the SQL for all but LoadFGRow, turn redraw back on and keep the old row.
TEST_P(GridLoadingTest, DatabaseErrorsAreReportedWithTheSql) {
  struct Case {
    const char* name;
    std::function<bool()> run;
    const char16_t* label;
  } cases[] = {
      {"FGLoad", [&] { return FGLoad(&g, u"SELECT nope FROM STK"_qs); },
       u"(FGLoad\r\npvSQL:SELECT nope FROM STK)"},
      {"FGList", [&] { return FGList(&g, u"SELECT nope FROM STK"_qs); },
       u"(FGList\r\npvSQL:SELECT nope FROM STK)"},
      {"LoadFG", [&] { return LoadFG(&g, u"SELECT nope FROM STK"_qs); },
       u"(LoadFG\r\npvSQL:SELECT nope FROM STK)"},
      {"LoadFGRow",
       [&] {
         // A data row is current, so the failure comes from the query and not from row 0 being
         // current.
         g.setRow(1);
         return LoadFGRow(&g, u"SELECT nope FROM STK"_qs);
       },
       u"(basADOFG_LoadFGRow)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    EXPECT_FALSE(c.run());
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.contains(QString::fromUtf16(c.label)))
        << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(g.redraw());
    EXPECT_EQ(g.textMatrix(1, 0), u"old row"_qs) << "the grid keeps its rows";
  }
}

INSTANTIATE_TEST_SUITE_P(Db, GridLoadingTest, MAT_DB_BACKENDS);

class RowEditingTest : public test::MatTest {
 protected:
  // Rows 1 to n numbered in column 0 with the given marks.
  void rowsWithMarks(const QList<int>& m) {
    g.setCols(2);
    for (int i = 0; i < m.size(); ++i) {
      // Column 0 holds the number i + 1; a tab separates the cells in addItem text.
      g.addItem(QString::number(i + 1) + u"\tx"_qs);
      g.setRowData(i + 1, m[i]);
    }
  }
  FlexGrid g;
};

// The appended row is marked 1 and made current; with two live rows and one marked -1 above it,
// the sequence cell gets 3.
TEST_F(RowEditingTest, FGAddItemNumbersTheNewRow) {
  struct Case {
    const char* name;
    int seqCol;
    QStringList cells;
  } cases[] = {
      {"sequence in column 1", 1, {"", "3"}},
      {"sequence in column 0", 0, {"3", ""}},
      {"no sequence column", -1, {"-1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlexGrid grid;
    grid.setCols(2);
    for (int m : {9, 9, -1}) {
      grid.addItem(u"a\tb"_qs);
      grid.setRowData(grid.rows() - 1, m);
    }
    FGAddItem(&grid, c.seqCol);
    ASSERT_EQ(grid.rows(), 5);
    EXPECT_EQ(QStringList({grid.textMatrix(4, 0), grid.textMatrix(4, 1)}), c.cells);
    EXPECT_EQ(grid.rowData(4).toInt(), 1);
    EXPECT_EQ(grid.row(), 4);
  }
}

// Second case traced: rows 1 to 4 marked 9 with row 2 current; row 2 is marked -1 and shrunk to
// height 1, rows 3 and 4 are renumbered 2 and 3 with mark 2, and row 3 becomes current. An added
// row (mark 1) is removed instead, and rows marked -1 are neither renumbered nor made current.
TEST_F(RowEditingTest, FGDelItemByRowState) {
  struct Case {
    const char* name;
    QList<int> before;
    int current;
    int seqCol;
    QList<int> after;
    QStringList numbers;
    int newCurrent;
    bool hidden;
  } cases[] = {
      {"added row removed, the row below renumbered",
       {9, 1, 9},
       2,
       0,
       {9, 2},
       {"1", "2"},
       2,
       false},
      {"stored row hidden and renumbered",
       {9, 9, 9, 9},
       2,
       0,
       {9, -1, 2, 2},
       {"1", "2", "2", "3"},
       3,
       true},
      {"no sequence column: current row stays", {2}, 1, -1, {-1}, {"1"}, 1, true},
      {"nothing below: next current above",
       {9, 9, -1},
       2,
       0,
       {9, -1, -1},
       {"1", "2", "3"},
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // g is shared by all cases, so each starts from the heading row alone.
    g.setRows(1);
    rowsWithMarks(c.before);
    g.setRow(c.current);
    FGDelItem(&g, c.seqCol);
    EXPECT_EQ(marks(g), c.after);
    EXPECT_EQ(column(g, 0), c.numbers);
    EXPECT_EQ(g.row(), c.newCurrent);
    if (c.hidden) {
      EXPECT_EQ(g.rowHeight(c.current), 1);
    }
    EXPECT_TRUE(g.redraw());
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A row already marked -1 gets a question box and keeps its mark; a grid with no data row gets no
// box at all.
TEST_F(RowEditingTest, FGDelItemOnADeletedRowAsksNothingChanges) {
  rowsWithMarks({9, -1});
  g.setRow(2);
  FGDelItem(&g, 0);
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, u"ErrorFGDelItem"_qs);
  EXPECT_EQ(ui.boxes[0].style, vbOKOnly + vbQuestion);
  EXPECT_EQ(marks(g), QList<int>({9, -1}));

  FlexGrid empty;
  FGDelItem(&empty, 0);
  EXPECT_EQ(ui.boxes.size(), 1) << "no data row: nothing happens";
}

}  // namespace
}  // namespace mat
