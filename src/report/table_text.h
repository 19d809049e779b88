#pragma once
// The three strings that describe a table of a report: the layout string (one entry per
// column: an alignment mark "<" left, "^" centred, ">" right, the width in twips as
// decimal digits, optionally "~" for a column whose long text wraps inside the cell), the
// heading string and the body string. All of them use the separators the document holds
// when the table is added: the first character separates cells, the second ends a row.
#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace mat {

enum class TextAlign { Left, Center, Right };

struct TableColumn {
  TextAlign align = TextAlign::Left;
  int width = 0;      // twips
  bool wrap = false;  // "~": long text wraps and the row grows; otherwise it is clipped
};

// The widest column, and the widest table, a layout may give; a width beyond it is
// refused as a bad entry rather than laid out across hundreds of pages.
inline constexpr int kMaxColumnTwips = 2'000'000;

// The columns of a layout string. An entry that is not a mark, digits and an optional
// "~" (a missing mark reads as left), an empty layout, or a column or a table wider than
// kMaxColumnTwips
// throws RunError 5 "Invalid table layout entry: <entry>".
std::vector<TableColumn> parseTableLayout(const QString& layout, QChar cellSep, QChar rowSep);

// The rows of a heading or body string: each row ends at the row separator (the text
// after the last one is a row of its own when it is not empty), cells are split at the
// cell separator. An empty string has no rows.
std::vector<QStringList> splitTableRows(const QString& text, QChar cellSep, QChar rowSep);

// A text as one cell of a "|;" table: a "|" or ";" inside it would split the row, so
// they are printed as their full-width forms (｜ ；).
QString tableCellText(const QString& cell);
// Appends tableCellText(cell) to out.
void appendTableCellText(QString& out, QStringView cell);

}  // namespace mat
