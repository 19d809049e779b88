#pragma once
// The CSV file of a report's kept lines: one line per grid row, every column of the grid,
// separated by commas, lines ended by CR LF. Code page 950 by default, like every file the
// suite shares; UTF-8 with a byte-order mark on request, for spreadsheets and for texts
// code page 950 cannot hold. A cell holding a comma, a double quote or a line break is
// quoted (RFC 4180); other cells are written as they stand, except that a cell a
// spreadsheet would take for a formula gets a leading apostrophe (see csvField).
#include <QString>

namespace mat {

class GridCells;

enum class CsvEncoding {
  Cp950,    // the suite's code page; a character it cannot hold is written as "?"
  Utf8Bom,  // UTF-8 after the bytes EF BB BF
};

// One field as the file holds it. A cell that begins with "=", "+", "-", "@", a tab or a
// carriage return is a formula to a spreadsheet: it is written after an apostrophe, which
// a spreadsheet reads as "this is text", so the cell shows the text and runs nothing. A
// cell that is a number as the program types numbers in its spreadsheet files ("-12.5",
// "+3", "-1,234.50"; xlsxNumber) stays as it is: it is no formula, and a spreadsheet
// reads it as that number.
QString csvField(const QString& cell);

// What a code page 950 file could not hold: how many characters became "?" and the
// first of them. Empty for a UTF-8 file.
struct CsvLoss {
  qsizetype count = 0;
  QString first;
};

// The one-line notice of a loss ("3 個字元無法以 Big5 (CP950) 儲存，已存為「?」，第一個：堃"),
// empty when nothing was lost.
QString csvLossNotice(const CsvLoss& loss);

// Writes the whole file, replacing an existing one only when the write succeeded, and
// returns what code page 950 could not hold. RunError 75 "Path/File access error", with
// the system's reason after it, when it cannot be written; RunError 5 with the reason
// when code page 950 is wanted and the system has no converter for it.
CsvLoss writeKeptLinesCsv(const GridCells& grid, const QString& path,
                          CsvEncoding encoding = CsvEncoding::Cp950);

}  // namespace mat
