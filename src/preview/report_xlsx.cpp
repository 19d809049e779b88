/*
 * Writes the kept report lines of a GridCells grid to a spreadsheet through XlsxBook, typing cells
 * below the heading as numbers, dates or text. A first pass finds the heading, the used columns
 * and their widths, and the date columns that get a second sheet column for the ROC text. That
 * plan maps grid columns to sheet columns before the book is opened. Rows up to the heading are
 * written as text in the title and heading styles. The book is then committed, and the cells it
 * reports as cut are returned.
 */
#include "preview/report_xlsx.h"

#include <algorithm>

#include "app/run_error.h"
#include "forms/grid_xlsx.h"
#include "forms/screen_units.h"
#include "forms/xlsx_book.h"
#include "report/grid_cells.h"
#include "text/dates.h"

namespace mat {

namespace {

constexpr long kHeadingShade = 65535;  // yellow, as the printed heading
constexpr double kMaxWidthChars = 60;

// Width of a text in characters of the sheet's font: East Asian characters take two.
double textChars(const QString& t) {
  double n = 0;
  // Counts UTF-16 units at or above U+2E80 as two, so "AB中" gives 4.
  for (QChar c : t) n += c.unicode() >= 0x2E80 ? 2 : 1;
  return n;
}

// The number format that shows a number as its text does: the same decimals, thousands
// commas when the text has them; General (empty) for a plain whole number.
QString numberFormatOf(const QString& text) {
  // "1,234.50" gives "#,##0.00", "12.5" gives "0.0", "1,000" gives "#,##0" and "42" gives General.
  const QString t = text.trimmed();
  const qsizetype dot = t.indexOf(u'.');
  const qsizetype decimals = dot < 0 ? 0 : t.size() - dot - 1;
  const bool commas = t.contains(u',');
  if (!commas && decimals == 0) return {};
  QString f = commas ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (decimals > 0) f += u'.' + QString(decimals, u'0');
  return f;
}

int filledCells(const GridCells& grid, int r) {
  int n = 0;
  for (int c = 0; c < grid.cols(); ++c)
    if (!grid.textMatrix(r, c).isEmpty()) ++n;
  return n;
}

}  // namespace

int keptHeadingRow(const GridCells& grid) {
  // The heading is the first row with two or more filled cells; -1 when there is none.
  for (int r = 0; r < grid.rows(); ++r)
    if (filledCells(grid, r) > 1) return r;
  return -1;
}

std::vector<XlsxCut> writeKeptLinesXlsx(const GridCells& grid, const QString& path) {
  const int heading = keptHeadingRow(grid);
  const int firstTyped = heading >= 0 ? heading + 1 : 1;  // without a heading: after the title
  int usedCols = 0;
  // Each row is scanned from the right only down to the columns already found; usedCols ends one
  // past the rightmost filled cell of any row.
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = grid.cols() - 1; c >= usedCols; --c)
      if (!grid.textMatrix(r, c).isEmpty()) {
        usedCols = c + 1;
        break;
      }

  // Columns holding a date below the heading get the ROC text beside them.
  const bool roc = xlsxRocCalendar();
  XlsxDateReader readDate;
  std::vector<bool> rocBeside(size_t(usedCols), false);
  std::vector<double> widths(size_t(usedCols), 0);
  // With a heading, rows above it are never measured. Without one, row 0 is read but left out of
  // the widths.
  for (int r = std::max(firstTyped - 1, 0); r < grid.rows(); ++r)
    for (int c = 0; c < usedCols; ++c) {
      const QString t = grid.textMatrix(r, c);
      if (r >= firstTyped || heading >= 0)
        widths[size_t(c)] = std::max(widths[size_t(c)], textChars(t));
      // A number is never a date, and a column stays marked once one of its cells reads as a date.
      if (roc && r >= firstTyped && !rocBeside[size_t(c)] && !xlsxNumber(t) && readDate(t))
        rocBeside[size_t(c)] = true;
    }
  std::vector<int> sheetCol(size_t(usedCols), 0);
  int sheetCols = 0;
  // Flags [false, true, false] give sheet columns 0, 1 and 3, and four sheet columns in all.
  for (int c = 0; c < usedCols; ++c) {
    sheetCol[size_t(c)] = sheetCols;
    sheetCols += rocBeside[size_t(c)] ? 2 : 1;
  }
  // Checked before the book is opened on path.
  XlsxBook::checkFits(grid.rows(), sheetCols);

  XlsxBook book(path);
  const int titleStyle = book.style({true, {}, {}});
  const int headStyle = book.style({true, {}, vbColor(kHeadingShade)});
  const int dateStyle = book.style({false, xlsxDateFormat(), {}});
  for (int c = 0; c < usedCols; ++c) {
    // Two characters of padding, capped at 60: a width of 10 gives 12 and one of 70 gives 60. A
    // ROC column gets the same width.
    const double chars = std::min(widths[size_t(c)] + 2, kMaxWidthChars);
    book.setColumnWidth(sheetCol[size_t(c)], chars);
    if (rocBeside[size_t(c)]) book.setColumnWidth(sheetCol[size_t(c)] + 1, chars);
  }
  // Freezes the rows down to the heading.
  if (heading >= 0) book.freeze(heading + 1, 0);

  for (int r = 0; r < grid.rows(); ++r) {
    for (int c = 0; c < usedCols; ++c) {
      const QString t = grid.textMatrix(r, c);
      const int x = sheetCol[size_t(c)];
      if (r < firstTyped) {
        const bool head = r == heading;
        // Row 0 gets the title style unless it is the heading; other rows above the heading are
        // unstyled.
        book.writeText(r, x, t, head ? headStyle : r == 0 ? titleStyle : 0);
        if (rocBeside[size_t(c)])
          book.writeText(r, x + 1, head ? t + QStringLiteral("(民國)") : QString(),
                         head ? headStyle : 0);
        continue;
      }
      std::optional<QDateTime> date;
      // Numbers are tried before dates, so numeric text never reaches readDate.
      if (const auto n = xlsxNumber(t)) {
        const QString f = numberFormatOf(t);
        book.writeNumber(r, x, *n, f.isEmpty() ? 0 : book.style({false, f, {}}));
      } else if ((date = readDate(t))) {
        book.writeDate(r, x, *date, t, dateStyle);
      } else {
        book.writeText(r, x, t);
      }
      // date stays empty for numbers and text, so ROC text appears only beside cells read as
      // dates.
      if (rocBeside[size_t(c)] && date) book.writeText(r, x + 1, DBDateDisp(*date));
    }
  }
  book.commit();
  // Asked for after commit; an empty list means no cell was cut.
  return book.cuts();
}

}  // namespace mat
