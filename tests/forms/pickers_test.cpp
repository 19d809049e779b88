/*
 * Tests the code picker and the date picker as a user drives them. Each test arms test::whenModal
 * with the keys or clicks to perform once the form is up. It then calls ShowPick, PickItem or
 * PickDate and checks the returned flag, the target boxes or string, and the grid's state.
 * CodePickerTest runs once per database backend over three STK rows. DatePickerTest pins the
 * calendar format to YYYY/MM/DD with a slash separator.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/clock.h"
#include "forms/click_label.h"
#include "forms/flex_grid.h"
#include "forms/forms_test_support.h"
#include "forms/frm_code.h"
#include "forms/frm_fg_date.h"
#include "support/db_fixture.h"
#include "support/grid_view.h"

namespace mat {
namespace {

// Grid coordinates count the fixed heading rows and columns but model indexes do not, so both are
// subtracted first. With one fixed row, grid row 3 is model row 2. The click lands at the centre
// of that cell's visual rectangle.
void clickCell(FlexGrid* g, int row, int col) {
  QTableView* view = test::gridView(*g);
  const QModelIndex i = view->model()->index(row - g->fixedRows(), col - g->fixedCols());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
}

class CodePickerTest : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // After Order By Stkno the rows are A001, A100 and A150, so with the heading row the grid
    // holds 4 rows.
    for (const char* sql : {"INSERT INTO STK (STKNo, STKName) VALUES ('A001', '螺絲')",
                            "INSERT INTO STK (STKNo, STKName) VALUES ('A100', '墊圈')",
                            "INSERT INTO STK (STKNo, STKName) VALUES ('A150', '螺帽')"})
      cnn->Execute(QString::fromUtf8(sql));
    // Preset text lets every cancel path check that the boxes were left as they were.
    no.setText(u"typed"_qs);
    name.setText(u"name"_qs);
  }
  // The form is a shared instance; CloseBoxUnloadsTheWindow shows that closing it makes instance()
  // hand out a new one.
  frmCode& form = frmCode::instance();
  QLineEdit no, name;
  const QString materials = u" Select Distinct Stkno,Stkname From Stk  Order By Stkno"_qs;
};

TEST_P(CodePickerTest, ClickOnARowWritesBothBoxesAndHides) {
  int rowsShown = 0;
  auto watch1 = test::whenModal(&form, [&] {
    rowsShown = form.fgCode()->rows();
    // Grid row 3 is the third data row, A150.
    clickCell(form.fgCode(), 3, 1);
  });
  EXPECT_TRUE(form.ShowPick(materials, &no, &name));
  EXPECT_EQ(rowsShown, 4);
  EXPECT_EQ(no.text(), u"A150"_qs);
  EXPECT_EQ(name.text(), u"螺帽"_qs);
  EXPECT_EQ(form.fvCode, u"A150"_qs);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), u"代碼輸入輔助視窗"_qs);
  EXPECT_EQ(form.fgCode()->textMatrix(0, 0), u"代碼"_qs);
  EXPECT_EQ(form.fgCode()->textMatrix(0, 1), u"說明"_qs);
  EXPECT_EQ(form.fgCode()->rowData(1).toInt(), 9);
}

// Row 3 is selected before Esc, yet the next ShowPick must start back at row 1.
TEST_P(CodePickerTest, EscLeavesTheBoxesAndTheNextCallStartsAtRowOne) {
  auto watch2 = test::whenModal(&form, [&] {
    form.fgCode()->setRow(3);
    QTest::keyClick(test::gridView(*form.fgCode()), Qt::Key_Escape);
  });
  EXPECT_TRUE(form.ShowPick(materials, &no, &name));
  EXPECT_EQ(no.text(), u"typed"_qs);
  EXPECT_EQ(name.text(), u"name"_qs);
  EXPECT_EQ(form.fvCode, u""_qs);

  int startRow = -1;
  auto watch3 = test::whenModal(&form, [&] {
    startRow = form.fgCode()->row();
    QTest::keyClick(test::gridView(*form.fgCode()), Qt::Key_Return);
  });
  // No name box is passed and only the first heading is replaced, so the second heading keeps its
  // default.
  EXPECT_TRUE(form.ShowPick(materials, &no, nullptr, u"料號"_qs));
  EXPECT_EQ(startRow, 1);
  EXPECT_EQ(no.text(), u"A001"_qs) << "Enter picks the current row";
  EXPECT_EQ(name.text(), u"name"_qs) << "no second box given";
  EXPECT_EQ(form.fgCode()->textMatrix(0, 0), u"料號"_qs);
  EXPECT_EQ(form.fgCode()->textMatrix(0, 1), u"說明"_qs) << "a heading not given stays";
}

// A query with no rows returns false without showing the window or any message. A failing query
// reports one message naming the routine and the SQL, and leaves only the heading row.
TEST_P(CodePickerTest, EmptyListOrBadSqlShowsNoWindow) {
  bool shown = false;
  auto watch4 = test::whenModal(&form, [&] {
    shown = true;
    form.reject();
  });
  EXPECT_FALSE(form.ShowPick(u"Select STKNo, STKName From STK Where 1 = 0"_qs, &no, &name));
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_FALSE(form.ShowPick(u"Select nope From STK"_qs, &no, &name));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"(FGLoad_NoRedraw\r\npvSQL:Select nope From STK)"_qs));
  EXPECT_EQ(form.fgCode()->rows(), 1);
  // The short wait gives a late modal run a chance to start, so a shown window would still set the
  // flag.
  QTest::qWait(50);
  EXPECT_FALSE(shown);
  EXPECT_EQ(no.text(), u"typed"_qs);
  EXPECT_EQ(name.text(), u"name"_qs);
}

TEST_P(CodePickerTest, PickItemStartsAtTheFirstPartialMatch) {
  struct Case {
    const char* name;
    QString start;
    int current;
    QString picked;
  } cases[] = {{"partial match", u"A1"_qs, 2, u"A100"_qs},
               {"no match: row 1", u"Z"_qs, 1, u"A001"_qs},
               {"no start text", u""_qs, 1, u"A001"_qs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int current = -1;
    auto watch5 = test::whenModal(&form, [&] {
      current = form.fgCode()->row();
      QTest::keyClick(test::gridView(*form.fgCode()), Qt::Key_Space);
    });
    QString item = u"before"_qs;
    EXPECT_TRUE(form.PickItem(materials, item, c.start));
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(item, c.picked);
  }
  QString item = u"before"_qs;
  auto watch6 = test::whenModal(
      &form, [&] { QTest::keyClick(test::gridView(*form.fgCode()), Qt::Key_Escape); });
  // Unlike ShowPick, PickItem opens the window even on an empty list.
  EXPECT_FALSE(form.PickItem(u"Select STKNo, STKName From STK Where 1 = 0"_qs, item))
      << "an empty list still shows the window; Esc picks nothing";
  EXPECT_EQ(item, u"before"_qs);
}

TEST_P(CodePickerTest, CloseBoxUnloadsTheWindow) {
  frmCode* first = &frmCode::instance();
  auto watch7 = test::whenModal(first, [&] { first->close(); });
  EXPECT_TRUE(first->ShowPick(materials, &no, &name));
  EXPECT_EQ(no.text(), u"typed"_qs);
  EXPECT_NE(&frmCode::instance(), first) << "loaded again on next use";
}

// Runs each CodePickerTest once for every backend in MAT_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Db, CodePickerTest, MAT_DB_BACKENDS);

class DatePickerTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    gvCalendar = u"YYYY/MM/DD"_qs;
    gvDateSep = u"/"_qs;
  }
  frmFgDate& form = frmFgDate::instance();
  FlexGrid* cal() { return form.fgCal(); }
  // Finds the label by object name on the form and returns its text.
  QString label(const char* name) {
    return form.findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
};

TEST_F(DatePickerTest, DoCalendarPlacesDaysUnderTheirWeekdays) {
  struct Case {
    const char* name;
    QDate date;
    int firstRow, firstCol, lastRow, lastCol, weeks;
    QString title;
  } cases[] = {
      {"May 2004 needs six weeks", {2004, 5, 7}, 1, 6, 6, 1, 6, u"2004年 5月"_qs},
      {"February 2009 fills four rows exactly", {2009, 2, 14}, 1, 0, 4, 6, 5, u"2009年 2月"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.DoCalendar(c.date);
    EXPECT_EQ(cal()->textMatrix(c.firstRow, c.firstCol), u"1"_qs);
    EXPECT_EQ(cal()->textMatrix(c.lastRow, c.lastCol), QString::number(c.date.daysInMonth()));
    if (c.firstCol > 0) {
      EXPECT_EQ(cal()->textMatrix(1, 0), u""_qs);
    }
    EXPECT_EQ(cal()->textMatrix(0, 0), u"週日"_qs);
    EXPECT_EQ(cal()->textMatrix(0, 6), u"週六"_qs);
    EXPECT_EQ(cal()->colAlignment(3), Qt::AlignHCenter);
    EXPECT_EQ(cal()->tag(), c.date.toString(u"yyyy/MM"_qs));
    EXPECT_EQ(label("Label1"), c.title);
    EXPECT_EQ(label("lblDate"), c.date.toString(u"yyyy/MM/dd"_qs));
    // Rows below the heading share the grid's remaining height equally, divided by the case's
    // weeks value.
    EXPECT_EQ(cal()->rowHeight(1), (cal()->heightTwips() - cal()->rowHeight(0)) / c.weeks);
    EXPECT_EQ(cal()->colWidth(0), cal()->widthTwips() / 7);
    EXPECT_EQ(cal()->textMatrix(cal()->row(), cal()->col()), QString::number(c.date.day()))
        << "the day of the date is selected";
  }
  // The February run follows the May run, which put 23 in row 5, column 0; that cell must now be
  // empty.
  EXPECT_EQ(cal()->textMatrix(5, 0), u""_qs) << "no stale days from May in row 5";
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(DatePickerTest, ClickingADayPicksIt) {
  form.DoCalendar(QDate(2004, 5, 20));
  auto watch8 = test::whenModal(&form, [&] {
    clickCell(cal(), 1, 0);  // empty cell before 1 May: nothing
    QTest::mouseClick(test::gridView(*cal())->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(10, 5));  // heading: nothing
    clickCell(cal(), 2, 5);            // Friday 7 May
  });
  ASSERT_TRUE(form.PickDate());
  EXPECT_EQ(form.tag(), u"2004/05/07"_qs);
  EXPECT_EQ(form.DATEPICKED, u"2004/05/07"_qs);

  // In CC/MM/DD the picked date is returned with the year 2004 shown as 93. Column 1 of row 2 is
  // Monday 3 May.
  gvCalendar = u"CC/MM/DD"_qs;
  auto watch9 = test::whenModal(&form, [&] { clickCell(cal(), 2, 1); });
  ASSERT_TRUE(form.PickDate());
  EXPECT_EQ(form.DATEPICKED, u"93/05/03"_qs) << "display form of the calendar setting";
}

TEST_F(DatePickerTest, MonthArrowsKeepTheDayWithinTheMonth) {
  // In a leap year, Next from 31 January clamps the day to 29 February. Prev then keeps 29,
  // because that date exists in January.
  form.DoCalendar(QDate(2004, 1, 31));
  QTest::mouseClick(form.findChild<ClickLabel*>(u"imgNext"_qs), Qt::LeftButton);
  EXPECT_EQ(cal()->tag(), u"2004/02"_qs);
  EXPECT_EQ(cal()->textMatrix(cal()->row(), cal()->col()), u"29"_qs);
  QTest::mouseClick(form.findChild<ClickLabel*>(u"imgPrev"_qs), Qt::LeftButton);
  EXPECT_EQ(cal()->tag(), u"2004/01"_qs);
  EXPECT_EQ(cal()->textMatrix(cal()->row(), cal()->col()), u"29"_qs);

  gvCalendar = u"MM-DD-YYYY"_qs;  // a display form DBDateSave cannot read back
  form.DoCalendar(QDate(2004, 1, 31));
  QTest::mouseClick(form.findChild<ClickLabel*>(u"imgNext"_qs), Qt::LeftButton);
  // The failure is reported once, naming the click handler, and the month does not move.
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"(imgNext_Click)"_qs));
  EXPECT_EQ(cal()->tag(), u"2004/01"_qs) << "the calendar stays on its month";
}

TEST_F(DatePickerTest, EscPicksNothingAndKeepsTheMonth) {
  // Fixes today at 7 May 2004, which the last call falls back to.
  ClockOverride today(QDateTime(QDate(2004, 5, 7), QTime(9, 0)));
  form.DATEPICKED = u"earlier"_qs;
  auto watch10 =
      test::whenModal(&form, [&] { QTest::keyClick(test::gridView(*cal()), Qt::Key_Escape); });
  // Esc returns false, leaves DATEPICKED unchanged and clears the form's tag.
  EXPECT_FALSE(form.PickDate(QDate(2003, 12, 25)));
  EXPECT_EQ(form.DATEPICKED, u"earlier"_qs);
  EXPECT_EQ(form.tag(), u""_qs);

  auto watch11 =
      test::whenModal(&form, [&] { form.findChild<QPushButton*>(u"cmdExit"_qs)->click(); });
  EXPECT_FALSE(form.PickDate());
  // Called without a date, the picker opens on the month it last showed, December 2003.
  EXPECT_EQ(cal()->tag(), u"2003/12"_qs) << "without a date the last month stays";

  auto watch12 =
      test::whenModal(&form, [&] { QTest::keyClick(test::gridView(*cal()), Qt::Key_Escape); });
  EXPECT_FALSE(form.PickDate(u"not a date"_qs));
  EXPECT_EQ(cal()->tag(), u"2004/05"_qs) << "a value that is no date gives today";
}

}  // namespace
}  // namespace mat
