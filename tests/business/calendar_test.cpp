// Working calendar: days of a pay month, days off, grid rows on days off, half-hours.
#include <map>

#include "business/calendar.h"
#include "business_support.h"

namespace mat::test {
namespace {

// Runs once per database backend, since GetMonthDay reads the MonthDay parameter from xxPARAM.
class Calendar : public BusinessTest {};

TEST_P(Calendar, DaysOfAPayMonth) {
  struct Case {
    const char* shows;
    const char* calendar;
    const char* monthDay;  // nullptr: no parameter row
    const char* payMonth;
    int days;
  };
  // Pay months start with a two-digit year and a month. Under a CC calendar 93 is the ROC year
  // 2004, so February has 29 days; under YYYY it is 2093, with 28. Month 0 is December of the year
  // before, and an empty pay month gives 30. A MonthDay parameter replaces the count and is read
  // by its leading number, rounding halves to even, so 29.5 and 30.5 both give 30. A parameter
  // that is no number, or 0, gives 0, and an empty one is ignored.
  const Case cases[] = {
      {"Gregorian February of 2093", "YYYY/MM/DD", nullptr, "9302", 28},
      {"ROC 93 is the leap year 2004", "CC/MM/DD", nullptr, "9302", 29},
      {"the calendar letter in small case", "cc/mm/dd", nullptr, "9302", 29},
      {"May of ROC 93", "CCMMDD", nullptr, "93051", 31},
      {"April", "YYYY/MM/DD", nullptr, "2404", 30},
      {"empty pay month", "YYYY/MM/DD", nullptr, "", 30},
      {"month 0 is December of the year before", "YYYY/MM/DD", nullptr, "2400", 31},
      {"the parameter fixes every month", "CC/MM/DD", "30", "9302", 30},
      {"the parameter's leading number", "YYYY/MM/DD", "26 days", "2402", 26},
      {"a half goes to the even neighbour (down)", "YYYY/MM/DD", "30.5", "2402", 30},
      {"a half goes to the even neighbour (up)", "YYYY/MM/DD", "29.5", "2402", 30},
      {"above a half rounds up", "YYYY/MM/DD", "29.51", "2402", 30},
      {"a parameter that is no number", "YYYY/MM/DD", "abc", "2402", 0},
      {"a parameter of 0", "YYYY/MM/DD", "0", "2402", 0},
      {"an empty parameter does not count", "YYYY/MM/DD", "", "2402", 29},
  };
  for (const Case& c : cases) {
    // Clearing xxPARAM per case keeps one case's MonthDay row from fixing the days of the next.
    cnn->Execute("DELETE FROM xxPARAM");
    if (c.monthDay) setParam("MonthDay", QString::fromUtf8(c.monthDay));
    gvCalendar = QString::fromLatin1(c.calendar);
    EXPECT_EQ(GetMonthDay(QString::fromLatin1(c.payMonth)), c.days) << c.shows;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Calendar, HugeMonthDayIsReportedAndGivesZero) {
  // 1e12 is far beyond an int day count; the call reports under bmLUMO_GetMonthDay and returns 0.
  setParam("MonthDay", "1e12");
  EXPECT_EQ(GetMonthDay("2402"), 0);
  EXPECT_EQ(reportedLabels(ui), QStringList{"bmLUMO_GetMonthDay"});
}

INSTANTIATE_TEST_SUITE_P(Db, Calendar, MAT_DB_BACKENDS);

TEST(CalendarPlain, DaysOff) {
  // Slash or dash text, with or without a time, a QDate and a QDateTime are all read. Unreadable,
  // empty, missing and impossible dates count as working days and show no message.
  const std::pair<QVariant, bool> cases[] = {
      {QStringLiteral("2024/05/18"), true},        // Saturday
      {QStringLiteral("2024/05/19 08:30"), true},  // Sunday with a time
      {QStringLiteral("2024/05/17"), false},       // Friday
      {QStringLiteral("2024-05-20"), false},       // Monday
      {QDate(2024, 5, 18), true},
      {QDateTime(QDate(2024, 5, 15), QTime(23, 0)), false},
      {QStringLiteral("abc"), false},
      {QStringLiteral(""), false},
      {QVariant(), false},
      {QStringLiteral("2024/02/30"), false},
  };
  // The plain tests have no fixture, so each installs its own recording ui and removes it at the
  // end.
  RecordingUi ui;
  setUi(&ui);
  for (const auto& [value, off] : cases)
    EXPECT_EQ(IsHoliday(value), off) << value.toString().toStdString();
  EXPECT_TRUE(ui.boxes.isEmpty());
  setUi(nullptr);
}

TEST(CalendarPlain, HalfHoursBetweenTwoTimes) {
  struct Case {
    const char* start;
    const char* end;
    bool computed;
    double hours;
  };
  // Results are whole half-hours rounded down, toward minus infinity when the end is before the
  // start, and the 59 seconds in 12:30:59 add no half-hour. A time of 00:00, even with seconds, or
  // a blank returns false and leaves hours untouched, with no message.
  const Case cases[] = {
      {"08:00", "17:00", true, 9},
      {"08:30", "17:45", true, 9},  // 555 minutes = 18 whole half-hours
      {"08:00", "08:29", true, 0},
      {"17:00", "08:15", true, -9},  // -17.5 half-hours, floor -18
      {"17:00", "16:59", true, -0.5},
      {"8:00", "12:30:59", true, 4.5},
      {"2024/05/17 22:00", "2024/05/18 06:00", true, 8},
      {"00:00", "08:00", false, -1},  // midnight is no time
      {"08:00", "00:00", false, -1},
      {"08:00", "00:00:30", false, -1},
      {"  ", "08:00", false, -1},
      {"08:00", "", false, -1},
  };
  RecordingUi ui;
  setUi(&ui);
  for (const Case& c : cases) {
    double hours = -1;
    EXPECT_EQ(CompHour(QString::fromLatin1(c.start), QString::fromLatin1(c.end), hours), c.computed)
        << c.start << " " << c.end;
    EXPECT_EQ(hours, c.hours) << c.start << " " << c.end;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());

  // Unreadable times differ from midnight: each one is reported under bmLUMO_CompHour, so four bad
  // inputs give four boxes, and hours stays unchanged.
  for (const char* bad : {"abc", "25:00", "08:61", "8"}) {
    double hours = -1;
    EXPECT_FALSE(CompHour(QString::fromLatin1(bad), QStringLiteral("17:00"), hours)) << bad;
    EXPECT_EQ(hours, -1) << bad;
  }
  EXPECT_EQ(ui.boxes.size(), 4);
  for (const RecordedBox& b : ui.boxes)
    EXPECT_TRUE(b.text.contains(u"bmLUMO_CompHour")) << b.text.toStdString();
  setUi(nullptr);
}

// A grid of texts and colours, as the forms layer's grid shows them.
class FakeGrid : public DateRowGrid {
 public:
  // Rows and columns below the fixed counts are headers; cols reads the first row, so cells must
  // hold at least one row.
  FakeGrid(std::vector<QStringList> cells, int fixedRows, int fixedCols)
      : cells_(std::move(cells)), fixedRows_(fixedRows), fixedCols_(fixedCols) {}
  int rows() const override { return int(cells_.size()); }
  int cols() const override { return int(cells_[0].size()); }
  int fixedRows() const override { return fixedRows_; }
  int fixedCols() const override { return fixedCols_; }
  QString text(int r, int c) const override { return cells_.at(r).at(c); }
  // Every colour set is recorded by row and column, so a test can compare the whole painting at
  // once.
  void setForeColor(int r, int c, std::uint32_t color) override { colors[{r, c}] = color; }
  std::map<std::pair<int, int>, std::uint32_t> colors;

 private:
  std::vector<QStringList> cells_;
  int fixedRows_;
  int fixedCols_;
};

TEST(CalendarPlain, GridRowsOnDaysOffArePainted) {
  RecordingUi ui;
  setUi(&ui);
  resetGlobals();
  gvCalendar = QStringLiteral("CC/MM/DD");
  gvDateSep = QStringLiteral("/");
  const std::uint32_t red = 0x0000FF;
  // Column 1 holds CC dates: 113/05/18 is the Saturday 2024/05/18 under ROC years.
  FakeGrid grid({{"#", "日期", "名稱"},
                 {"1", "113/05/18", "Saturday"},
                 {"2", "113/05/17", "Friday"},
                 {"3", "", "empty"},
                 {"4", "abc", "no date"},
                 {"5", "113/05/19", "Sunday"}},
                1, 1);
  grid.colors[{3, 1}] = 0x00FF00;  // kept: the row's cell is no date
  grid.colors[{2, 2}] = red;       // repainted: a weekday gets the window-text colour
  // With the date in column 1 and all rows scanned, days off paint every non-fixed cell red and
  // weekdays get kWindowTextColor. Rows whose date cell is empty or unreadable keep their colours.
  EXPECT_TRUE(HL_FG_Date(grid, 1, std::nullopt, red));
  const std::map<std::pair<int, int>, std::uint32_t> expected = {{{1, 1}, red},
                                                                 {{1, 2}, red},
                                                                 {{2, 1}, kWindowTextColor},
                                                                 {{2, 2}, kWindowTextColor},
                                                                 {{3, 1}, 0x00FF00},
                                                                 {{5, 1}, red},
                                                                 {{5, 2}, red}};
  EXPECT_EQ(grid.colors, expected);

  FakeGrid one({{"#", "日期"}, {"1", "113/05/18"}, {"2", "113/05/19"}}, 1, 1);
  // Given row 2, only that row is painted; row 1, also a day off, is left alone.
  EXPECT_TRUE(HL_FG_Date(one, 1, 2, red));
  EXPECT_EQ(one.colors, (std::map<std::pair<int, int>, std::uint32_t>{{{2, 1}, red}}));

  // A row outside the grid is reported, not a crash.
  EXPECT_FALSE(HL_FG_Date(one, 1, 7, red));
  EXPECT_FALSE(ui.boxes.isEmpty());
  setUi(nullptr);
}

}  // namespace
}  // namespace mat::test
