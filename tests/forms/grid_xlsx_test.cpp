/*
 * Checks how a grid is written to an .xlsx workbook and read back with readXlsx: which cell texts
 * become numbers or dates, how gvCalendar and gvDateSep choose the date format and an added
 * display column for the CC calendars, and how hidden rows and columns, widths, fixed columns and
 * the heading carry over. The saving tests cover overlong cells, refused targets, replaced files
 * and an uncommitted book, each checking the temporary folder for leftover files. SetUp resets the
 * calendar to YYYY/MM/DD with a slash, since several cases change these globals.
 */
#include "forms/grid_xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "app/globals.h"
#include "forms/flex_grid.h"
#include "forms/xlsx_book.h"
#include "support/fixtures.h"
#include "support/xlsx_read.h"

namespace mat {
namespace {

class GridXlsxTest : public test::MatTest {
 protected:
  void SetUp() override {
    test::MatTest::SetUp();
    gvCalendar = QStringLiteral("YYYY/MM/DD");
    gvDateSep = QStringLiteral("/");
  }

  // A grid shaped like the query form's result grid.
  void fillMaterialGrid(FlexGrid& g) {
    g.setFormatString(
        u"物料代號|物 料 名 稱|規      格|單位|最近單價|最近採購日期|最近廠商|備註說明"_qs);
    g.setColFormat(4, QStringLiteral("#,##0.00"));
    g.addItem(u"A001\t螺絲釘\tM3×10\t支\t12.5\t2024/05/17\t大同公司\t"_qs);
    g.addItem(u"007\t墊片\t\t個\t1,234.5\t2024/06/01 12:00:00\t\t備註,有逗號"_qs);
    g.addItem(u"X9\t隱藏的列\t\t\t1\t2024/01/01\t\t"_qs);
    g.addItem(u"B002\t彈簧\t\t\t\t\t\t"_qs);
    g.setRowHeight(3, 0);  // hidden
  }

  // Files in the test folder other than the ones named.
  QStringList leftovers(const QStringList& expected) const {
    // Hidden files are listed too, so a temporary file left by a save is caught.
    QStringList all = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& e : expected) all.removeAll(e);
    return all;
  }
};

// The cases show the accepted form: an optional sign and trimmed spaces, no leading zero before
// another digit, commas only in groups of three after a one to three digit lead, digits on both
// sides of any point, no exponent, and at most 15 significant digits, 16 or 17 being refused.
TEST_F(GridXlsxTest, ReadsNumbersThatKeepTheirValue) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},
      {"-3", -3},
      {"+4.25", 4.25},
      {" 7 ", 7},
      {"0", 0},
      {"0.05", 0.05},
      {"1,234.5", 1234.5},
      {"12,345,678", 12345678},
      {"007", {}},
      {"00.5", {}},
      {"1,23", {}},
      {"1234,567", {}},
      {",123", {}},
      {"12.", {}},
      {".5", {}},
      {"1e5", {}},
      {"12a", {}},
      {"", {}},
      {"-", {}},
      {"1 000", {}},
      {"123456789012345", 123456789012345.0},
      {"1234567890123456", {}},
      {"0.000000000000001", 0.000000000000001},
      {"1.2345678901234567", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = xlsxNumber(QString::fromUtf8(c.text));
    ASSERT_EQ(v.has_value(), c.value.has_value());
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.value);
    }
  }
}

// Under the CC calendar the year gains 1911, so 113 gives 2024 and 99 gives 2010; a full Gregorian
// date is still read, while an impossible day or a bare run of digits gives no date.
TEST_F(GridXlsxTest, ReadsDatesInTheGeneralAndTheDisplayForm) {
  struct Case {
    const char* calendar;
    const char* text;
    QDateTime expected;  // invalid: no date
  } cases[] = {
      {"YYYY/MM/DD", "2024/05/17", QDateTime(QDate(2024, 5, 17), QTime(0, 0))},
      {"YYYY/MM/DD", "2024-5-7 08:30", QDateTime(QDate(2024, 5, 7), QTime(8, 30))},
      {"YYYY/MM/DD", "2024/02/30", {}},
      {"CC/MM/DD", "113/05/17", QDateTime(QDate(2024, 5, 17), QTime(0, 0))},
      {"CC/MM/DD", "99/12/31", QDateTime(QDate(2010, 12, 31), QTime(0, 0))},
      {"CC/MM/DD", "2024/05/17", QDateTime(QDate(2024, 5, 17), QTime(0, 0))},
      {"CCMMDD", "1130517", {}},  // a run of digits stays a number
      {"YY/MM/DD", "24/05/17", QDateTime(QDate(2024, 5, 17), QTime(0, 0))},
      {"YYYY/MM/DD", "A001", {}},
      {"YYYY/MM/DD", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.calendar) + " " + c.text);
    gvCalendar = QString::fromUtf8(c.calendar);
    const auto d = xlsxDate(QString::fromUtf8(c.text));
    ASSERT_EQ(d.has_value(), c.expected.isValid());
    if (d) {
      EXPECT_EQ(*d, c.expected);
    }
  }
  EXPECT_TRUE(ui.boxes.isEmpty()) << "reading a cell never reports";
}

// Forms with slashes become lowercase with gvDateSep between the parts, a non-ASCII separator such
// as 年 quoted; YYYY/MM is only lowercased, other strings pass unchanged, and the CC forms write
// the Gregorian yyyy/mm/dd and report a ROC calendar.
TEST_F(GridXlsxTest, DateFormatFollowsTheCalendarSetting) {
  struct Case {
    const char* calendar;
    const char* sep;
    const char* format;
    bool roc;
  } cases[] = {
      {"YYYY/MM/DD", "/", "yyyy/mm/dd", false},
      {"YYYY/MM/DD", "-", "yyyy-mm-dd", false},
      {"YYYY/MM/DD", "年", "yyyy\"年\"mm\"年\"dd", false},
      {"YY/MM/DD", ".", "yy.mm.dd", false},
      {"YYMMDD", "/", "yymmdd", false},
      {"YYYY/MM", "-", "yyyy/mm", false},
      {"dd-mmm-yyyy", "/", "dd-mmm-yyyy", false},
      {"yyyy\"年\"m\"月\"", "/", "yyyy\"年\"m\"月\"", false},
      {"CC/MM/DD", "/", "yyyy/mm/dd", true},
      {"CCMMDD", "/", "yyyy/mm/dd", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calendar);
    gvCalendar = QString::fromUtf8(c.calendar);
    gvDateSep = QString::fromUtf8(c.sep);
    EXPECT_EQ(xlsxDateFormat(), QString::fromUtf8(c.format));
    EXPECT_EQ(xlsxRocCalendar(), c.roc);
  }
}

// Writes the material grid with one hidden row and one hidden column and expects no cell to be
// cut.
TEST_F(GridXlsxTest, WritesTheShownGridWithTypedCells) {
  FlexGrid g;
  fillMaterialGrid(g);
  // Hiding column 6 moves the remark column from H to G.
  g.setColHidden(6, true);
  g.setColWidth(1, 2400);
  const QString path = tmpPath(u"物料查詢.xlsx"_qs);
  const auto cuts = writeGridXlsx(g, path);
  EXPECT_TRUE(cuts.empty());

  const test::XlsxRead x = test::readXlsx(path);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.frozenRows, 1);
  EXPECT_EQ(x.frozenCols, 0);
  EXPECT_EQ(x.rowCount, 4) << "heading and the three shown rows";

  // Heading: bold text, the hidden column left out (G is the remark column).
  EXPECT_EQ(x.cell(u"A1"_qs).value, u"物料代號"_qs);
  EXPECT_TRUE(x.style(u"A1"_qs).bold);
  EXPECT_EQ(x.cell(u"E1"_qs).type, u"inlineStr"_qs);
  EXPECT_EQ(x.cell(u"G1"_qs).value, u"備註說明"_qs);
  EXPECT_FALSE(x.has(u"H1"_qs));

  // 007 stays text because a leading zero is not a number; 1,234.5 becomes 1234.5; 45429 is the
  // serial of 2024/05/17 and the .5 in 45444.5 is noon.
  test::expectXlsxCells(
      x, {
             {"A2", "inlineStr", "A001", "General"},
             {"A3", "inlineStr", "007", "General"},  // a code keeps its leading zeros
             {"B2", "inlineStr", "螺絲釘", "General"},
             {"C2", "inlineStr", "M3×10", "General"},
             {"E2", "n", "12.5", "#,##0.00"},
             {"E3", "n", "1234.5", "#,##0.00"},
             {"F2", "n", "45429", "yyyy/mm/dd"},
             {"F3", "n", "45444.5", "yyyy/mm/dd"},
             {"G3", "inlineStr", "備註,有逗號", "General"},
             {"A4", "inlineStr", "B002", "General"},
         });
  for (const char* ref : {"A2", "A3", "B2", "C2", "E2", "E3", "F2", "F3", "G3", "A4"})
    EXPECT_FALSE(x.style(QString::fromUtf8(ref)).bold) << ref;
  EXPECT_EQ(x.cell(u"F2"_qs).value.toDouble(), test::xlsxSerial(2024, 5, 17));
  EXPECT_FALSE(x.has(u"E4"_qs)) << "an empty cell stays empty";
  // The hidden row's text must appear in no cell.
  for (const auto& [ref, cell] : x.cells)
    EXPECT_NE(cell.value, u"隱藏的列"_qs) << "hidden row in " << ref.toStdString();

  // Widths follow the grid's: 2400 twips is 160 pixels, (160 - 5) / 7 characters.
  ASSERT_TRUE(x.widths.count(2));
  EXPECT_NEAR(x.widths.at(2), 155.0 / 7, 0.75);
  // Column A's width is the grid's column 0 width converted by xlsxColumnChars.
  EXPECT_NEAR(x.widths.at(1), xlsxColumnChars(g.colWidth(0)), 0.75);
}

// A column's data type decides before its text: digits in a string column stay text, a non-number
// in a number or date column stays text, and one fixed column becomes one frozen column.
TEST_F(GridXlsxTest, ColumnsTakeTheirDataTypeBeforeTheirContents) {
  FlexGrid g;
  g.setFormatString(u"代號|數量|日期|說明"_qs);
  g.addItem(u"1001\t3\t2024/05/17\t2024/05/17"_qs);
  g.addItem(u"1002\t待補\t不詳\t5"_qs);
  g.setColDataType(0, flexDTString);
  g.setColDataType(1, flexDTLong);
  g.setColDataType(2, flexDTDate);
  g.setColDataType(3, flexDTStringW);
  g.setFixedCols(1);
  const QString path = tmpPath(u"types.xlsx"_qs);
  writeGridXlsx(g, path);
  const test::XlsxRead x = test::readXlsx(path);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.frozenRows, 1);
  EXPECT_EQ(x.frozenCols, 1) << "the fixed column stays in place as on screen";
  struct Cell {
    const char* ref;
    const char* type;
    const char* value;
  } cells[] = {
      {"A2", "inlineStr", "1001"},  // a text column keeps digits as text
      {"B2", "n", "3"},             // a number column
      {"B3", "inlineStr", "待補"},  // ... whose odd cell stays text
      {"C2", "n", "45429"},         // a date column
      {"C3", "inlineStr", "不詳"},
      {"D2", "inlineStr", "2024/05/17"},  // text even though it reads as a date
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.ref);
    EXPECT_EQ(x.cell(QString::fromUtf8(c.ref)).type, QString::fromUtf8(c.type));
    EXPECT_EQ(x.cell(QString::fromUtf8(c.ref)).value, QString::fromUtf8(c.value));
  }
}

// With a CC calendar each date column gets a bold (民國) column beside it holding the display text,
// while the date column keeps the true date; the ROC input 113/06/01 reads back as 2024/06/01 and
// an empty date leaves both cells empty.
TEST_F(GridXlsxTest, RocCalendarPutsTheDisplayTextBesideTheTrueDate) {
  gvCalendar = QStringLiteral("CC/MM/DD");
  FlexGrid g;
  g.setFormatString(u"代號|採購日期|數量"_qs);
  g.addItem(u"A\t2024/05/17\t1"_qs);
  g.addItem(u"B\t113/06/01\t2"_qs);
  g.addItem(u"C\t\t3"_qs);
  const QString path = tmpPath(u"roc.xlsx"_qs);
  writeGridXlsx(g, path);
  const test::XlsxRead x = test::readXlsx(path);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"B1"_qs).value, u"採購日期"_qs);
  EXPECT_EQ(x.cell(u"C1"_qs).value, u"採購日期(民國)"_qs);
  EXPECT_TRUE(x.style(u"C1"_qs).bold);
  EXPECT_EQ(x.cell(u"B2"_qs).value.toDouble(), test::xlsxSerial(2024, 5, 17));
  EXPECT_EQ(x.style(u"B2"_qs).numFormat, u"yyyy/mm/dd"_qs);
  EXPECT_EQ(x.cell(u"C2"_qs).value, u"113/05/17"_qs);
  EXPECT_EQ(x.cell(u"B3"_qs).value.toDouble(), test::xlsxSerial(2024, 6, 1));
  EXPECT_EQ(x.cell(u"C3"_qs).value, u"113/06/01"_qs);
  EXPECT_FALSE(x.has(u"B4"_qs));
  EXPECT_FALSE(x.has(u"C4"_qs));
  EXPECT_EQ(x.cell(u"D4"_qs).value, u"3"_qs) << "later columns move one to the right";
}

// A cell is cut to 32767 characters. The second text is 32766 a's, a two-unit character and three
// b's, 32771 in all; the character would end at 32768, one past the limit, so it is dropped whole
// and 32766 a's remain. The save still succeeds and one box lists each cut cell with its length.
TEST_F(GridXlsxTest, AnOverlongCellIsCutAndTheRestWritten) {
  FlexGrid g;
  g.setFormatString(u"代號|說明|數量"_qs);
  const QString longText = QString(40000, u'長');
  // A character outside the basic plane right at the limit: kept whole or left out whole.
  const QString pairAtLimit = QString(32766, u'a') + u"𠀀"_qs + u"bbb"_qs;
  g.addItem(u"A\t"_qs + longText + u"\t5"_qs);
  g.addItem(u"B\t"_qs + pairAtLimit + u"\t6"_qs);
  g.addItem(u"C\t短\t7"_qs);
  const QString path = tmpPath(u"long.xlsx"_qs);
  ASSERT_TRUE(SaveFG2Xlsx(&g, path));

  ASSERT_EQ(ui.boxes.size(), 1);
  const QString box = ui.boxes[0].text;
  EXPECT_TRUE(box.contains(u"SaveFG2Xlsx"_qs)) << box.toStdString();
  EXPECT_TRUE(box.contains(u"B2（40000 字）"_qs)) << box.toStdString();
  EXPECT_TRUE(box.contains(u"B3（32771 字）"_qs)) << box.toStdString();
  EXPECT_TRUE(box.contains(u"32767"_qs)) << box.toStdString();
  EXPECT_TRUE(box.contains(u"其餘內容都已完整寫入"_qs)) << box.toStdString();

  const test::XlsxRead x = test::readXlsx(path);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"B2"_qs).value, longText.left(32767));
  EXPECT_EQ(x.cell(u"B3"_qs).value, QString(32766, u'a'));
  EXPECT_EQ(x.cell(u"C2"_qs).value, u"5"_qs);
  EXPECT_EQ(x.cell(u"B4"_qs).value, u"短"_qs);
  EXPECT_EQ(x.cell(u"C4"_qs).value, u"7"_qs);
}

// Three refused targets, each expected to return false with one box giving code 75 or 76 and a
// reason, while the existing file, the folder and the temporary folder stay as they were.
TEST_F(GridXlsxTest, RefusedTargetsSayWhyAndLeaveNothing) {
  FlexGrid g;
  fillMaterialGrid(g);
  QDir(tmp.path()).mkdir(QStringLiteral("folder.xlsx"));
  QDir(tmp.path()).mkdir(QStringLiteral("locked"));
  const QString locked = tmpPath(QStringLiteral("locked"));
  QFile old(locked + QStringLiteral("/old.xlsx"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  // Read and execute only, so no new file can be made in locked.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Root writes into any folder of ours; the process file system refuses new files to it.
  const QString noRight =
      geteuid() == 0 ? QStringLiteral("/proc/grid.xlsx") : locked + QStringLiteral("/old.xlsx");

  struct Case {
    const char* name;
    QString path;
    long number;
    QString says;
  } cases[] = {
      {"a name that is a folder", tmpPath(QStringLiteral("folder.xlsx")), 75, u"是資料夾"_qs},
      {"a folder without write right", noRight, 75, u"沒有寫入權限"_qs},
      {"a folder that does not exist", tmpPath(QStringLiteral("nowhere/grid.xlsx")), 76,
       u"找不到資料夾"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    EXPECT_FALSE(SaveFG2Xlsx(&g, c.path));
    ASSERT_EQ(ui.boxes.size(), 1);
    const QString box = ui.boxes[0].text;
    EXPECT_TRUE(box.contains(u"SaveFG2Xlsx"_qs)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"代碼:  "_qs + QString::number(c.number))) << box.toStdString();
    EXPECT_TRUE(box.contains(c.says)) << box.toStdString();
  }
  // Write right is given back so the old file can be read and the folder removed afterwards.
  QFile::setPermissions(locked,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_TRUE(QFileInfo(tmpPath(QStringLiteral("folder.xlsx"))).isDir());
  QFile kept(locked + QStringLiteral("/old.xlsx"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("old"));
  EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"old.xlsx"_qs});
  EXPECT_TRUE(leftovers({}).isEmpty()) << leftovers({}).join(u' ').toStdString();
}

// The old bytes are replaced by a readable book, and the owner and group bits carry over; the
// ReadUser and WriteUser bits are masked out of the check.
TEST_F(GridXlsxTest, AnExistingFileIsReplacedWholeWithItsPermissions) {
  const QString path = tmpPath(QStringLiteral("grid.xlsx"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("not a spreadsheet");
  old.close();
  const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  QFile::setPermissions(path, perms);

  FlexGrid g;
  fillMaterialGrid(g);
  ASSERT_TRUE(SaveFG2Xlsx(&g, path));
  EXPECT_TRUE(ui.boxes.isEmpty());
  const test::XlsxRead x = test::readXlsx(path);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"B2"_qs).value, u"螺絲釘"_qs);
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), perms);
  EXPECT_TRUE(leftovers({QStringLiteral("grid.xlsx")}).isEmpty());
}

// Without commit the book's destructor must leave the old bytes and no temporary file.
TEST_F(GridXlsxTest, ABookLeftUnfinishedLeavesTheTargetAlone) {
  const QString path = tmpPath(QStringLiteral("keep.xlsx"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  {
    XlsxBook book(path);
    book.writeText(0, 0, QStringLiteral("new"));
    // destroyed without commit, as when a later step fails
  }
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("old"));
  EXPECT_TRUE(leftovers({QStringLiteral("keep.xlsx")}).isEmpty());
}

// Columns count in bijective base 26: 26 is AA, 701 is ZZ, 702 is AAA and 16383 is XFD.
TEST_F(GridXlsxTest, CellNames) {
  struct Case {
    int row, col;
    const char* name;
  } cases[] = {{0, 0, "A1"},    {1, 25, "Z2"},    {9, 26, "AA10"},
               {0, 701, "ZZ1"}, {0, 702, "AAA1"}, {0, 16383, "XFD1"}};
  for (const Case& c : cases) EXPECT_EQ(xlsxCellName(c.row, c.col), QString::fromUtf8(c.name));
}

}  // namespace
}  // namespace mat
