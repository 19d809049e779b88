// The report window's spreadsheet button: the kept lines on one sheet, typed cell by cell,
// the heading shaded; the save dialog, refused targets and overlong cells.
#include <QBoxLayout>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/clock.h"
#include "app/globals.h"
#include "forms/flex_grid.h"
#include "preview/frm_print.h"
#include "preview/preview_test_support.h"
#include "report/print_doc.h"
#include "support/fixtures.h"
#include "support/xlsx_read.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;
using test::kHeading;
using test::kLayout;

// Fixture for the spreadsheet button. Each test builds a report through buildReport, sets `answer`
// to the path the save dialog returns, clicks the button, and then reads the written file back or
// checks `dialogs` and `ui.boxes`.
class ReportXlsxTest : public test::PrintWindowTest {
 protected:
  // The base SetUp runs first so that these globals override its defaults. Every test starts with
  // Gregorian dates, and a test that wants another calendar changes gvCalendar after this, before
  // it builds its report.
  void SetUp() override {
    PrintWindowTest::SetUp();
    gvCalendar = u"YYYY/MM/DD"_s;
    gvDateSep = u"/"_s;
  }

  // Title, criteria line, heading and the rows, kept as the print button keeps them.
  void buildReport(const QStringList& rows) {
    // The title also gives the file name the save dialog proposes, which is 物料資料列印.xlsx in the
    // first test.
    w->fvHeader = u"物料資料列印"_s;
    w->vsp->startDoc();
    w->ResetPage(20);
    w->AddFGLine(w->fvHeader);
    // Each line goes twice: to the printed document, here with its CRLF, and through AddFGLine to
    // the kept lines without it. The spreadsheet is built from the kept lines, so its rows are 1
    // for the title, 2 for the criteria, 3 for the heading and 4 onward for the data.
    w->vsp->text(u"最近進貨日期 ：2004/05/01 - 2004/05/07\r\n"_s);
    w->AddFGLine(u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s);
    w->vsp->setTableSeparators(u"|;"_s);
    // The heading's yellow shade is what the tests later read back as fill FFFF00 on row 3.
    w->vsp->addTable(kLayout, QString(), kHeading, QColor(), QColor(Qt::yellow));
    w->AddFGLine(kHeading);
    for (const QString& row : rows) {
      // Data rows pass yellow only as the heading colour and no row colour, so data cells carry no
      // fill.
      w->vsp->addTable(kLayout, kHeading, row, QColor(Qt::yellow), QColor(), true);
      w->AddFGLine(row);
    }
    w->vsp->endDoc();
    w->show();
    // An ASSERT in a void helper only ends the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
};

TEST_F(ReportXlsxTest, ButtonFollowsThePdfButtonAndAsksForTheName) {
  auto* bar = qobject_cast<QBoxLayout*>(w->vsFrame->layout());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->indexOf(w->cmdSaveXlsx), bar->indexOf(w->cmdSavePdf) + 1);
  EXPECT_EQ(w->cmdSaveXlsx->objectName(), u"cmdSaveXlsx"_s);
  EXPECT_EQ(w->cmdSaveXlsx->text(), u"存Excel"_s);

  ASSERT_NO_FATAL_FAILURE(buildReport({u"A0001|六角螺栓|M6|支|12.5|2004/05/03|永豐五金行|;"_s}));
  EXPECT_TRUE(w->cmdSaveXlsx->isVisible());
  QTest::mouseClick(w->cmdSaveXlsx, Qt::LeftButton);  // cancelled: the default name comes back
  // Opened on the title with the type's extension, in the documents folder (here the
  // home folder, which has none) or the folder the last file went to.
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs[0].startsWith(u"Excel檔案(*.xlsx)|*.xlsx|所有檔案|*.*| / "_s))
      << dialogs[0].toStdString();
  EXPECT_TRUE(dialogs[0].endsWith(u"/物料資料列印.xlsx"_s)) << dialogs[0].toStdString();
  // A cancelled dialog writes nothing, not even a hidden temporary file.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());

  // The extension is added only to a name that has none. "list.XLSX" keeps its upper-case
  // extension and "a.b" keeps its foreign one.
  struct Case {
    QString chosen;
    QString written;
  } cases[] = {
      {tmpPath(u"清單"_s), tmpPath(u"清單.xlsx"_s)},  // the extension added
      {tmpPath(u"list.XLSX"_s), tmpPath(u"list.XLSX"_s)},
      {tmpPath(u"a.b"_s), tmpPath(u"a.b"_s)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    answer = c.chosen;
    QTest::mouseClick(w->cmdSaveXlsx, Qt::LeftButton);
    const test::XlsxRead x = test::readXlsx(c.written);
    EXPECT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    // B4 is the second field of the first data row, the row under title, criteria and heading.
    EXPECT_EQ(x.cell(u"B4"_s).value, u"六角螺栓"_s);
  }
  // None of the three saves raised a message box.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(ReportXlsxTest, KeptLinesAreTypedCellByCellUnderAShadedHeading) {
  ASSERT_NO_FATAL_FAILURE(buildReport({
      u"A0001|六角螺栓|M6|支|12.50|2004/05/03|永豐五金行|;"_s,
      u"007|墊圈||個|1,234.5|2004/5/4 13:30|大同,五金|急;"_s,
      u"B0002|彈簧||||||;"_s,
  }));
  answer = tmpPath(u"list.xlsx"_s);
  QTest::mouseClick(w->cmdSaveXlsx, Qt::LeftButton);
  EXPECT_TRUE(ui.boxes.isEmpty());
  const test::XlsxRead x = test::readXlsx(answer);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();

  EXPECT_EQ(x.cell(u"A1"_s).value, u"物料資料列印"_s);
  EXPECT_TRUE(x.style(u"A1"_s).bold);
  EXPECT_EQ(x.cell(u"A2"_s).value, u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s);
  EXPECT_EQ(x.cell(u"A2"_s).type, u"inlineStr"_s);
  EXPECT_EQ(x.frozenRows, 3) << "title, criteria and heading stay in place";
  // chopped(1) drops the heading's closing ';' before the split. The column letters built from
  // u'A' + c hold for at most 26 columns.
  const QStringList heads = kHeading.chopped(1).split(u'|');
  for (int c = 0; c < heads.size(); ++c) {
    const QString ref = QChar(u'A' + c) + u"3"_s;
    SCOPED_TRACE(ref.toStdString());
    EXPECT_EQ(x.cell(ref).value, heads[c]);
    EXPECT_EQ(x.style(ref).fill, u"FFFF00"_s);
  }
  EXPECT_TRUE(x.style(u"A4"_s).fill.isEmpty());

  // "007" stays text so its leading zeros survive. "12.50" becomes the number 12.5 with format
  // 0.00, keeping the two printed decimals, and "1,234.5" becomes 1234.5 with #,##0.0. "大同,五金" is
  // not numeric, so its comma is kept as text.
  test::expectXlsxCells(x, {
                               {"A4", "inlineStr", "A0001", "General"},
                               {"A5", "inlineStr", "007", "General"},
                               {"E4", "n", "12.5", "0.00"},  // the printed decimals kept
                               {"E5", "n", "1234.5", "#,##0.0"},
                               {"F4", "n", "38110", "yyyy/mm/dd"},
                               {"G4", "inlineStr", "永豐五金行", "General"},
                               {"G5", "inlineStr", "大同,五金", "General"},
                               {"H5", "inlineStr", "急", "General"},
                               {"A6", "inlineStr", "B0002", "General"},
                           });
  EXPECT_EQ(x.cell(u"F4"_s).value.toDouble(), test::xlsxSerial(2004, 5, 3));
  // 13:30 is 13.5 hours, so the serial carries a day fraction of 13.5 / 24 = 0.5625.
  EXPECT_DOUBLE_EQ(x.cell(u"F5"_s).value.toDouble(), test::xlsxSerial(2004, 5, 4) + 13.5 / 24);
  // Empty fields write no cell at all, rather than an empty one.
  EXPECT_FALSE(x.has(u"E6"_s));
  EXPECT_FALSE(x.has(u"I4"_s)) << "the grid's unused columns stay out";
}

// Under CC/MM/DD, "93/05/03" is read as year 93 of the Republic of China calendar, 93 + 1911 =
// 2004, and the same serial as 2004/05/03 is stored.
TEST_F(ReportXlsxTest, RocDatesGetTheirDisplayTextBeside) {
  gvCalendar = u"CC/MM/DD"_s;
  ASSERT_NO_FATAL_FAILURE(buildReport({
      u"A0001|六角螺栓|M6|支|12.5|93/05/03|永豐五金行|;"_s,
      u"A0002|墊圈|||3|||;"_s,
  }));
  answer = tmpPath(u"roc.xlsx"_s);
  QTest::mouseClick(w->cmdSaveXlsx, Qt::LeftButton);
  const test::XlsxRead x = test::readXlsx(answer);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"F3"_s).value, u"採購日期"_s);
  // An extra column holding the display text is inserted right after the date column, with its own
  // shaded heading. Later columns shift one to the right, so the supplier is in H, not G.
  EXPECT_EQ(x.cell(u"G3"_s).value, u"採購日期(民國)"_s);
  EXPECT_EQ(x.style(u"G3"_s).fill, u"FFFF00"_s);
  EXPECT_EQ(x.cell(u"F4"_s).value.toDouble(), test::xlsxSerial(2004, 5, 3));
  EXPECT_EQ(x.style(u"F4"_s).numFormat, u"yyyy/mm/dd"_s);
  EXPECT_EQ(x.cell(u"G4"_s).value, u"93/05/03"_s);
  // A row with no date gets no display-text cell either.
  EXPECT_FALSE(x.has(u"G5"_s));
  EXPECT_EQ(x.cell(u"H3"_s).value, u"最近廠商"_s);
  EXPECT_EQ(x.cell(u"H4"_s).value, u"永豐五金行"_s);
}

TEST_F(ReportXlsxTest, BadTargetsAndOverlongCellsAreReported) {
  ASSERT_NO_FATAL_FAILURE(buildReport({
      u"A0001|"_s + QString(40000, u'說') + u"|M6|支|12.5|2004/05/03|永豐五金行|;"_s,
      u"A0002|墊圈|||3|||;"_s,
  }));
  // A folder named like the target makes the chosen path a directory.
  QDir(tmp.path()).mkdir(u"folder.xlsx"_s);
  struct Case {
    const char* name;
    QString chosen;
    QString says;
  } refused[] = {
      {"a name that is a folder", tmpPath(u"folder.xlsx"_s), u"是資料夾"_s},
      {"a folder that does not exist", tmpPath(u"nowhere/list.xlsx"_s), u"找不到資料夾"_s},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    answer = c.chosen;
    QTest::mouseClick(w->cmdSaveXlsx, Qt::LeftButton);
    // Each refused target gives exactly one box, naming the handler and the reason, and no file is
    // written.
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.contains(u"frmPrintSign_cmdSaveXlsx_Click"_s))
        << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(c.says)) << ui.boxes[0].text.toStdString();
  }
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());

  ui.boxes.clear();
  answer = tmpPath(u"long.xlsx"_s);
  QTest::mouseClick(w->cmdSaveXlsx, Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"frmPrintSign_cmdSaveXlsx_Click"_s));
  // The 40000-character name exceeds the 32767-character cell limit. The file is still written,
  // the box names the cell and the original length, and the cell holds only the first 32767
  // characters.
  EXPECT_TRUE(ui.boxes[0].text.contains(u"B4（40000 字）"_s)) << ui.boxes[0].text.toStdString();
  const test::XlsxRead x = test::readXlsx(answer);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"B4"_s).value, QString(32767, u'說'));
  // The rest of the overlong row, and the rows after it, are written unchanged.
  EXPECT_EQ(x.cell(u"E4"_s).value, u"12.5"_s);
  EXPECT_EQ(x.cell(u"B5"_s).value, u"墊圈"_s);
}

}  // namespace
}  // namespace mat
