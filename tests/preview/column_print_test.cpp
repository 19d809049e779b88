// Column-layout printing: the columns chosen on a grid become the table of a report on
// the preview windows.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "forms/flex_grid.h"
#include "forms/forms_test_support.h"
#include "preview/column_print.h"
#include "preview/frm_print.h"
#include "preview/frm_print_sign.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "support/fixtures.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

// Every test starts from the same three-column grid: row 0 holds the headings and rows 1 to 3 hold
// cells named r<row>c<col>, so a printed cell can be found by its text. Each column gets its own
// width and alignment so that the layout string shows which column went where.
class ColumnPrintTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    grid.setCols(3);
    grid.setRows(4);
    // The three arrays are read by column index. The widths 1000, 1500 and 800 add up to the 3300
    // checked later, and the three alignments show up in the layout as '<', '>' and '^'.
    const char16_t* heads[] = {u"代號", u"金額", u"日期"};
    const int widths[] = {1000, 1500, 800};
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (int c = 0; c < 3; ++c) {
      grid.setTextMatrix(0, c, QString::fromUtf16(heads[c]));
      grid.setColWidth(c, widths[c]);
      grid.setColAlignment(c, aligns[c]);
      for (int r = 1; r < 4; ++r) grid.setTextMatrix(r, c, u"r%1c%2"_s.arg(r).arg(c));
    }
  }
  // Runs a printer while its modal window is closed again as soon as it shows.
  template <class Print>
  bool printAndClose(ReportWindow& w, Print&& print) {
    // The closer is held in a local so that it stays in force for the whole call to print().
    auto closer = test::whenModal(&w, [&] { w.hide(); });
    return print();
  }
  FlexGrid grid;
};

// SetPrintField toggles the mark on one column. A marked column carries "RPT" in its column data
// and a red heading. With `all` set, one call marks every column. buildColumnLayout turns the
// marked, visible columns into a layout of alignment sign and width, the headings, and the total
// width. Once ReturnPrintField has cleared every mark, it throws instead of returning an empty
// layout.
TEST_F(ColumnPrintTest, ChosenColumnsMakeTheLayoutAndTheirHeadingsRed) {
  bool all = false;
  SetPrintField(&grid, 1, all);
  EXPECT_EQ(grid.colData(1).toString(), u"RPT"_s);
  EXPECT_EQ(grid.cellForeColor(0, 1), QColor(255, 0, 0));
  SetPrintField(&grid, 1, all);  // toggled back
  EXPECT_EQ(grid.colData(1).toString(), QString());
  all = true;
  // With all == true, marking column 0 marks all three, as the full layout below shows.
  SetPrintField(&grid, 0, all);
  const ColumnLayout t = buildColumnLayout(grid, true);
  EXPECT_EQ(t.layout, u"<1000|>1500|^800;"_s);
  EXPECT_EQ(t.heading, u"代號|金額|日期;"_s);
  // 1000 + 1500 + 800.
  EXPECT_EQ(t.width, 3300);
  grid.setColHidden(1, true);  // hidden: never printed, marked or not
  EXPECT_EQ(buildColumnLayout(grid, true).layout, u"<1000|^800;"_s);
  grid.setColAlignment(2, {});  // general: left
  EXPECT_EQ(buildColumnLayout(grid, false).layout, u"<1000|<800;"_s);
  ReturnPrintField(&grid);
  // No marked column is left, so this throws; the empty box list below shows that no message is
  // shown along with it.
  EXPECT_THROW(buildColumnLayout(grid, true), RunError);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(ColumnPrintTest, PrintReportBuildsTheKeptLinesAndFailsWithoutColumns) {
  bool all = true;
  SetPrintField(&grid, 0, all);
  // A height of 0 hides row 2. Each printer keeps or drops it, and the row counts below tell the
  // two apart.
  grid.setRowHeight(2, 0);  // PrintReport prints hidden rows, PrintReportSign skips them
  frmPrint& w = frmPrint::Default();
  ASSERT_TRUE(printAndClose(w, [&] { return PrintReport(&grid, u"清單"_s, u"副標"_s, 9); }));
  EXPECT_EQ(w.fgList->cols(), 40);
  EXPECT_EQ(w.fgList->rows(), 6);  // title, subtitle, heading, three rows
  EXPECT_EQ(w.fgList->textMatrix(0, 0), u"清單"_s);
  EXPECT_EQ(w.fgList->textMatrix(2, 1), u"金額"_s);
  EXPECT_EQ(w.vsp->orientation(), PrintDoc::Portrait);
  EXPECT_TRUE(test::findText(*w.vsp, 1, u"r2c1"_s));

  frmPrintSign& s = frmPrintSign::Default();
  // A std::nullopt title falls back to the default title checked just below.
  ASSERT_TRUE(printAndClose(s, [&] { return PrintReportSign(&grid, std::nullopt, u"副標"_s, 9); }));
  EXPECT_EQ(s.fgList->cols(), 5);
  EXPECT_EQ(s.fgList->rows(), 4);  // title, heading, rows 1 and 3
  EXPECT_EQ(s.fgList->textMatrix(0, 0), u"物料資料列印"_s);
  EXPECT_FALSE(test::findText(*s.vsp, 1, u"r2c1"_s));

  ReturnPrintField(&grid);
  // PrintReport with no marked column returns false and shows one box, whose text names the
  // routine that failed.
  EXPECT_FALSE(PrintReport(&grid));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"(fmWAG475_PrintReport)"_s));
}

// '|' and ';' are the table's own separators. A cell holding them is printed and kept with the
// fullwidth forms instead, so it does not split into extra cells and r1c1 stays in column 1.
TEST_F(ColumnPrintTest, ACellHoldingTheTableSeparatorsStaysOneCell) {
  bool all = true;
  SetPrintField(&grid, 0, all);
  grid.setTextMatrix(1, 0, u"A|B;C"_s);
  frmPrint& w = frmPrint::Default();
  ASSERT_TRUE(printAndClose(w, [&] { return PrintReport(&grid, u"清單"_s); }));
  EXPECT_TRUE(test::findText(*w.vsp, 1, u"A｜B；C"_s));
  EXPECT_TRUE(test::findText(*w.vsp, 1, u"r1c1"_s)) << "the row's next cell stays in its column";
  EXPECT_EQ(w.fgList->textMatrix(2, 0), u"A｜B；C"_s);  // after the title and the heading
  EXPECT_EQ(w.fgList->textMatrix(2, 1), u"r1c1"_s);
}

// Widths 9000 + 1500 + 800 = 11,300 turn the page to landscape without a box. At 20000 + 1500 +
// 800 = 22,300 even landscape is too narrow: PrintReport still prints and returns true, but it
// shows kTooWideMessage as an information box.
TEST_F(ColumnPrintTest, WideGridsTurnLandscapeAndWarnWhenStillTooWide) {
  bool all = true;
  SetPrintField(&grid, 0, all);
  grid.setColWidth(0, 9000);  // 11,300 in all: too wide for portrait, fits landscape
  frmPrint& w = frmPrint::Default();
  ASSERT_TRUE(printAndClose(w, [&] { return PrintReport(&grid); }));
  EXPECT_EQ(w.vsp->orientation(), PrintDoc::Landscape);
  EXPECT_TRUE(ui.boxes.isEmpty());
  grid.setColWidth(0, 20000);
  ASSERT_TRUE(printAndClose(w, [&] { return PrintReport(&grid); }));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, QString::fromUtf16(kTooWideMessage));
  EXPECT_EQ(ui.boxes[0].style, vbInformation);
  ui.boxes.clear();
  frmPrintSign& s = frmPrintSign::Default();
  ASSERT_TRUE(printAndClose(s, [&] { return PrintReportSign(&grid); }));
  EXPECT_EQ(s.vsp->orientation(), PrintDoc::Landscape);
  EXPECT_TRUE(ui.boxes.isEmpty());  // the signed printer prints on without a word
}

}  // namespace
}  // namespace mat
