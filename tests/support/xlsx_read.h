#pragma once
// Reads a written spreadsheet file back for the tests: the package is unpacked with the
// system's unzip, the first sheet and the style table are parsed. Only what the tests
// look at is read: cell types, values, styles (bold, number format, fill), column widths
// and the frozen pane.
#include <QString>

#include <initializer_list>
#include <map>
#include <vector>

namespace mat::test {

struct XlsxStyleRead {
  bool bold = false;
  QString numFormat;  // the format code ("General" for built-in 0)
  QString fill;       // "RRGGBB" of a solid fill, empty without one
};

struct XlsxCellRead {
  QString type;   // "n" for numbers (dates included), "inlineStr", "s", "str", "b"
  QString value;  // the text of a text cell, the raw value of any other
  int style = 0;
};

struct XlsxRead {
  QString error;                          // empty when the file read as a spreadsheet
  std::map<QString, XlsxCellRead> cells;  // by name ("A1")
  std::vector<XlsxStyleRead> styles;      // by style index
  std::map<int, double> widths;           // 1-based column -> width in characters
  int frozenRows = 0;
  int frozenCols = 0;
  int rowCount = 0;  // rows holding at least one cell

  bool has(const QString& ref) const { return cells.count(ref) > 0; }
  XlsxCellRead cell(const QString& ref) const {
    auto it = cells.find(ref);
    return it == cells.end() ? XlsxCellRead{} : it->second;
  }
  XlsxStyleRead style(const QString& ref) const {
    const int s = cell(ref).style;
    return s >= 0 && size_t(s) < styles.size() ? styles[size_t(s)] : XlsxStyleRead{};
  }
};

XlsxRead readXlsx(const QString& path);

// One expected cell: its name, type, value and number format.
struct XlsxCellCase {
  const char* ref;
  const char* type;
  const char* value;
  const char* format;
};

// Expects each case's cell as it says (gtest failures, the cell's name traced).
void expectXlsxCells(const XlsxRead& x, std::initializer_list<XlsxCellCase> cases);

// The spreadsheet's serial day number of a date (1899-12-30 is day 0).
double xlsxSerial(int year, int month, int day);

}  // namespace mat::test
