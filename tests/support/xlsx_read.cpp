/*
 * Reads a written spreadsheet back for the tests. readXlsx unpacks the first sheet and the style
 * table with the system's unzip. readStyles then fills out.styles, and readSheet fills the cells,
 * column widths, frozen pane and row count, so a cell's style index can be looked up in styles. If
 * either unzip fails, its message is left in out.error and everything else stays empty. An XML
 * error in the sheet is also put in out.error, after whatever was read before it.
 */
#include "support/xlsx_read.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace mat::test {

namespace {

// unzip -p writes the entry to standard output. A process that cannot start, crashes, exits
// nonzero or runs past 60 seconds counts as a failure, and unzip's own stderr goes into the
// message.
bool unzipEntry(const QString& path, const QString& entry, QByteArray& out, QString& error) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = QStringLiteral("unzip %1 %2 failed: %3")
                .arg(path, entry, QString::fromLocal8Bit(p.readAllStandardError()));
    return false;
  }
  out = p.readAllStandardOutput();
  return true;
}

// Ids missing from the table come back as "builtin N" (id 20 gives "builtin 20"), so a test sees
// which id was used rather than an empty format.
QString builtInFormat(int id) {
  static const QHash<int, QString> formats = {
      {0, QStringLiteral("General")},        {1, QStringLiteral("0")},
      {2, QStringLiteral("0.00")},           {3, QStringLiteral("#,##0")},
      {4, QStringLiteral("#,##0.00")},       {9, QStringLiteral("0%")},
      {10, QStringLiteral("0.00%")},         {14, QStringLiteral("m/d/yyyy")},
      {22, QStringLiteral("m/d/yyyy h:mm")}, {49, QStringLiteral("@")}};
  return formats.value(id, QStringLiteral("builtin ") + QString::number(id));
}

// Fonts and fills are numbered by their order in the file, so the nth element pushed is index n.
// The section variable remembers the last list element opened. A font or fill counts only inside
// its own list, and only xf entries under cellXfs become styles. An xf finds only custom numFmt
// codes met before it.
void readStyles(const QByteArray& xml, XlsxRead& out) {
  QHash<int, QString> numFmts;
  std::vector<bool> fontBold;
  std::vector<QString> fills;
  QXmlStreamReader r(xml);
  QString section;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    const auto name = r.name();
    const auto a = r.attributes();
    if (name == u"numFmt") {
      numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                     a.value(QLatin1String("formatCode")).toString());
    } else if (name == u"fonts" || name == u"fills" || name == u"cellXfs" ||
               name == u"cellStyleXfs") {
      section = name.toString();
    } else if (name == u"font" && section == u"fonts") {
      fontBold.push_back(false);
    } else if (name == u"b" && section == u"fonts" && !fontBold.empty()) {
      fontBold.back() = true;
    } else if (name == u"fill" && section == u"fills") {
      fills.push_back({});
    } else if (name == u"fgColor" && section == u"fills" && !fills.empty()) {
      // The rgb attribute is ARGB, so "FFFF0000" keeps "FF0000".
      fills.back() = a.value(QLatin1String("rgb")).toString().right(6);
    } else if (name == u"xf" && section == u"cellXfs") {
      XlsxStyleRead s;
      const int numFmt = a.value(QLatin1String("numFmtId")).toInt();
      s.numFormat = numFmts.contains(numFmt) ? numFmts.value(numFmt) : builtInFormat(numFmt);
      const size_t font = a.value(QLatin1String("fontId")).toUInt();
      // A font index past the list reads as not bold instead of indexing out of range.
      s.bold = font < fontBold.size() && fontBold[font];
      const size_t fill = a.value(QLatin1String("fillId")).toUInt();
      if (fill < fills.size()) s.fill = fills[fill];
      out.styles.push_back(s);
    }
  }
}

// ref holds the name of the last cell opened, so the text of a later v or t lands on that cell.
// The row count goes up each time the row number changes from one cell to the next. Cells A1, B1,
// A2 give 2.
void readSheet(const QByteArray& xml, XlsxRead& out) {
  QXmlStreamReader r(xml);
  QString ref;
  int lastRow = -1;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    const auto name = r.name();
    const auto a = r.attributes();
    if (name == u"pane" && a.value(QLatin1String("state")) == u"frozen") {
      out.frozenRows = a.value(QLatin1String("ySplit")).toInt();
      out.frozenCols = a.value(QLatin1String("xSplit")).toInt();
    } else if (name == u"col") {
      // A col element with min 2, max 4 and width 12 sets widths[2], [3] and [4] to 12.
      for (int c = a.value(QLatin1String("min")).toInt();
           c <= a.value(QLatin1String("max")).toInt(); ++c)
        out.widths[c] = a.value(QLatin1String("width")).toDouble();
    } else if (name == u"c") {
      ref = a.value(QLatin1String("r")).toString();
      XlsxCellRead& c = out.cells[ref];
      // A cell without a t attribute is a number.
      c.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                  : QStringLiteral("n");
      c.style = a.value(QLatin1String("s")).toInt();
      // The row is read from the first digit onwards, so "AB12" gives 12.
      const int row = ref.mid(ref.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
      if (row != lastRow) {
        ++out.rowCount;
        lastRow = row;
      }
    } else if (name == u"v" || name == u"t") {
      // The text is appended because a rich-text cell has several t runs. readElementText also
      // moves the reader past the element's end.
      out.cells[ref].value += r.readElementText();
    }
  }
  if (r.hasError()) out.error = QStringLiteral("sheet XML: ") + r.errorString();
}

}  // namespace

XlsxRead readXlsx(const QString& path) {
  XlsxRead out;
  QByteArray sheet, styles;
  // The sheet is unpacked before the styles. If either fails, the call returns with out.error set
  // and nothing parsed.
  if (!unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"), sheet, out.error)) return out;
  if (!unzipEntry(path, QStringLiteral("xl/styles.xml"), styles, out.error)) return out;
  readStyles(styles, out);
  readSheet(sheet, out);
  return out;
}

// 1899-12-31 is 1 and 1900-01-01 is 2.
double xlsxSerial(int year, int month, int day) {
  return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// cell() and style() return empty values for a missing name, so an absent cell fails the checks
// with empty strings rather than stopping the test.
void expectXlsxCells(const XlsxRead& x, std::initializer_list<XlsxCellCase> cases) {
  for (const XlsxCellCase& c : cases) {
    SCOPED_TRACE(c.ref);
    const QString ref = QString::fromUtf8(c.ref);
    EXPECT_EQ(x.cell(ref).type, QString::fromUtf8(c.type));
    EXPECT_EQ(x.cell(ref).value, QString::fromUtf8(c.value));
    EXPECT_EQ(x.style(ref).numFormat, QString::fromUtf8(c.format));
  }
}

}  // namespace mat::test
