/*
 * Turns a grid's shown rows and columns into a one-sheet spreadsheet, and hooks that export onto a
 * grid's shortcut and context menu. writeGridXlsx splits the shown rows into heading and data and
 * settles each shown column's kind, from its data type or, for types that give none, from its data
 * cells. It then checks the sheet size, writes widths, frozen panes, headings and data through
 * XlsxBook in row order, and commits. SaveFG2Xlsx wraps that with a busy pointer and error
 * reporting, and exportGridXlsx asks for the path through the replaceable xlsxSaveDialog. One
 * XlsxDateReader per export means a repeated date text is parsed once.
 */
#include "forms/grid_xlsx.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "forms/flex_grid.h"
#include "forms/xlsx_book.h"
#include "platform/busy_pointer.h"
#include "platform/program_info.h"
#include "platform/program_state.h"
#include "platform/ui_services.h"
#include "text/dates.h"

namespace mat {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A character of a date pattern that the spreadsheet format takes as it stands.
bool plainFormatChar(QChar c) {
  return c == u'/' || c == u'-' || c == u'.' || c == u' ' || c == u':' || c == u',';
}

QString quotedFormatChar(QChar c) {
  // Any other character is wrapped in double quotes so the sheet shows it literally instead of
  // reading it as a format code; for example 年 becomes "年".
  return plainFormatChar(c) ? QString(c) : QStringLiteral("\"") + c + u'"';
}

// The suite's free date pattern (text/dates.h formatDatePattern) as a spreadsheet format.
QString patternFormat(const QString& pattern) {
  // The letters y, m and d of either case become lowercase format codes, so "YYYY/MM/DD" gives
  // "yyyy/mm/dd"; every other character is kept, copied or quoted.
  QString out;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    const QChar lower = c.toLower();
    if (lower == u'y' || lower == u'm' || lower == u'd') {
      out += lower;
    } else if (c == u'"') {
      // A quoted run is copied with both quotes. An unclosed quote runs to the end and gets a
      // closing quote added, so the format stays balanced. i is left on the last copied index
      // because the loop's ++i steps past it.
      const qsizetype end = pattern.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? pattern.size() : end + 1;
      out += pattern.mid(i, stop - i);
      if (end < 0) out += u'"';
      i = stop - 1;
    } else if (c == u'\\' && i + 1 < pattern.size()) {
      out += quotedFormatChar(pattern.at(++i));
    } else {
      out += quotedFormatChar(c);
    }
  }
  return out;
}

enum class Kind { Text, Number, Date };

// Types not listed here fall back to Text; flexDTEmpty and flexDTVariant land there too, but
// typedByContents makes the caller read their cells instead.
Kind kindOfType(int type) {
  switch (type) {
    case flexDTString:
    case flexDTStringC:
    case flexDTStringW:
    case flexDTBoolean:
      return Kind::Text;
    case flexDTShort:
    case flexDTLong:
    case flexDTSingle:
    case flexDTDouble:
    case flexDTCurrency:
    case flexDTDecimal:
    case flexDTLong8:
      return Kind::Number;
    case flexDTDate:
      return Kind::Date;
    default:
      return Kind::Text;
  }
}

bool typedByContents(int type) { return type == flexDTEmpty || type == flexDTVariant; }

struct SheetCol {
  int src;  // grid column
  Kind kind;
  // 0 for text columns, the book's default look.
  int style;     // data cells
  bool rocText;  // a text column of ROC display dates follows
};

}  // namespace

std::optional<QDateTime> xlsxDate(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  if (auto d = readAsDate(t)) return d;
  // A code or quantity made of digits alone is refused here, before the calendar reading below
  // could take it for a compact date.
  if (std::all_of(t.begin(), t.end(), isDigit)) return std::nullopt;
  // Otherwise the text is taken as display text of the configured calendar: DBDateSave gives its
  // stored form, empty when it does not read, and that stored form is parsed.
  const QString stored = DBDateSave(t);
  if (stored.isEmpty()) return std::nullopt;
  return readAsDate(stored);
}

std::optional<QDateTime> XlsxDateReader::operator()(const QString& text) {
  auto it = seen_.constFind(text);
  // Failed readings are cached as nullopt too, so a text that is not a date is also read only
  // once.
  if (it == seen_.constEnd()) it = seen_.insert(text, xlsxDate(text));
  return *it;
}

bool xlsxRocCalendar() { return gvCalendar == u"CC/MM/DD" || gvCalendar == u"CCMMDD"; }

// For example, calendar "YYYY/MM/DD" with gvDateSep "-" gives "yyyy-mm-dd". An empty calendar
// gives "yyyy/mm/dd", and any other pattern goes through patternFormat.
QString xlsxDateFormat() {
  if (xlsxRocCalendar()) return QStringLiteral("yyyy/mm/dd");
  QString sep;
  for (QChar c : gvDateSep) sep += quotedFormatChar(c);
  if (gvCalendar == u"YYYY/MM/DD")
    return QStringLiteral("yyyy") + sep + QStringLiteral("mm") + sep + QStringLiteral("dd");
  if (gvCalendar == u"YY/MM/DD")
    return QStringLiteral("yy") + sep + QStringLiteral("mm") + sep + QStringLiteral("dd");
  if (gvCalendar.isEmpty()) return QStringLiteral("yyyy/mm/dd");
  return patternFormat(gvCalendar);
}

double xlsxColumnChars(int twips) {
  // Twips to pixels at 96 dpi, then the sheet's rule for its default font: a character
  // is 7 pixels wide and every column has 5 pixels of padding.
  const double px = twips / 15.0;
  // For example, 1440 twips is 96 px, and (96 - 5) / 7 = 13.00 characters. Widths of 75 twips (5
  // px) or less give 0. The result is rounded to hundredths.
  return px <= 5 ? 0.0 : std::round((px - 5) / 7.0 * 100) / 100;
}

std::vector<XlsxCut> writeGridXlsx(const GridCells& grid, const QString& path) {
  // The min keeps a fixed-row count larger than the grid's rows from reaching past the last row.
  const int fixedRows = std::min(grid.fixedRows(), grid.rows());
  const QString dateFormat = xlsxDateFormat();
  const bool roc = xlsxRocCalendar();

  // The shown rows, heading first.
  std::vector<int> headRows, dataRows;
  for (int r = 0; r < grid.rows(); ++r)
    if (!grid.rowHidden(r)) (r < fixedRows ? headRows : dataRows).push_back(r);

  // One reader serves both the column scan and the data writing, so a date text is parsed once for
  // the whole export.
  XlsxDateReader readDate;
  XlsxBook book(path);
  // The heading style is bold with no number format or fill.
  const int headStyle = book.style({true, {}, {}});

  std::vector<SheetCol> cols;
  int frozenCols = 0;
  for (int c = 0; c < grid.cols(); ++c) {
    if (grid.colHidden(c)) continue;
    // Only shown fixed columns are counted, so a hidden fixed column does not widen the frozen
    // area.
    if (c < grid.fixedCols()) ++frozenCols;
    const int type = grid.colDataType(c);
    Kind kind = kindOfType(type);
    if (typedByContents(type)) {
      // numbers and dates start true and drop as cells fail; the scan ends as soon as both have
      // dropped.
      bool numbers = true, dates = true, any = false;
      for (int r : dataRows) {
        const QString t = grid.textMatrix(r, c);
        if (t.trimmed().isEmpty()) continue;
        any = true;
        if (numbers && !xlsxNumber(t)) numbers = false;
        if (!numbers && dates && !readDate(t)) dates = false;
        if (!numbers && !dates) break;
      }
      // A column with no non-empty data cell is written as text.
      kind = !any ? Kind::Text : numbers ? Kind::Number : dates ? Kind::Date : Kind::Text;
    }
    int style = 0;
    if (kind == Kind::Number)
      style = book.style({false, grid.colFormat(c), {}});  // General without a format
    else if (kind == Kind::Date)
      style = book.style({false, dateFormat, {}});
    // A date column gets a following ROC text column only under an ROC calendar.
    cols.push_back({c, kind, style, kind == Kind::Date && roc});
  }

  int sheetCols = 0;
  // Each ROC text column adds one sheet column. checkFits throws before any cell is written, and
  // the book is then destroyed without commit, so the target file is left as it was.
  for (const SheetCol& col : cols) sheetCols += col.rocText ? 2 : 1;
  const qsizetype sheetRows = qsizetype(headRows.size()) + qsizetype(dataRows.size());
  XlsxBook::checkFits(sheetRows, sheetCols);

  // x is the sheet column; it runs ahead of the grid column count by one for each ROC column, and
  // an ROC column copies its date column's width.
  int x = 0;
  for (const SheetCol& col : cols) {
    const double chars = xlsxColumnChars(grid.colWidth(col.src));
    book.setColumnWidth(x++, chars);
    if (col.rocText) book.setColumnWidth(x++, chars);
  }
  // The heading rows and the shown fixed columns stay in place while the rest scrolls.
  book.freeze(int(headRows.size()), frozenCols);

  int y = 0;
  for (int r : headRows) {
    x = 0;
    // Only the last heading row gives the ROC column its "(民國)" suffix; earlier heading rows
    // repeat the date heading's text.
    const bool last = r == headRows.back();
    for (const SheetCol& col : cols) {
      const QString t = grid.textMatrix(r, col.src);
      book.writeText(y, x++, t, headStyle);
      if (col.rocText) book.writeText(y, x++, last ? t + QStringLiteral("(民國)") : t, headStyle);
    }
    ++y;
  }
  for (int r : dataRows) {
    x = 0;
    for (const SheetCol& col : cols) {
      const QString t = grid.textMatrix(r, col.src);
      // A cell of a number or date column that does not read as one is written as plain text in
      // the default look.
      if (col.kind == Kind::Number) {
        if (auto v = xlsxNumber(t))
          book.writeNumber(y, x, *v, col.style);
        else
          book.writeText(y, x, t);
      } else if (col.kind == Kind::Date) {
        const auto d = readDate(t);
        if (d)
          book.writeDate(y, x, *d, t, col.style);
        else
          book.writeText(y, x, t);
        // The ROC column gets DBDateDisp of the date, or empty text, which writes nothing, when
        // the cell is not a date; ++x moves onto it and the ++x below then passes it.
        if (col.rocText) book.writeText(y, ++x, d ? DBDateDisp(*d) : QString());
      } else {
        book.writeText(y, x, t);
      }
      ++x;
    }
    ++y;
  }
  // commit finishes the file and renames it into place; the cut list is only returned once that
  // has succeeded.
  book.commit();
  return book.cuts();
}

bool SaveFG2Xlsx(FlexGrid* grid, const QString& path) {
  // written is set as soon as writeGridXlsx returns, before the cut-cell notice is thrown, so a
  // notice about cut cells still counts the file as written.
  return guarded(QStringLiteral("SaveFG2Xlsx"), ShowRunError, false, [&](bool& written) {
    if (!grid) throw RunError(91, QStringLiteral("Object variable or With block variable not set"));
    std::vector<XlsxCut> cuts;
    {
      // The block ends the busy pointer before the cut notice is thrown; an exception from
      // writeGridXlsx also ends it during unwinding.
      const BusyPointer busy;
      cuts = writeGridXlsx(*grid, path);
    }
    written = true;
    if (!cuts.empty()) throw RunError(kErrCellTextCut, xlsxCutsMessage(cuts));
  });
}

namespace {

QString askXlsxPath(QWidget* parent, const QString& name) {
  return QFileDialog::getSaveFileName(parent, QString(), name,
                                      QStringLiteral("Excel檔案 (*.xlsx);;所有檔案 (*.*)"));
}

// A dialog a test put in goes with the rest of the program's state.
const StateReset resetXlsxDialog([] { xlsxSaveDialog() = askXlsxPath; });

}  // namespace

std::function<QString(QWidget* parent, const QString& defaultName)>& xlsxSaveDialog() {
  // A function-local static that starts as askXlsxPath; it is returned by reference so tests can
  // assign their own dialog, and the StateReset above puts askXlsxPath back.
  static std::function<QString(QWidget*, const QString&)> dialog = askXlsxPath;
  return dialog;
}

void exportGridXlsx(FlexGrid* grid) {
  if (!grid) return;
  QString title = grid->window() ? grid->window()->windowTitle().trimmed() : QString();
  if (title.isEmpty()) title = programName();
  // A slash in the title would read as a folder in the default name, so "Stock/In" becomes
  // "Stock-In.xlsx".
  title.replace(u'/', u'-');
  QString path = xlsxSaveDialog()(grid->window(), title + QStringLiteral(".xlsx"));
  if (path.isEmpty()) return;
  // A name that already has any extension keeps it; only a bare name gets ".xlsx".
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
  SaveFG2Xlsx(grid, path);
}

void addXlsxExportMenu(FlexGrid* grid, QWidget* area) {
  const QKeySequence keys(Qt::CTRL | Qt::Key_E);
  auto* shortcut = new QAction(grid);
  shortcut->setObjectName(QStringLiteral("actExportXlsx"));
  shortcut->setShortcut(keys);
  // Ctrl+E fires while focus is in the grid or any of its children.
  shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The grid as the context object drops the connection when the grid is destroyed.
  QObject::connect(shortcut, &QAction::triggered, grid, [grid] { exportGridXlsx(grid); });
  grid->addAction(shortcut);

  area->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(area, &QWidget::customContextMenuRequested, grid, [grid, area, keys] {
    // A new menu is built for each request, and WA_DeleteOnClose frees it once it closes, so
    // repeated right-clicks do not pile up menus.
    auto* menu = new QMenu(area);
    menu->setObjectName(QStringLiteral("mnuGrid"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* item = menu->addAction(QStringLiteral("匯出 Excel..."));
    item->setShortcut(keys);  // shown beside the item
    QObject::connect(item, &QAction::triggered, grid, [grid] { exportGridXlsx(grid); });
    // popup does not block; the menu's item runs the export when chosen.
    menu->popup(QCursor::pos());
  });
}

}  // namespace mat
