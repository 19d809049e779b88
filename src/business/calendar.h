#pragma once
// Calendar questions of the payroll and attendance programs: the days of a pay month,
// days off (Saturdays and Sundays; no table of public holidays), grid rows on days off,
// and the hours between two clock times in whole half-hours.
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace mat {

// The days of a pay month "YYMM": the system parameter "MonthDay" when it has a value
// (its leading number, an exact half going to the even neighbour; 0 when it does not
// start with a number); else 30 for an empty pay month; else the true length of the
// month, the year read as ROC when gvCalendar starts with "C" (any case), else as 20YY.
// Months outside 1-12 carry into the neighbouring years (month 0 is December of the year
// before). Failures: ShowRunError "bmLUMO_GetMonthDay", 0.
int GetMonthDay(const QString& payMonth);

// True when the value is a date (or a text that reads as one) on a Saturday or Sunday;
// false for a weekday and for anything that is no date. Failures: ShowRunError
// "bmLUMO_IsHoliday", false.
bool IsHoliday(const QVariant& date);

// The grid HL_FG_Date paints: the forms layer's grid seen through the few members the
// routine uses, so this library needs no window system. Colours are &H00BBGGRR values or
// the system colour kWindowTextColor.
class DateRowGrid {
 public:
  virtual ~DateRowGrid() = default;
  virtual int rows() const = 0;
  virtual int cols() const = 0;
  virtual int fixedRows() const = 0;
  virtual int fixedCols() const = 0;
  virtual QString text(int row, int col) const = 0;
  virtual void setForeColor(int row, int col, std::uint32_t color) = 0;
};

// The system's window-text colour (the colour of ordinary text in windows).
inline constexpr std::uint32_t kWindowTextColor = 0x80000008u;

// Paints the rows whose date cell falls on a day off: the cells from the first non-fixed
// column to the last get color, rows on a weekday get kWindowTextColor, rows whose cell
// is empty or no date (in the display format, read through DBDateSave) keep theirs. Only
// row when given, else every row below the fixed ones. True when it ran to its end.
// Failures: ShowRunError "bmLUMO_HL_FG_Date", false.
bool HL_FG_Date(DateRowGrid& grid, int dateCol, std::optional<int> row, std::uint32_t color);

// hours = floor(minutes from start to end ÷ 30) ÷ 2 (17:00 to 08:15 gives -9). False
// without touching hours when a time is empty after trimming blanks or reads 00:00
// (midnight counts as no time). Times are "H:MM[:SS]" or a date with a time of day.
// A text that is no time: ShowRunError "bmLUMO_CompHour", false.
bool CompHour(const QString& start, const QString& end, double& hours);

}  // namespace mat
