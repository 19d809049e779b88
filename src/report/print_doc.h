#pragma once
// PrintDoc: the report document that the preview windows show, print and save (the
// preview component `vsp` of the report windows, hence its object name).
//
// A caller starts a document, sets fonts, alignment and positions, prints text,
// paragraphs and tables, and ends the document. Everything is laid out at once, while
// the document is built, into pages of drawing primitives in twips (text runs, cell
// frames, shades, pictures); page_render.h paints them on screen, on a printer or into
// a PDF. At the end of a document endDocument() is emitted: the window that owns the
// document opens each finished page with startOverlay() to stamp it.
//
// Tables: a row never splits across pages; a row that does not fit on the rest of a
// page starts the next page, where the heading rows of the table are repeated first. A
// row taller than a whole page is cut at the bottom margin (its height is bounded by the
// page, however many lines its text wraps into). Cells beyond the layout's
// columns are ignored, missing cells are empty.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "report/table_text.h"

namespace mat {

class TextMeasure;

// The columns of a table and the x of every column edge (twips), shared by its rows.
struct TableShape {
  std::vector<TableColumn> columns;
  std::vector<int> edges;
};

// One drawing of a page, in twips from the page's top-left corner.
struct PagePrim {
  // Row is how a table row is held while the document lives; a page read through
  // PrintDoc::page() has it laid out into Shade, Frames and Text.
  enum Kind : quint8 { Text, Frames, Shade, Picture, Row };
  Kind kind = Text;
  quint16 font = 0;  // Text: index into PrintDoc::fonts()
  int picture = -1;  // Picture: index into PrintDoc::pictures()
  QRect rect;        // Text: the run's box (left, top, width, line height); others: area
  QRect clip;        // Text: the cell it must not leave, when clipped
  bool clipped = false;
  QString text;                                   // Text; Row: its cells, cut at cellSep
  QRgb color = 0;                                 // Shade; Row: its shade when shaded
  std::shared_ptr<const std::vector<int>> edges;  // Frames: x of every column edge
  std::shared_ptr<const TableShape> table;        // Row
  QChar cellSep;                                  // Row
  bool shaded = false;                            // Row
};

struct PrintPage {
  std::vector<PagePrim> prims;
};

class PrintDoc : public QObject {
  Q_OBJECT

 public:
  enum Orientation { Portrait, Landscape };

  // Paper (portrait measures, twips) and the defaults of a new document component.
  static constexpr int kA4Width = 11906;
  static constexpr int kA4Height = 16838;
  // Left and right margins: the widest table of the suite's portrait reports (10,800
  // twips) fits between them on A4.
  static constexpr int kDefaultSideMargin = 540;
  static constexpr int kDefaultTopBottomMargin = 1440;
  // Space between a cell's frame and its text.
  static constexpr int kCellPadX = 60;
  static constexpr int kCellPadY = 30;

  explicit PrintDoc(QObject* parent = nullptr);
  ~PrintDoc() override;

  // Page set-up.
  Orientation orientation() const { return orientation_; }
  void setOrientation(Orientation o) { orientation_ = o; }
  int pageWidth() const;  // paper width as oriented
  int pageHeight() const;
  int marginLeft() const { return marginLeft_; }
  void setMarginLeft(int t) { marginLeft_ = t; }
  int marginRight() const { return marginRight_; }
  void setMarginRight(int t) { marginRight_ = t; }
  int marginTop() const { return marginTop_; }
  void setMarginTop(int t) { marginTop_ = t; }
  int marginBottom() const { return marginBottom_; }
  void setMarginBottom(int t) { marginBottom_ = t; }

  // Current position, twips from the top-left corner of the page.
  double currentX() const { return x_; }
  void setCurrentX(double x) { x_ = x; }
  double currentY() const { return y_; }
  void setCurrentY(double y) { y_ = y; }

  QString fontName() const { return fontName_; }
  void setFontName(const QString& name) {
    fontName_ = name;
    currentFont_ = -1;
  }
  double fontSize() const { return fontSize_; }
  void setFontSize(double points) {
    fontSize_ = points > 0 ? points : fontSize_;
    currentFont_ = -1;
  }
  bool fontBold() const { return fontBold_; }
  void setFontBold(bool on) {
    fontBold_ = on;
    currentFont_ = -1;
  }
  TextAlign textAlign() const { return align_; }
  void setTextAlign(TextAlign a) { align_ = a; }

  // Two characters: the cell separator, then the row separator. A setting of another
  // length is refused (RunError 5).
  QString tableSeparators() const { return separators_; }
  void setTableSeparators(const QString& seps);
  QChar cellSeparator() const { return separators_[0]; }
  QChar rowSeparator() const { return separators_[1]; }
  // Every cell is framed; the setting is kept for the callers that set it.
  bool tableBorderAll() const { return true; }

  // The document.
  void startDoc();
  // Ends the document and emits endDocument(); does nothing when none was started.
  void endDoc();
  // Ends a document whose build failed without emitting endDocument(): its owner's
  // end-of-document work (the page stamps, which read the database again) is not done for
  // pages nobody will keep.
  void abandonDoc();
  // Takes over the pages, page set-up and settings of a document built elsewhere (on a
  // worker thread, which is done with it) as this document, open: endDoc() then ends it
  // as if it had been built here (the owner's stamping included). Emits startDocument().
  // built is left empty.
  void takeDocument(PrintDoc& built);
  bool building() const { return building_; }
  int pageCount() const { return int(pages_.size()); }

  // Prints text at the current position; line breaks in it start new lines. A left-
  // aligned line longer than the space to the right margin wraps there; a centred or
  // right-aligned line wider than the margins wraps at the margins. No line break is
  // added.
  void text(const QString& s);
  // Prints text and ends the line.
  void paragraph(const QString& s);
  // Adds a table (see table_text.h). Shades are colours; an invalid colour is no shade.
  // With append the body rows continue the table begun before and the heading is only
  // repeated when the table runs onto a new page.
  void addTable(const QString& layout, const QString& heading, const QString& body,
                const QColor& headingShade = {}, const QColor& bodyShade = {}, bool append = false);
  // Draws a picture in the rectangle (twips) on the page being built or overlaid.
  void drawPicture(const QImage& picture, const QRect& twips);

  // Opens finished page n (1-based) for drawing on top of it; nothing breaks pages
  // there. endOverlay() closes it.
  void startOverlay(int page);
  void endOverlay();

  // What the renderers read: page n (1-based) with its table rows laid out.
  PrintPage page(int n) const;
  const std::vector<QFont>& fonts() const { return fonts_; }
  const std::vector<QImage>& pictures() const { return pictures_; }

 signals:
  // A document has started; the previous one is gone.
  void startDocument();
  // The document has ended; every page is laid out.
  void endDocument();

 private:
  struct TableState;
  struct CachedLayout {
    std::vector<TableColumn> columns;
    int width = 0;
  };

  quint16 currentFontIndex();
  const TextMeasure& currentMeasure();
  PrintPage& target();
  void newPage();
  double pageBottom() const { return pageHeight() - marginBottom_; }
  void placeLine(const QString& line);
  void lineBreak();
  void placeRow(const QString& row, const QColor& shade, bool heading);
  void layRow(const PagePrim& row, std::vector<PagePrim>& out) const;

  Orientation orientation_ = Portrait;
  int marginLeft_ = kDefaultSideMargin;
  int marginRight_ = kDefaultSideMargin;
  int marginTop_ = kDefaultTopBottomMargin;
  int marginBottom_ = kDefaultTopBottomMargin;
  double x_ = 0;
  double y_ = 0;
  QString fontName_ = QStringLiteral("標楷體");
  double fontSize_ = 10;
  bool fontBold_ = false;
  TextAlign align_ = TextAlign::Left;
  QString separators_ = QStringLiteral("|;");

  bool building_ = false;
  int overlay_ = -1;
  std::vector<PrintPage> pages_;
  std::vector<QFont> fonts_;
  QHash<QString, quint16> fontIndex_;
  int currentFont_ = -1;  // fonts_ index of the font set now; -1 until asked
  std::vector<QImage> pictures_;
  QHash<qint64, int> pictureIndex_;
  QHash<QString, CachedLayout> layouts_;
  std::unique_ptr<TableState> table_;
};

}  // namespace mat
