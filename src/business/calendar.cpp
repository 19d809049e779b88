#include "business/calendar.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "suite/system_tables.h"
#include "text/dates.h"
#include "text/sql_text.h"

namespace mat {

namespace {

// A number made whole the way the suite converts to a whole number: the nearest one,
// an exact half to the even neighbour.
int wholeNumber(double value) {
  const double r = std::nearbyint(value);
  if (!(std::fabs(r) <= INT_MAX)) throw RunError(errOverflow, QStringLiteral("Overflow"));
  return static_cast<int>(r);
}

// A clock time: "H:MM" or "H:MM:SS" on the zero day, or a date with its time of day.
QDateTime readTime(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?\s*$)"));
  const auto m = re.match(text);
  if (m.hasMatch()) {
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(),
                  m.hasCaptured(3) ? m.captured(3).toInt() : 0);
    if (t.isValid()) return QDateTime(QDate(1899, 12, 30), t);
  } else if (auto d = readAsDate(text)) {
    return *d;
  }
  throw RunError(errTypeMismatch, QStringLiteral("Type mismatch"));
}

// Whole minutes on the clock, seconds dropped: the minute boundaries between two times.
qint64 clockMinutes(const QDateTime& t) {
  return QDate(1899, 12, 30).daysTo(t.date()) * 1440 + t.time().hour() * 60 + t.time().minute();
}

bool isWeekend(const QDate& d) { return d.dayOfWeek() >= 6; }

}  // namespace

int GetMonthDay(const QString& payMonth) {
  return guarded(QStringLiteral("bmLUMO_GetMonthDay"), ShowRunError, 0, [&](int& days) {
    QString fixed;
    if (getParamValue(QStringLiteral("MonthDay"), fixed)) {
      days = wholeNumber(leadingNumber(fixed));
      return;
    }
    if (payMonth.isEmpty()) {
      days = 30;
      return;
    }
    int year = wholeNumber(leadingNumber(payMonth.mid(0, 2)));
    const int month = wholeNumber(leadingNumber(payMonth.mid(2, 2)));
    year += gvCalendar.startsWith(u'C', Qt::CaseInsensitive) ? 1911 : 2000;
    // Months carry over into the years around, as a date built from its parts does.
    const int m0 = month - 1;
    const int carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    const QDate first(year + carry, m0 - carry * 12 + 1, 1);
    days = static_cast<int>(first.daysTo(first.addMonths(1)));
  });
}

bool IsHoliday(const QVariant& date) {
  return guarded(QStringLiteral("bmLUMO_IsHoliday"), ShowRunError, false, [&](bool& off) {
    const auto d = readAsDate(date);
    off = d && isWeekend(d->date());
  });
}

bool HL_FG_Date(DateRowGrid& grid, int dateCol, std::optional<int> row, std::uint32_t color) {
  return guarded(QStringLiteral("bmLUMO_HL_FG_Date"), ShowRunError, false, [&](bool& done) {
    const int first = row ? *row : grid.fixedRows();
    const int last = row ? *row : grid.rows() - 1;
    for (int r = first; r <= last; ++r) {
      const auto d = readAsDate(DBDateSave(grid.text(r, dateCol)));
      if (!d) continue;
      const std::uint32_t c = IsHoliday(d->date()) ? color : kWindowTextColor;
      for (int col = grid.fixedCols(); col < grid.cols(); ++col) grid.setForeColor(r, col, c);
    }
    done = true;
  });
}

bool CompHour(const QString& start, const QString& end, double& hours) {
  return guarded(QStringLiteral("bmLUMO_CompHour"), ShowRunError, false, [&](bool& ok) {
    if (trimBlanks(start).isEmpty() || trimBlanks(end).isEmpty()) return;
    const QDateTime from = readTime(start);
    const QDateTime to = readTime(end);
    if (from.time().toString(QStringLiteral("hh:mm")) == u"00:00" ||
        to.time().toString(QStringLiteral("hh:mm")) == u"00:00")
      return;
    const qint64 minutes = clockMinutes(to) - clockMinutes(from);
    // The floor of the half-hours, also for a negative span.
    qint64 halves = minutes / 30;
    if (minutes % 30 != 0 && minutes < 0) --halves;
    hours = static_cast<double>(halves) / 2;
    ok = true;
  });
}

}  // namespace mat
