#pragma once
// XlsxBook: one spreadsheet file of one sheet, written row by row in the writer
// library's constant-memory mode (a row is final once a later row is written), so the
// memory used does not grow with the number of rows.
//
// The file is written under a temporary name in the target folder and renamed into
// place by commit(): an existing file is replaced whole or not at all. A book destroyed
// without commit() removes its temporary file and leaves the target untouched.
//
// Failures throw RunError with a message that names the file or folder (the path is also
// the error's source): 75 when the path names a folder, when the folder takes no new file
// (no write right) or when the file cannot be finished; 76 when the folder does not exist.
#include <QColor>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace mat {

// The look of a cell. numFormat is a spreadsheet number format ("#,##0.00",
// "yyyy/mm/dd"); empty means General. An invalid fill leaves the cell unshaded.
struct XlsxStyle {
  bool bold = false;
  QString numFormat;
  QColor fill;
};

// A text cell that was cut to the spreadsheet's limit.
struct XlsxCut {
  int row;           // 0-based sheet row
  int col;           // 0-based sheet column
  qsizetype length;  // the text's length before the cut, UTF-16 units
};

class XlsxBook {
 public:
  // The spreadsheet's limits: characters of one cell (UTF-16 units), rows, columns.
  static constexpr qsizetype kMaxCellText = 32767;
  static constexpr int kMaxRows = 1048576;
  static constexpr int kMaxCols = 16384;

  // Throws RunError 6 with a message naming the limits when a sheet of that many rows and
  // columns does not fit; nothing is written then.
  static void checkFits(qsizetype rows, qsizetype cols);

  explicit XlsxBook(const QString& path);
  ~XlsxBook();
  XlsxBook(const XlsxBook&) = delete;
  XlsxBook& operator=(const XlsxBook&) = delete;

  // A style handle for the write calls; the same look gives the same handle. 0 is the
  // default look.
  int style(const XlsxStyle& look);

  // Column width in characters of the sheet's default font.
  void setColumnWidth(int col, double chars);
  // Keeps the first rows and columns in place while the rest scrolls.
  void freeze(int rows, int cols);

  // Cells, rows in ascending order. An empty text writes nothing unless it carries a
  // style (then a blank styled cell). A text longer than kMaxCellText is cut there (a
  // surrogate pair is never split) and listed in cuts(). A date before 1900 or after
  // 9999 is written as the text given in fallback.
  void writeText(int row, int col, const QString& text, int style = 0);
  void writeNumber(int row, int col, double value, int style = 0);
  void writeDate(int row, int col, const QDateTime& value, const QString& fallback, int style = 0);

  // Finishes the file and renames it into place.
  void commit();

  const std::vector<XlsxCut>& cuts() const { return cuts_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  std::vector<XlsxCut> cuts_;
};

// Spreadsheet cell name of a 0-based row and column ("A1", "AB12").
QString xlsxCellName(int row, int col);

// The user's message for cut cells: which cells (the first five), how long they were,
// the limit, and that everything else was written. Empty when nothing was cut.
QString xlsxCutsMessage(const std::vector<XlsxCut>& cuts);

// RunError number of the cut-cells notice (the file itself is complete).
inline constexpr long kErrCellTextCut = 6;

}  // namespace mat
