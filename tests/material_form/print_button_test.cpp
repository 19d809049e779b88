// The print button: the material list on the report window, in the order and with the
// texts the report is built from, the rows in the result grid as well.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/clock.h"
#include "app/globals.h"
#include "db/client.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "material/material_report.h"
#include "material_form/fm_mat318.h"
#include "platform/cp950.h"
#include "platform/test_ui.h"
#include "preview/frm_print.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "suite/db_globals.h"
#include "support/cups_queue.h"
#include "support/db_fixture.h"
#include "support/material_rows.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

// Fixture for the print button, run once per database backend: each test gets a loaded fmMAT318
// over a database holding the report materials, with the clock held at 2004/05/07 09:30.
class MaterialReportTest : public test::DbTest {
 protected:
  // Order matters here: DbTest::SetUp provides cnn before the materials are added, and the clock
  // override is in place before the form is built and loaded.
  void SetUp() override {
    DbTest::SetUp();
    test::addReportMaterials(*cnn, isPostgres());
    gvCustName = u"示範公司"_s;
    clock = std::make_unique<ClockOverride>(QDateTime(QDate(2004, 5, 7), QTime(9, 30)));
    form = std::make_unique<fmMAT318>();
    form->load();
  }
  // Teardown runs in reverse of setup: the form goes first, then the clock override, then the
  // database.
  void TearDown() override {
    form.reset();
    clock.reset();
    DbTest::TearDown();
  }
  void setCriteria(const QString& no1, const QString& no2, const QString& supp, const QString& dB,
                   const QString& dE) {
    form->txtSTKNo1->setText(no1);
    form->txtSTKNo2->setText(no2);
    // The type field is always cleared, so a case never inherits a type criterion from the case
    // before it.
    form->txtLType->clear();
    form->txtSuppNo->setText(supp);
    form->txtDateB->setText(dB);
    form->txtDateE->setText(dE);
  }
  // Reads the print window's kept lines as one string per row, with cells joined by '|'.
  QStringList keptLines() const {
    QStringList out;
    const KeptLines& g = *frmPrint::Default().fgList;
    for (int r = 0; r < g.rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < g.cols(); ++c) cells << g.textMatrix(r, c);
      while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
      out << cells.join(u'|');
    }
    return out;
  }
  // Waits until the form is exposed so the click reaches the button. A failed ASSERT here leaves
  // only this helper, not the test.
  void clickPrint() {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
  }
  std::unique_ptr<ClockOverride> clock;
  std::unique_ptr<fmMAT318> form;
};

// Each case sets the criteria and prints. Every criteria line must appear on page 1, but only the
// last one is kept as kept[1].
TEST_P(MaterialReportTest, CriteriaLinesPrintedAndTheLastOneKept) {
  struct Case {
    const char16_t *no1, *no2, *supp, *dB, *dE;
    QStringList printed;
    int rows;
  };
  const Case cases[] = {
      {u"",
       u"",
       u"",
       u"2004/05/01",
       u"2004/05/07",
       {u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s},
       1},
      {u"", u"", u"", u"", u"", {u"最近進貨日期 ： - "_s}, 3},
      {u"A001", u"", u"", u"", u"", {u"最近進貨日期 ： - "_s, u"物料代號 ：A001 - "_s}, 3},
      {u"A",
       u"A999",
       u"S01",
       u"2004/05/01",
       u"2004/05/07",
       {u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s, u"物料代號 ：A - A999"_s,
        u"廠商代號 ：永豐五金行"_s},
       1},
      // A supplier typed by hand prints its own name, or its number when no supplier has it.
      {u"", u"", u"S77", u"", u"", {u"最近進貨日期 ： - "_s, u"廠商代號 ：S77"_s}, 0},
  };
  for (const Case& c : cases) {
    setCriteria(QString::fromUtf16(c.no1), QString::fromUtf16(c.no2), QString::fromUtf16(c.supp),
                QString::fromUtf16(c.dB), QString::fromUtf16(c.dE));
    // A stale supplier name is left in the field. The printed supplier line must never use it; it
    // shows the looked-up name, or the typed number when no supplier has it (S77).
    form->txtSuppName->setText(u"上次挑選的廠商"_s);
    clickPrint();
    frmPrint& w = frmPrint::Default();
    EXPECT_TRUE(w.isVisible());
    const QStringList kept = keptLines();
    // Kept lines are the title, the last criteria line and the column heading, then one line per
    // row. For example, the A001 case expects 3 + 3 = 6.
    ASSERT_EQ(kept.size(), 3 + c.rows);
    EXPECT_EQ(kept[0], u"物料資料列印"_s);
    EXPECT_EQ(kept[1], c.printed.last());
    EXPECT_EQ(kept[2], u"物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註"_s);
    const QStringList texts = test::textsOf(*w.vsp, 1);
    for (const QString& line : c.printed) EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    EXPECT_FALSE(texts.join(u'\n').contains(u"上次挑選的廠商"_s));
    // The result grid holds the same rows as the report, not counting its fixed rows.
    EXPECT_EQ(form->fgList->rows() - form->fgList->fixedRows(), c.rows);
    // The criteria lines stand one under the other, 100 twips apart beyond a line.
    std::vector<int> tops;
    for (const QString& line : c.printed)
      tops.push_back(test::findText(*w.vsp, 1, line)->rect.top());
    // Each criteria line must start more than 100 units below the one above it.
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i] - tops[i - 1], 100);
    // The window is hidden so the next case's visibility check reflects only its own click.
    w.hide();
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(MaterialReportTest, RowsAsTheGridHoldsThemWithTheSeparatorsKeptInsideTheirCell) {
  setCriteria(u"A001"_s, u"A002"_s, QString(), QString(), QString());
  clickPrint();
  const QStringList kept = keptLines();
  ASSERT_EQ(kept.size(), 5);
  EXPECT_EQ(kept[3], u"A001|六角螺栓|M6×20|支|12.5|2004/05/03|永豐五金行|常備料"_s);
  // The name's full-width ｜ and ； stay inside one cell, because only the ASCII '|' added by
  // keptLines separates cells.
  EXPECT_EQ(kept[4], u"A002|O-Ring｜密封圈；NBR|NBR|個|3|2004/05/07 13:00:00|永豐五金行"_s);
  const PrintDoc& d = *frmPrint::Default().vsp;
  EXPECT_TRUE(test::findText(d, 1, u"12.5"_s));
  // The heading row (yellow) and two rows, centred.
  const auto shades = test::primsOf(d, 1, PagePrim::Shade);
  // There is one shade, the yellow heading, and three frames: the heading plus the two rows.
  ASSERT_EQ(shades.size(), 1u);
  EXPECT_EQ(QColor(shades[0]->color), QColor(255, 255, 0));
  EXPECT_EQ(test::primsOf(d, 1, PagePrim::Frames).size(), 3u);
}

TEST_P(MaterialReportTest, NoMatchStillShowsTheHeadingAndAHundredRowsKeepAHundredAndThree) {
  setCriteria(u"Z"_s, QString(), QString(), QString(), QString());
  clickPrint();
  // With no match, only the three header lines are kept and the grid has just its fixed rows, yet
  // the window still opens.
  EXPECT_EQ(keptLines().size(), 3);
  EXPECT_TRUE(frmPrint::Default().isVisible());
  EXPECT_EQ(form->fgList->rows(), form->fgList->fixedRows());
  frmPrint::Default().hide();

  // The padded argument makes three-digit numbers, so i = 7 gives M007 and the range M000 to M099
  // falls within M to M999.
  for (int i = 0; i < 100; ++i)
    cnn->Execute(
        u"INSERT INTO STK (STKNo, StkName, BuySuppNo) VALUES ('M%1', '物料%1', 'S02')"_s.arg(
            i, 3, 10, QChar(u'0')));
  setCriteria(u"M"_s, u"M999"_s, QString(), QString(), QString());
  clickPrint();
  EXPECT_EQ(keptLines().size(), 103);
  const PrintDoc& d = *frmPrint::Default().vsp;
  // A hundred rows spill onto a second page. The last row is on the last page, and page 2 opens
  // with the heading again.
  EXPECT_GE(d.pageCount(), 2);
  EXPECT_TRUE(test::findText(d, d.pageCount(), u"M099"_s));
  EXPECT_EQ(test::textsOf(d, 2).first(), u"物 料"_s);  // the heading opens page 2 as well
  EXPECT_EQ(form->elaMsg->floodPercent(), 0);
  EXPECT_TRUE(form->cmdPrint->isEnabled());
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Records the message bar's flood each time the bar is painted.
class ProgressSeen : public QObject {
 public:
  // Paint events are only observed: eventFilter returns false, so the bar still paints.
  explicit ProgressSeen(MessageBar* bar) : bar_(bar) { bar->installEventFilter(this); }
  QList<int> floods;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) floods << bar_->floodPercent();
    return false;
  }

 private:
  MessageBar* bar_;
};

TEST_P(MaterialReportTest, LongReportsShowTheirProgressAndLetTheWindowRepaint) {
  // Eight inserts of 500 rows give 4000 materials, L00000 to L03999 from the five-digit padding,
  // all inside L to L99999.
  for (int chunk = 0; chunk < 8; ++chunk) {
    QStringList values;
    for (int i = 0; i < 500; ++i)
      values << u"('L%1', '長報表物料%1', 'S01')"_s.arg(chunk * 500 + i, 5, 10, QChar(u'0'));
    cnn->Execute(u"INSERT INTO STK (STKNo, StkName, BuySuppNo) VALUES "_s + values.join(u','));
  }
  setCriteria(u"L"_s, u"L99999"_s, QString(), QString(), QString());
  ProgressSeen progress(form->elaMsg);
  clickPrint();
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(keptLines().size(), 3 + 4000);
  // Once the zero readings are removed, the rest must rise steadily, stay above 0 and reach at
  // most 100.
  progress.floods.removeAll(0);  // the bar painted before and after the layout
  ASSERT_FALSE(progress.floods.isEmpty()) << "the report never let the window repaint";
  EXPECT_TRUE(std::is_sorted(progress.floods.begin(), progress.floods.end()));
  EXPECT_GT(progress.floods.first(), 0);
  EXPECT_LE(progress.floods.last(), 100);
  EXPECT_EQ(form->elaMsg->floodPercent(), 0);  // cleared when the report is done
}

TEST_P(MaterialReportTest, ADatabaseFailureIsReportedOnceAndTheListIsNotShown) {
  // Every supplier lookup would fail: the list stops at the first.
  cnn->Execute(u"DROP TABLE Supp"_s);
  setCriteria(QString(), QString(), QString(), QString(), QString());
  clickPrint();
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"fmMAT427_cmdPrint_Click"_s))
      << ui.boxes[0].text.toStdString();
  // After the failure the window stays hidden, the document is not left mid-build and the button
  // is usable again.
  EXPECT_FALSE(frmPrint::Default().isVisible());
  EXPECT_FALSE(frmPrint::Default().vsp->building());
  EXPECT_TRUE(form->cmdPrint->isEnabled());
}

// Each test runs once per backend in MAT_DB_BACKENDS; isPostgres() tells addReportMaterials which
// backend is in use.
INSTANTIATE_TEST_SUITE_P(Db, MaterialReportTest, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat
