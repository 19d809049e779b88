/*
 * Lays a report out into pages of drawing primitives while it is built. text() and paragraph()
 * wrap lines through TextMeasure and start a new page at the bottom margin. addTable() turns its
 * heading and body strings into one Row primitive per row through placeRow(), and drawPicture()
 * stores each image once. Fonts and pictures live in the document's vectors and primitives refer
 * to them by index, while a table's TableShape is shared by all its rows. Rows stay unlaid until
 * page() expands them into Shade, Frames and Text with layRow().
 */
#include "report/print_doc.h"

#include <QStringTokenizer>

#include <cmath>

#include "app/run_error.h"
#include "report/text_measure.h"

namespace mat {

namespace {

// The rows of a heading or body string, each the text of its cells: a string of one row
// without a row separator is that row itself, shared rather than copied.
std::vector<QString> tableRows(const QString& text, QChar rowSep) {
  // An empty string gives no rows and a trailing separator adds none, but adjacent separators give
  // an empty row: "a;;b" splits into "a", "" and "b".
  std::vector<QString> rows;
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype end = text.indexOf(rowSep, from);
    if (end < 0) end = text.size();
    rows.push_back(text.mid(from, end - from));
    from = end + 1;
  }
  return rows;
}

}  // namespace

// The table being added to: its left edge and total width (twips) and its cell separator decide
// whether an appended call continues it.
struct PrintDoc::TableState {
  std::shared_ptr<const TableShape> shape;
  int left = 0;
  int width = 0;
  std::vector<QString> headingRows;  // repeated at the top of a new page
  QColor headingShade;
  bool repeatHeading = true;  // false once the heading left no room for a row under it
  QChar cellSep;
};

PrintDoc::PrintDoc(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("vsp")); }

PrintDoc::~PrintDoc() = default;

// Landscape swaps the A4 measures: width 16838, height 11906.
int PrintDoc::pageWidth() const { return orientation_ == Portrait ? kA4Width : kA4Height; }
int PrintDoc::pageHeight() const { return orientation_ == Portrait ? kA4Height : kA4Width; }

void PrintDoc::setTableSeparators(const QString& seps) {
  // The length check keeps the indexes 0 and 1 used by cellSeparator() and rowSeparator() in
  // range.
  if (seps.size() != 2) throw RunError(errInvalidCall, QStringLiteral("Invalid table separators"));
  separators_ = seps;
}

void PrintDoc::startDoc() {
  // fonts_, fontIndex_ and the layout cache are kept, so the font index currently set stays valid;
  // the document starts with one empty page at the margins.
  pages_.clear();
  pictures_.clear();
  pictureIndex_.clear();
  table_.reset();
  overlay_ = -1;
  building_ = true;
  newPage();
  emit startDocument();
}

void PrintDoc::endDoc() {
  // A second endDoc(), or one after abandonDoc(), emits nothing.
  if (!building_) return;
  building_ = false;
  table_.reset();
  emit endDocument();
}

void PrintDoc::abandonDoc() {
  building_ = false;
  table_.reset();
}

void PrintDoc::takeDocument(PrintDoc& built) {
  // startDoc() emits startDocument() and opens the first page, which the moved pages then replace.
  startDoc();
  orientation_ = built.orientation_;
  marginLeft_ = built.marginLeft_;
  marginRight_ = built.marginRight_;
  marginTop_ = built.marginTop_;
  marginBottom_ = built.marginBottom_;
  x_ = built.x_;
  y_ = built.y_;
  fontName_ = built.fontName_;
  fontSize_ = built.fontSize_;
  fontBold_ = built.fontBold_;
  align_ = built.align_;
  separators_ = built.separators_;
  pages_ = std::move(built.pages_);
  fonts_ = std::move(built.fonts_);
  fontIndex_ = std::move(built.fontIndex_);
  pictures_ = std::move(built.pictures_);
  pictureIndex_ = std::move(built.pictureIndex_);
  layouts_ = std::move(built.layouts_);
  table_ = std::move(built.table_);
  built.pages_.clear();
  built.fonts_.clear();
  built.fontIndex_.clear();
  // currentFont_ indexed the fonts_ just replaced, so the next text asks fontIndex_ again.
  currentFont_ = -1;
  built.currentFont_ = -1;
  built.pictures_.clear();
  built.pictureIndex_.clear();
  built.layouts_.clear();
  built.building_ = false;
  building_ = true;
  overlay_ = -1;
}

void PrintDoc::newPage() {
  // A page holds about as many primitives as the one before it.
  const size_t before = pages_.empty() ? 0 : pages_.back().prims.size();
  // x_ and y_ go back to the top-left margin corner of the new page.
  pages_.emplace_back();
  pages_.back().prims.reserve(before + 8);
  x_ = marginLeft_;
  y_ = marginTop_;
}

PrintPage& PrintDoc::target() {
  if (overlay_ >= 0) return pages_[size_t(overlay_)];
  if (pages_.empty()) {  // drawing before any document starts one
    building_ = true;
    newPage();
  }
  return pages_.back();
}

// Each name, size and weight gets one entry, keyed for example "Arial|10B"; currentFont_ caches
// the answer until a font setter resets it to -1.
quint16 PrintDoc::currentFontIndex() {
  if (currentFont_ >= 0) return quint16(currentFont_);
  const QString key = fontName_ + u'|' + QString::number(fontSize_) + (fontBold_ ? u'B' : u'R');
  auto it = fontIndex_.constFind(key);
  if (it != fontIndex_.constEnd()) return quint16(currentFont_ = *it);
  fonts_.push_back(reportFont(fontName_, fontSize_, fontBold_));
  const auto index = quint16(fonts_.size() - 1);
  fontIndex_.insert(key, index);
  currentFont_ = index;
  return index;
}

const TextMeasure& PrintDoc::currentMeasure() {
  return TextMeasure::of(fonts_[currentFontIndex()]);
}

void PrintDoc::startOverlay(int page) {
  // Only finished pages of this document can be opened; overlay_ holds the 0-based index.
  if (page < 1 || page > pageCount())
    throw RunError(errInvalidCall, QStringLiteral("Invalid page number"));
  overlay_ = page - 1;
}

void PrintDoc::endOverlay() { overlay_ = -1; }

void PrintDoc::lineBreak() {
  // No page break here: placeLine() and placeRow() break the page before they place something
  // below the bottom margin.
  y_ += currentMeasure().lineHeight();
  x_ = marginLeft_;
}

void PrintDoc::placeLine(const QString& line) {
  const TextMeasure& m = currentMeasure();
  const quint16 font = currentFontIndex();
  // With A4 portrait and 540-twip margins, right is 11366 and full is 10826.
  const double right = pageWidth() - marginRight_;
  const double full = right - marginLeft_;
  QStringList parts{line};
  if (align_ == TextAlign::Left) {
    if (x_ + m.width(line) > right) {
      // The first part takes the room left on the current line, the rest full lines.
      const double room = right - x_;
      // Room of no more than one line height is too little to start on, so the whole line is
      // wrapped at full width.
      parts = m.wrap(line, room > m.lineHeight() ? room : full);
      if (parts.size() > 1)
        parts = QStringList{parts.first()} + m.wrap(line.mid(parts.first().size()).trimmed(), full);
    }
  } else if (m.width(line) > full) {
    // Centred and right-aligned lines are placed between the margins, whatever the
    // current position, so they wrap at the margins.
    parts = m.wrap(line, full);
  }
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) lineBreak();
    // A line already at the top margin is never moved to a new page, which keeps a line too tall
    // for a page from starting page after page.
    if (overlay_ < 0 && y_ + m.lineHeight() > pageBottom() && y_ > marginTop_) newPage();
    const QString& part = parts[i];
    const double w = m.width(part);
    double x = x_;
    // Centring a run 826 twips wide between margins 540 and 11366 puts it at x 5540.
    if (align_ == TextAlign::Center)
      x = marginLeft_ + (right - marginLeft_ - w) / 2;
    else if (align_ == TextAlign::Right)
      x = right - w;
    if (!part.isEmpty()) {
      PagePrim p;
      p.kind = PagePrim::Text;
      p.font = font;
      p.rect = QRect(qRound(x), qRound(y_), qCeil(w), qCeil(m.lineHeight()));
      p.text = part;
      target().prims.push_back(std::move(p));
    }
    // The next text() continues after this run on the same line.
    x_ = x + w;
  }
}

void PrintDoc::text(const QString& s) {
  QString t = s;
  // CRLF is replaced first, so "a\r\nb" breaks once rather than twice; empty lines still break.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  const QStringList lines = t.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) lineBreak();
    if (!lines[i].isEmpty()) placeLine(lines[i]);
  }
}

void PrintDoc::paragraph(const QString& s) {
  text(s);
  lineBreak();
}

void PrintDoc::drawPicture(const QImage& picture, const QRect& twips) {
  int index;
  // Images with the same cacheKey share one entry in pictures_.
  auto it = pictureIndex_.constFind(picture.cacheKey());
  if (it != pictureIndex_.constEnd()) {
    index = *it;
  } else {
    pictures_.push_back(picture);
    index = int(pictures_.size() - 1);
    pictureIndex_.insert(picture.cacheKey(), index);
  }
  PagePrim p;
  p.kind = PagePrim::Picture;
  p.picture = index;
  p.rect = twips;
  target().prims.push_back(std::move(p));
}

void PrintDoc::addTable(const QString& layout, const QString& heading, const QString& body,
                        const QColor& headingShade, const QColor& bodyShade, bool append) {
  const QChar cellSep = cellSeparator();
  const QChar rowSep = rowSeparator();
  // The parsed columns depend on the separators, so they are part of the key; past 64 cached
  // layouts the whole cache is dropped.
  const QString layoutKey = separators_ + layout;
  auto cached = layouts_.find(layoutKey);
  if (cached == layouts_.end()) {
    CachedLayout c;
    c.columns = parseTableLayout(layout, cellSep, rowSep);
    for (const TableColumn& col : c.columns) c.width += col.width;
    if (layouts_.size() > 64) layouts_.clear();
    cached = layouts_.insert(layoutKey, std::move(c));
  }
  const double printable = pageWidth() - marginRight_ - marginLeft_;
  int left = marginLeft_;
  // A centred table 10800 wide with printable width 10826 and left margin 540 gets left 553.
  if (align_ == TextAlign::Center)
    left = qRound(marginLeft_ + (printable - cached->width) / 2);
  else if (align_ == TextAlign::Right)
    left = pageWidth() - marginRight_ - cached->width;

  // Only a table at the same left edge, with the same width and cell separator, is continued;
  // otherwise a new state starts with its own edges and repeatHeading true again.
  const bool continues = append && table_ && table_->left == left &&
                         table_->width == cached->width && table_->cellSep == cellSep;
  if (!continues) {
    table_ = std::make_unique<TableState>();
    auto shape = std::make_shared<TableShape>();
    shape->columns = cached->columns;
    int x = left;
    shape->edges.push_back(x);
    for (const TableColumn& col : shape->columns) shape->edges.push_back(x += col.width);
    table_->shape = std::move(shape);
    table_->left = left;
    table_->width = cached->width;
    table_->cellSep = cellSep;
  }
  // The heading is replaced even when appending, so a later page break repeats the newest heading.
  table_->headingRows = tableRows(heading, rowSep);
  table_->headingShade = headingShade;
  if (!append)
    for (const QString& row : table_->headingRows) placeRow(row, headingShade, true);
  for (const QString& row : tableRows(body, rowSep)) placeRow(row, bodyShade, false);
  // The current position ends under the last row, at the left margin.
  x_ = marginLeft_;
}

namespace {

// The lines a cell prints: a "~" column's text wrapped within the cell, another's first
// line.
QStringList cellLines(const TextMeasure& m, const TableColumn& col, QStringView text) {
  // A column 1000 twips wide has 880 twips for its text.
  const double inner = col.width - 2 * PrintDoc::kCellPadX;
  if (col.wrap && inner > 0) return m.wrap(text.toString(), inner);
  const qsizetype nl = text.indexOf(u'\n');
  return QStringList{(nl < 0 ? text : text.left(nl)).toString()};
}

// How many lines a cell prints (cellLines(...).size()).
qsizetype cellLineCount(const TextMeasure& m, const TableColumn& col, QStringView text) {
  // Must agree with cellLines(): placeRow() sizes a row with this count and layRow() prints
  // cellLines().
  const double inner = col.width - 2 * PrintDoc::kCellPadX;
  if (!col.wrap || inner <= 0) return 1;
  return m.lineCount(text, inner);
}

}  // namespace

void PrintDoc::placeRow(const QString& row, const QColor& shade, bool heading) {
  TableState& t = *table_;
  const std::vector<TableColumn>& columns = t.shape->columns;
  const TextMeasure& m = currentMeasure();
  const quint16 font = currentFontIndex();
  const double lineH = m.lineHeight();

  // "~" columns wrap, the others keep their first line; cells beyond the columns are
  // ignored.
  qsizetype most = 1;
  size_t c = 0;
  // A row with fewer cells than columns keeps the first line count of 1 for the missing ones.
  for (QStringView cell : QStringTokenizer(row, t.cellSep)) {
    if (c == columns.size()) break;
    most = qMax(most, cellLineCount(m, columns[c++], cell));
  }
  // A row is cut at the page's foot, so no more lines than a page holds count: a cell of
  // millions of lines would otherwise give a height beyond int.
  const qsizetype pageLines =
      qMax<qsizetype>(1, qsizetype((pageHeight() - marginTop_) / qMax(1.0, lineH)) + 1);
  most = qMin(most, pageLines);
  // Three lines of 240 give a row 720 + 2 × 30 = 780 high.
  int rowH = qCeil(most * lineH) + 2 * kCellPadY;

  if (overlay_ < 0 && y_ + rowH > pageBottom() && y_ > marginTop_) {
    newPage();
    if (!heading && t.repeatHeading) {
      // The heading rows stand again at the top of the new page. A heading that runs over
      // the page, or leaves no room under it for a row that fits on a page, is not
      // repeated again (every later row would bring pages of it): the row starts a page
      // of its own.
      const size_t pagesBefore = pages_.size();
      const std::vector<QString> headingRows = t.headingRows;
      // These calls pass heading as true, so they never repeat the heading themselves.
      for (const QString& h : headingRows) placeRow(h, t.headingShade, true);
      const bool rowFitsAPage = rowH <= pageBottom() - marginTop_;
      if (pages_.size() != pagesBefore || (rowFitsAPage && y_ + rowH > pageBottom())) {
        t.repeatHeading = false;
        if (y_ + rowH > pageBottom() && y_ > marginTop_) newPage();
      }
    }
  }
  // A row still too tall for the space left is shortened to end at the bottom margin; overlaid
  // rows are never cut.
  if (overlay_ < 0 && y_ + rowH > pageBottom()) rowH = qMax(0, int(pageBottom() - y_));  // cut
  // Rounding y_ here makes the next row start exactly where this one ends.
  const int top = qRound(y_);
  PagePrim p;
  p.kind = PagePrim::Row;
  p.font = font;
  p.rect = QRect(t.left, top, t.width, rowH);
  p.text = row;
  p.table = t.shape;
  p.cellSep = t.cellSep;
  // An invalid colour leaves the row unshaded.
  p.shaded = shade.isValid();
  if (p.shaded) p.color = shade.rgb();
  target().prims.push_back(std::move(p));
  y_ = top + rowH;
}

PrintPage PrintDoc::page(int n) const {
  // n is 1-based; at() throws std::out_of_range for a page that does not exist.
  const PrintPage& held = pages_.at(size_t(n - 1));
  PrintPage laid;
  laid.prims.reserve(held.prims.size());
  for (const PagePrim& p : held.prims) {
    if (p.kind == PagePrim::Row)
      layRow(p, laid.prims);
    else
      laid.prims.push_back(p);
  }
  return laid;
}

void PrintDoc::layRow(const PagePrim& row, std::vector<PagePrim>& out) const {
  const TableShape& t = *row.table;
  const TextMeasure& m = TextMeasure::of(fonts_.at(row.font));
  const double lineH = m.lineHeight();
  const QRect& rowRect = row.rect;
  const int top = rowRect.top();
  const int rowH = rowRect.height();
  // The shade goes into the list before the frames and text of its row.
  if (row.shaded) {
    PagePrim s;
    s.kind = PagePrim::Shade;
    s.rect = rowRect;
    s.color = row.color;
    out.push_back(std::move(s));
  }
  PagePrim f;
  f.kind = PagePrim::Frames;
  f.rect = rowRect;
  // The aliasing constructor shares ownership of the TableShape, so the edges last as long as the
  // primitive.
  f.edges = std::shared_ptr<const std::vector<int>>(row.table, &t.edges);
  out.push_back(std::move(f));

  size_t c = 0;
  for (QStringView cell : QStringTokenizer(row.text, row.cellSep)) {
    if (c == t.columns.size()) break;
    const TableColumn& col = t.columns[c];
    const int cellLeft = t.edges[c];
    ++c;
    const QRect inner(cellLeft + kCellPadX, top + kCellPadY, qMax(0, col.width - 2 * kCellPadX),
                      qMax(0, rowH - 2 * kCellPadY));
    double y = top + kCellPadY;
    for (const QString& line : cellLines(m, col, cell)) {
      // The 0.5 absorbs rounding; the first line of a cell is always placed, however short the
      // row.
      if (y + lineH > top + rowH - kCellPadY + 0.5 && y > top + kCellPadY) break;  // cut row
      if (!line.isEmpty()) {
        const double w = m.width(line);
        double x = inner.left();
        if (col.align == TextAlign::Center)
          x += (inner.width() - w) / 2;
        else if (col.align == TextAlign::Right)
          x += inner.width() - w;
        PagePrim p;
        p.kind = PagePrim::Text;
        p.font = row.font;
        p.rect = QRect(qRound(x), qRound(y), qCeil(w), qCeil(lineH));
        // A run wider than the cell or running past its bottom carries the cell's inner rectangle
        // as its clip.
        if (w > inner.width() + 0.5 || y + lineH > inner.bottom() + 1.5) {
          p.clipped = true;
          p.clip = inner;
        }
        p.text = line;
        out.push_back(std::move(p));
      }
      // Empty lines still take their height, so blank lines keep their space.
      y += lineH;
    }
  }
}

}  // namespace mat
