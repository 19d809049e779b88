#pragma once
// Spreadsheet (.xlsx) export of a grid as the user sees it, and the readings of cell
// texts as numbers and dates that the spreadsheet exports share.
//
// The sheet holds the shown rows and columns (hidden ones are left out) in their order.
// The fixed rows are the heading: bold, and frozen together with the fixed columns.
// Column widths follow the grid's (twips to characters of the sheet's default font).
//
// A column is written by its data type: text types (8, 30, 31) as text, numeric types
// (2-6, 14, 20) as numbers, 7 as dates; a column of any other type by its contents:
// numbers when every non-empty data cell reads as a number, dates when every one reads
// as a date, text otherwise. A cell of a number or date column that does not read as one
// is written as text. Numbers take the column's format (colFormat, a spreadsheet number
// format such as "#,##0.00"), else General.
//
// Dates are true date values shown in the configured display format (gvCalendar). The
// ROC formats have no spreadsheet number format, so a date column is then followed by a
// text column holding the ROC display text (heading + "(民國)"), beside the true date.
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "report/cell_number.h"
#include "text/dates.h"

class QWidget;

namespace mat {

class FlexGrid;
class GridCells;
struct XlsxCut;

// A cell text that reads as a date: the general form (app/values.h readAsDate, time of
// day included) or the display text of the configured calendar format (gvCalendar,
// ROC included) when it holds a separator. A run of digits alone is never a date.
std::optional<QDateTime> xlsxDate(const QString& text);

// xlsxDate with each distinct text read once: an export meets the same dates over and
// over, and reading one costs a time-zone look-up.
class XlsxDateReader {
 public:
  std::optional<QDateTime> operator()(const QString& text);

 private:
  QHash<QString, std::optional<QDateTime>> seen_;
};

// The spreadsheet number format of the configured calendar format (gvCalendar, gvDateSep);
// the ROC formats give the Gregorian "yyyy/mm/dd" (their text goes beside the date).
QString xlsxDateFormat();
// Whether the configured calendar format is an ROC one.
bool xlsxRocCalendar();

// Column width in characters of the sheet's default font for a width in twips.
double xlsxColumnChars(int twips);

// Writes the grid to path (see above). Throws RunError on failure (xlsx_book.h); returns
// the cells cut to the spreadsheet's limit (the file is complete otherwise).
std::vector<XlsxCut> writeGridXlsx(const GridCells& grid, const QString& path);

// The export as the grid's menu runs it: writes the file, then reports cut cells (the
// file stays) and failures with ShowRunError under "SaveFG2Xlsx". True when the file was
// written.
bool SaveFG2Xlsx(FlexGrid* grid, const QString& path);

// The grid's "匯出 Excel..." command: asks for the file name (xlsxSaveDialog) with the
// default name (the window title of the grid's window, else the program name, + ".xlsx"),
// adds ".xlsx" when the name has no extension, and runs SaveFG2Xlsx. A cancelled dialog
// does nothing.
void exportGridXlsx(FlexGrid* grid);

// Gives a grid its export commands: a context menu with "匯出 Excel..." on area (the
// widget the user right-clicks: the grid's view) and the shortcut Ctrl+E anywhere in the
// grid. Both run exportGridXlsx. A grid has them only when its window installs them.
void addXlsxExportMenu(FlexGrid* grid, QWidget* area);

// The save dialog of exportGridXlsx: gets the parent window and the default name, returns
// the chosen path or empty text when cancelled. Tests replace it.
std::function<QString(QWidget* parent, const QString& defaultName)>& xlsxSaveDialog();

// The dialog's filter, in the suite's "text|pattern|..." form.
inline constexpr const char16_t* kXlsxFilter = u"Excel檔案(*.xlsx)|*.xlsx|所有檔案|*.*|";

}  // namespace mat
