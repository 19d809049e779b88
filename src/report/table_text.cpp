/*
 * Parses a table's layout string into columns and splits its heading and body strings into rows of
 * cells; parseTableLayout checks each entry with parseEntry and bounds the running total, and the
 * cell text helpers keep a value from splitting a "|;" row.
 */
#include "report/table_text.h"

#include "app/run_error.h"

namespace mat {

namespace {

[[noreturn]] void badEntry(const QString& entry) {
  throw RunError(errInvalidCall, QStringLiteral("Invalid table layout entry: ") + entry);
}

TableColumn parseEntry(const QString& entry) {
  TableColumn c;
  qsizetype i = 0;
  if (i < entry.size()) {
    switch (entry[i].unicode()) {
      case u'<':
        c.align = TextAlign::Left;
        ++i;
        break;
      case u'^':
        c.align = TextAlign::Center;
        ++i;
        break;
      case u'>':
        c.align = TextAlign::Right;
        ++i;
        break;
      default:
        break;
    }
  }
  const qsizetype digitsFrom = i;
  qint64 width = 0;
  // The bound is checked after each digit, so a long run of digits is refused before the qint64
  // could overflow; "^1440~" gives Center, 1440 twips, wrap.
  while (i < entry.size() && entry[i] >= u'0' && entry[i] <= u'9') {
    width = width * 10 + (entry[i].unicode() - u'0');
    if (width > kMaxColumnTwips) badEntry(entry);
    ++i;
  }
  if (i == digitsFrom) badEntry(entry);
  if (i < entry.size() && entry[i] == u'~') {
    c.wrap = true;
    ++i;
  }
  if (i != entry.size()) badEntry(entry);
  c.width = int(width);
  return c;
}

}  // namespace

std::vector<TableColumn> parseTableLayout(const QString& layout, QChar cellSep, QChar rowSep) {
  QString text = layout;
  const qsizetype end = text.indexOf(rowSep);
  if (end >= 0) text.truncate(end);
  // Only the layout's first row counts; an empty layout, or one that starts with the row
  // separator, is refused, and an empty entry between two cell separators has no digits and is
  // refused too.
  if (text.isEmpty()) badEntry(layout);
  std::vector<TableColumn> columns;
  qint64 total = 0;
  for (const QString& entry : text.split(cellSep)) {
    columns.push_back(parseEntry(entry.trimmed()));
    total += columns.back().width;
    if (total > kMaxColumnTwips) badEntry(entry);  // the whole table is held to the same bound
  }
  return columns;
}

std::vector<QStringList> splitTableRows(const QString& text, QChar cellSep, QChar rowSep) {
  std::vector<QStringList> rows;
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype end = text.indexOf(rowSep, from);
    if (end < 0) end = text.size();
    rows.push_back(text.mid(from, end - from).split(cellSep));
    // A row separator at the very end leaves from at text.size(), so "a|b;c;" gives two rows,
    // while "a;;b" gives three, the middle one a single empty cell.
    from = end + 1;
  }
  return rows;
}

QString tableCellText(const QString& cell) {
  if (!cell.contains(u'|') && !cell.contains(u';')) return cell;
  QString t;
  appendTableCellText(t, cell);
  return t;
}

void appendTableCellText(QString& out, QStringView cell) {
  qsizetype from = 0;
  for (qsizetype i = 0; i < cell.size(); ++i) {
    const char16_t u = cell[i].unicode();
    if (u != u'|' && u != u';') continue;
    out.append(cell.sliced(from, i - from));
    out.append(u == u'|' ? u'｜' : u'；');
    from = i + 1;
  }
  out.append(cell.sliced(from));
}

}  // namespace mat
