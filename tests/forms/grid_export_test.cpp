/*
 * Checks DispElaMsg on a MessageBar and the two grid export routines. BarUi records the bar's
 * state at the moment pending events run, which separates what is painted from what happens
 * afterwards. GridExportTest fills a FlexGrid with typed columns, then compares the CP950 bytes
 * each export writes, including its refusals and error messages.
 */
#include "forms/grid_export.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "platform/cp950.h"
#include "support/fixtures.h"

namespace mat {
namespace {

// Records the bar's caption and flood at the moment pending events are let run.
class BarUi : public RecordingUi {
 public:
  MessageBar* bar = nullptr;
  QString caption;
  int flood = -1;
  int beepsAtEvents = -1;
  // Snapshots caption, flood and the beep count together, so a test can see that the bar is
  // flooded and captioned before any beep is made.
  void doEvents() override {
    RecordingUi::doEvents();
    caption = bar->caption();
    flood = bar->floodPercent();
    beepsAtEvents = beeps;
  }
};

class DispElaMsgTest : public test::MatTest {};

// Omitted beeps give 2, while zero and negative give none. Each call takes at least 200 ms. After
// the call the flood is back to 0 but the caption stays.
TEST_F(DispElaMsgTest, ShowsTextFloodsAndBeeps) {
  struct Case {
    const char* name;
    std::optional<int> beeps;
    int expectBeeps;
  } cases[] = {{"omitted beeps twice", {}, 2},
               {"zero is silent", 0, 0},
               {"negative is silent", -3, 0},
               {"three", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBar bar;
    BarUi u;
    u.bar = &bar;
    setUi(&u);
    QElapsedTimer t;
    t.start();
    if (c.beeps)
      DispElaMsg(&bar, u"無資料，請檢查條件"_qs, *c.beeps);
    else
      DispElaMsg(&bar, u"無資料，請檢查條件"_qs);
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_EQ(u.caption, u"無資料，請檢查條件"_qs);
    EXPECT_EQ(u.flood, 100) << "flooded while events run";
    EXPECT_EQ(u.beepsAtEvents, 0) << "beeps come after the repaint";
    EXPECT_EQ(u.beeps, c.expectBeeps);
    EXPECT_EQ(bar.floodPercent(), 0);
    EXPECT_EQ(bar.caption(), u"無資料，請檢查條件"_qs) << "the text stays";
    EXPECT_TRUE(u.boxes.isEmpty());
  }
}

// A widget that is not a bar, and a null pointer, each raise one message labelled DispElaMsg. The
// bar is not faked through a dynamic "Caption" property.
TEST_F(DispElaMsgTest, AControlWithoutCaptionIsReported) {
  QWidget notABar;
  DispElaMsg(&notABar, u"x"_qs, 0);
  DispElaMsg(nullptr, u"x"_qs, 0);
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"(DispElaMsg)"_qs));
  EXPECT_FALSE(notABar.property("Caption").isValid()) << "no stray dynamic property";
}

class GridExportTest : public test::MatTest {
 protected:
  FlexGrid g;

  // Headings RNo, 代號, 名稱, 單價, 日期 with text types on 1 and 2, a date on 4.
  void fill() {
    g.setFormatString(u"RNo|代號|名稱|單價|日期"_qs);
    g.setColDataType(1, flexDTString);
    g.setColDataType(2, flexDTStringW);
    g.setColDataType(3, flexDTDouble);
    g.setColDataType(4, flexDTDate);
    // Holds the edge cases the CSV export handles: a quote and a trailing space in a text cell, an
    // all-blank text cell, a thousands comma in a number and an empty date.
    g.addItem(u"5\tA01\tO'Neil \t12.5\t2004/05/07"_qs);
    g.addItem(u"6\t許功蓋\t   \t1,000\t"_qs);
  }
  QByteArray read(const QString& path) {
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison fails with a visible value rather than
    // an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};

TEST_F(GridExportTest, TabFileHoldsEveryRowAsItIs) {
  fill();
  // A row height of 1 hides row 2, yet the tab file still has it.
  g.setRowHeight(2, 1);  // hidden rows are written too
  const QString path = tmpPath(u"grid.txt"_qs);
  ASSERT_TRUE(SaveFG2File(&g, path));
  EXPECT_EQ(read(path), toCp950(u"RNo\t代號\t名稱\t單價\t日期\r\n"
                                u"5\tA01\tO'Neil \t12.5\t2004/05/07\r\n"
                                u"6\t許功蓋\t   \t1,000\t\r\n"_qs));
}

// The RNo column is dropped. Text columns 1 and 2 are wrapped in single quotes with trailing
// blanks trimmed and inner quotes doubled, so "O'Neil " becomes 'O''Neil' and "   " becomes ''.
// The number and date columns are written as they are, so "1,000" keeps its comma.
TEST_F(GridExportTest, CsvQuotesTextColumnsAndLeavesOutTheRecordNumber) {
  fill();
  const QString path = tmpPath(u"grid.csv"_qs);
  ASSERT_TRUE(SaveFG2CSV(&g, path));
  EXPECT_EQ(read(path), toCp950(u"代號,名稱,單價,日期\r\n"
                                u"'A01','O''Neil',12.5,2004/05/07\r\n"
                                u"'許功蓋','',1,000,\r\n"_qs));

  // The match on RNo tells case, so "rno" stays in the output as the first heading.
  g.setTextMatrix(0, 0, u"rno"_qs);
  const QString second = tmpPath(u"second.csv"_qs);
  ASSERT_TRUE(SaveFG2CSV(&g, second));
  EXPECT_TRUE(read(second).startsWith("rno,")) << "only the exact heading RNo is left out";
}

// A grid with only headings writes the heading line. With no rows at all, both exports return
// false, write no file and show no message.
TEST_F(GridExportTest, HeadingOnlyAndEmptyGrids) {
  g.setFormatString(u"代號|名稱"_qs);
  ASSERT_TRUE(SaveFG2File(&g, tmpPath(u"h.txt"_qs)));
  EXPECT_EQ(read(tmpPath(u"h.txt"_qs)), toCp950(u"代號\t名稱\r\n"_qs));
  ASSERT_TRUE(SaveFG2CSV(&g, tmpPath(u"h.csv"_qs)));
  EXPECT_EQ(read(tmpPath(u"h.csv"_qs)), toCp950(u"代號,名稱\r\n"_qs));

  g.setRows(0);
  EXPECT_FALSE(SaveFG2File(&g, tmpPath(u"none.txt"_qs)));
  EXPECT_FALSE(SaveFG2CSV(&g, tmpPath(u"none.csv"_qs)));
  EXPECT_FALSE(QFile::exists(tmpPath(u"none.txt"_qs)));
  EXPECT_FALSE(QFile::exists(tmpPath(u"none.csv"_qs)));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Each refusal shows a plain OK-only message, so two calls give two boxes and leave "keep"
// untouched.
TEST_F(GridExportTest, ExistingFileIsNeverOverwritten) {
  fill();
  const QString path = tmpPath(u"exists.txt"_qs);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("keep");
  f.close();
  EXPECT_FALSE(SaveFG2File(&g, path));
  EXPECT_FALSE(SaveFG2CSV(&g, path));
  EXPECT_EQ(read(path), QByteArray("keep"));
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_EQ(ui.boxes[0].style, vbOKOnly) << "OK only, no icon";
  EXPECT_FALSE(ui.boxes[0].text.contains(u"處理程序"_qs)) << "a message, not an error report";
}

// A failed open, whether the folder is missing or the path is a folder, gives one message tagged
// with the routine that failed.
TEST_F(GridExportTest, UnwritablePathsAreReportedUnderTheirLabel) {
  fill();
  struct Case {
    const char* name;
    QString path;
    bool csv;
    const char16_t* label;
  } cases[] = {
      {"missing folder", tmpPath(u"no/such/dir/x.txt"_qs), false, u"(SaveFG2File)"},
      {"a folder", QDir(tmp.path()).absolutePath(), false, u"(SaveFG2File)"},
      {"missing folder csv", tmpPath(u"no/x.csv"_qs), true, u"(SaveFG2CSV)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    EXPECT_FALSE(c.csv ? SaveFG2CSV(&g, c.path) : SaveFG2File(&g, c.path));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.contains(QString::fromUtf16(c.label)));
  }
}

}  // namespace
}  // namespace mat
