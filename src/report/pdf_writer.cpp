#include "report/pdf_writer.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "report/font_subset.h"
#include "report/frame_lines.h"
#include "report/print_doc.h"
#include "report/text_measure.h"

namespace mat {

namespace {

// Thrown when a font cannot be embedded by this writer.
struct UnsupportedFont {};

// Bytes of a PDF file under construction, with numbers written the short way.
class Bytes {
 public:
  QByteArray data;

  Bytes& operator<<(const char* s) {
    data.append(s);
    return *this;
  }
  Bytes& operator<<(const QByteArray& s) {
    data.append(s);
    return *this;
  }
  Bytes& operator<<(char c) {
    data.append(c);
    return *this;
  }
  Bytes& operator<<(int n) {
    char buf[16];
    int len = 0;
    unsigned v = n < 0 ? unsigned(-qint64(n)) : unsigned(n);
    do {
      buf[len++] = char('0' + v % 10);
      v /= 10;
    } while (v);
    if (n < 0) data.append('-');
    while (len) data.append(buf[--len]);
    return *this;
  }
  // A number with at most `decimals` decimals (trailing zeros left out), then a blank.
  Bytes& num(double v, int decimals = 2) {
    static constexpr qint64 kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const qint64 scale = kScale[decimals];
    qint64 k = std::llround(v * double(scale));
    if (k < 0) {
      data.append('-');
      k = -k;
    }
    *this << int(k / scale);
    qint64 frac = k % scale;
    if (frac) {
      data.append('.');
      for (qint64 d = scale / 10; d > 0 && frac; d /= 10) {
        data.append(char('0' + frac / d));
        frac %= d;
      }
    }
    data.append(' ');
    return *this;
  }
  void hex4(quint32 v) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char h[4] = {kHex[(v >> 12) & 15], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15],
                       kHex[v & 15]};
    data.append(h, 4);
  }
};

QByteArray deflated(const QByteArray& data, int level) {
  // qCompress puts the length in 4 bytes before a zlib stream, which is FlateDecode.
  return qCompress(data, level).mid(4);
}

// Deflates page after page at the fastest level through one zlib stream: no new
// compressor state (a few hundred kilobytes, cleared) and no new output buffer a page.
class PageDeflater {
 public:
  PageDeflater() { ready_ = deflateInit(&z_, 1) == Z_OK; }
  ~PageDeflater() {
    if (ready_) deflateEnd(&z_);
  }
  PageDeflater(const PageDeflater&) = delete;
  PageDeflater& operator=(const PageDeflater&) = delete;

  // The zlib stream of data; valid until the next call.
  const QByteArray& operator()(const QByteArray& data) {
    if (ready_ && data.size() < INT_MAX / 2 && deflateReset(&z_) == Z_OK) {
      out_.resize(qsizetype(deflateBound(&z_, uLong(data.size()))));
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
      z_.avail_in = uInt(data.size());
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = uInt(out_.size());
      if (deflate(&z_, Z_FINISH) == Z_STREAM_END) {
        out_.resize(qsizetype(z_.total_out));
        return out_;
      }
    }
    out_ = deflated(data, 1);
    return out_;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
  QByteArray out_;
};

// The numbered objects of the file, written in turn; the cross-reference table at the end.
class PdfFile {
 public:
  explicit PdfFile(QIODevice& out) : out_(out) {}

  bool ok() const { return ok_; }
  int reserve() {
    offsets_.push_back(-1);
    return int(offsets_.size());
  }
  void write(const QByteArray& bytes) {
    if (!ok_) return;
    if (out_.write(bytes) != bytes.size()) ok_ = false;
    pos_ += bytes.size();
  }
  void object(int number, const QByteArray& body) {
    begin(number);
    write(body);
    write("\nendobj\n");
  }
  // A stream compressed here (fast: pages, pictures; best: what a file holds once, the
  // fonts); extra goes into its dictionary.
  enum Packing { Fast, Best };
  void stream(int number, const QByteArray& data, const QByteArray& extra = {},
              Packing packing = Fast) {
    QByteArray best;
    if (packing == Best) best = deflated(data, 9);
    const QByteArray& packed = packing == Best ? best : fast_(data);
    begin(number);
    Bytes head;
    head << "<< /Length " << int(packed.size()) << " /Filter /FlateDecode " << extra
         << ">>\nstream\n";
    write(head.data);
    write(packed);
    write("\nendstream\nendobj\n");
  }
  void finish(int root, int info) {
    const qint64 xref = pos_;
    Bytes b;
    b << "xref\n0 " << int(offsets_.size() + 1) << "\n0000000000 65535 f \n";
    for (qint64 at : offsets_) {
      char line[24];
      std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(at));
      b << line;
    }
    b << "trailer\n<< /Size " << int(offsets_.size() + 1) << " /Root " << root << " 0 R /Info "
      << info << " 0 R >>\nstartxref\n"
      << QByteArray::number(xref) << "\n%%EOF\n";
    write(b.data);
  }

 private:
  void begin(int number) {
    offsets_[size_t(number - 1)] = pos_;
    write(QByteArray::number(number) + " 0 obj\n");
  }

  QIODevice& out_;
  PageDeflater fast_;
  qint64 pos_ = 0;
  std::vector<qint64> offsets_;
  bool ok_ = true;
};

// One embedded font: a face of a font file, whatever sizes it is drawn at.
struct PdfFont {
  int object = 0;  // the Type0 font
  QByteArray name;
  TrueTypeTables tables;
  bool boldFace = false;
  std::vector<double> widths;  // per glyph id, 1/1000 em as written; NaN until used
  std::vector<quint32> used;
  std::unordered_map<quint32, QString> unicode;
};

// The glyph of one UTF-16 unit in a report font.
struct CharGlyph {
  quint32 gid = 0;
  double advance = 0;
  bool known = false;
  bool drawable = false;  // the font has it (blanks always: they draw nothing)
};

// A report font of the document, as the pages use it.
struct DocFont {
  QFont font;
  QRawFont raw;
  int pdf = -1;  // index of its PdfFont, -1 when the raw font is unusable
  double size = 0;
  double ascent = 0;
  bool bold = false;
  // A bold font whose face has no bold is drawn twice, the second time this far to the
  // left, as the painter's PDF engine draws it.
  double boldShift = 0;
  std::vector<CharGlyph> chars;
};

class PageWriter {
 public:
  PageWriter(const PrintDoc& doc, QSize paper, PdfFile& file)
      : doc_(doc), paper_(paper), file_(file) {}

  int pagesObject() const { return pagesObject_; }

  void writePages() {
    pagesObject_ = file_.reserve();
    const QSize paper = paper_;
    const int pages = std::max(1, doc_.pageCount());
    std::vector<int> kids;
    for (int n = 1; n <= pages && file_.ok(); ++n) {
      content_.data.clear();
      pageFonts_.clear();
      pageImages_.clear();
      // Twips on the page, y downwards, through the matrices the painter's PDF engine writes
      // (1/1200 inch, then 1200/1440): text extraction groups words by comparing their
      // coordinates, and gives the same text as before from the same numbers only.
      content_ << "0.06 0 0 -0.06 0 " << paper.height()
               << " cm 0.833333333 0 0 0.833333333 0 0 cm\n";
      if (n <= doc_.pageCount()) drawPage(doc_.page(n));
      const int contents = file_.reserve();
      const int page = file_.reserve();
      file_.stream(contents, content_.data);
      Bytes b;
      b << "<< /Type /Page /Parent " << pagesObject_ << " 0 R /MediaBox [0 0 " << paper.width()
        << ' ' << paper.height() << "] /Resources << /ProcSet [/PDF /Text /ImageC]";
      if (!pageFonts_.empty()) {
        b << " /Font <<";
        for (int f : pageFonts_) b << " /F" << f + 1 << ' ' << fonts_[size_t(f)].object << " 0 R";
        b << " >>";
      }
      if (!pageImages_.empty()) {
        b << " /XObject <<";
        for (const auto& [index, object] : pageImages_)
          b << " /Im" << index << ' ' << object << " 0 R";
        b << " >>";
      }
      b << " >> /Contents " << contents << " 0 R >>";
      file_.object(page, b.data);
      kids.push_back(page);
    }
    writeFonts();
    Bytes b;
    b << "<< /Type /Pages /Count " << int(kids.size()) << " /Kids [";
    for (int k : kids) b << k << " 0 R ";
    b << "] >>";
    file_.object(pagesObject_, b.data);
  }

 private:
  void drawPage(const PrintPage& laid) {
    const auto& prims = laid.prims;
    // The painter's order: shades, then every frame line in one stroke, then text and
    // pictures as they come.
    FrameLines frames;
    QRgb shade = 0;
    bool shadeSet = false;
    for (const PagePrim& p : prims) {
      if (p.kind == PagePrim::Shade) {
        const QRgb c = p.color | 0xFF000000u;
        if (!shadeSet || c != shade) {
          content_.num(qRed(c) / 255.0, 4).num(qGreen(c) / 255.0, 4).num(qBlue(c) / 255.0, 4)
              << "rg\n";
          shade = c;
          shadeSet = true;
        }
        rect(p.rect) << "re f\n";
      } else if (p.kind == PagePrim::Frames) {
        frames.frame(p.rect, *p.edges);
      }
    }
    if (const QList<QLine> lines = frames.lines(); !lines.isEmpty()) {
      content_ << "0 G " << kFrameTwips << " w 2 J 2 j\n";
      for (const QLine& l : lines)
        content_ << l.x1() << ' ' << l.y1() << " m " << l.x2() << ' ' << l.y2() << " l\n";
      content_ << "S\n";
    }
    content_ << "0 g\n";
    state_ = TextState{};
    for (const PagePrim& p : prims) {
      if (p.kind == PagePrim::Picture) {
        endText();  // text drawn before a picture stays under it
        picture(p);
      } else if (p.kind == PagePrim::Text && p.font < doc_.fonts().size()) {
        text(p);
      }
    }
    endText();
  }

  Bytes& rect(const QRectF& r) {
    return content_.num(r.x()).num(r.y()).num(r.width()).num(r.height());
  }

  // Text -------------------------------------------------------------------------------

  struct TextState {
    bool inText = false;  // between BT and ET
    bool inArray = false;
    bool inHex = false;
    int font = -1;  // -1: not known (a new page, after Q)
    double size = 0;
    double y = 0;
    double pen = 0;  // where a viewer places the next glyph
  };

  void text(const PagePrim& p) {
    DocFont& f = docFont(p.font);
    const QPointF baseline(p.rect.left(), p.rect.top() + f.ascent);
    if (p.clipped) {
      endText();
      content_ << "q ";
      rect(p.clip) << "re W n\n";
    }
    if (!drawDirect(f, baseline, p.text)) drawShaped(f, baseline, p.text);
    drawEmboldened();
    if (p.clipped) {
      endText();
      content_ << "Q\n";
      state_.font = -1;
    }
  }

  DocFont& docFont(quint16 index) {
    if (docFonts_.size() <= index) docFonts_.resize(size_t(index) + 1);
    std::unique_ptr<DocFont>& slot = docFonts_[index];
    if (!slot) {
      slot = std::make_unique<DocFont>();
      DocFont& f = *slot;
      f.font = doc_.fonts()[index];
      const QFontMetricsF metrics(f.font);
      f.ascent = metrics.ascent();
      f.raw = QRawFont::fromFont(f.font);
      if (f.raw.isValid()) {
        f.pdf = pdfFont(f.raw);
        f.size = f.raw.pixelSize();
        f.chars.resize(0x10000);
      }
      f.bold = f.font.weight() >= QFont::Bold;
      f.boldShift = 0.5 * metrics.lineWidth();
    }
    return *slot;
  }

  const CharGlyph& glyphOf(DocFont& f, QChar c) {
    CharGlyph& g = f.chars[c.unicode()];
    if (!g.known) {
      const QList<quint32> ids = f.raw.glyphIndexesForString(QString(c));
      if (ids.size() == 1) {
        g.gid = ids[0];
        g.advance = f.raw.advancesForGlyphIndexes(ids)[0].x();
      }
      g.drawable = c.isSpace() || g.gid != 0;
      g.known = true;
    }
    return g;
  }

  // Text of one unit per character that the report font has whole: its own glyphs and
  // advances, as the painter draws it.
  bool drawDirect(DocFont& f, const QPointF& baseline, const QString& text) {
    if (f.pdf < 0 || !isOneUnitPerCharacter(text)) return false;
    for (QChar c : text)
      if (!glyphOf(f, c).drawable) return false;
    double x = baseline.x();
    for (qsizetype i = 0; i < text.size(); ++i) {
      const CharGlyph& g = f.chars[text[i].unicode()];
      if (!text[i].isSpace())  // a blank draws nothing: only its advance counts
        place(f, f.pdf, f.size, x, baseline.y(), g.gid, g.advance, QStringView(text).mid(i, 1));
      x += g.advance;
    }
    return true;
  }

  // Text the report font lacks a character of, or with characters of several units:
  // shaped by the text layout, which takes glyphs from fallback fonts.
  void drawShaped(DocFont& f, const QPointF& baseline, const QString& text) {
    QTextLayout layout(text, f.font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    const double lineAscent = line.ascent();
    // The glyphs of each character in turn; a glyph that stands for several characters
    // (a ligature) comes with each of them and is drawn once, with all their text.
    struct Shaped {
      int font;
      double size, x, y;
      quint32 gid;
      double advance;
      QString text;
    };
    std::vector<Shaped> glyphs;
    qsizetype start = 0;
    for (qsizetype end : characterEnds(text)) {
      const QStringView cluster = QStringView(text).mid(start, end - start);
      if (!cluster.trimmed().isEmpty()) {
        for (const QGlyphRun& run : layout.glyphRuns(int(start), int(end - start))) {
          const QRawFont raw = run.rawFont();
          const int font = pdfFont(raw);
          const QList<quint32> ids = run.glyphIndexes();
          const QList<QPointF> positions = run.positions();
          const QList<QPointF> advances = raw.advancesForGlyphIndexes(ids);
          for (qsizetype g = 0; g < ids.size() && g < positions.size(); ++g) {
            const double x = baseline.x() + positions[g].x();
            const double y = baseline.y() + positions[g].y() - lineAscent;
            auto same = std::find_if(glyphs.begin(), glyphs.end(), [&](const Shaped& s) {
              return s.font == font && s.gid == ids[g] && s.x == x && s.y == y;
            });
            if (same != glyphs.end())
              same->text += cluster;
            else
              glyphs.push_back({font, raw.pixelSize(), x, y, ids[g], advances[g].x(),
                                g == 0 ? cluster.toString() : QString()});
          }
        }
      }
      start = end;
    }
    for (const Shaped& g : glyphs) place(f, g.font, g.size, g.x, g.y, g.gid, g.advance, g.text);
  }

  // A glyph of the text being drawn, kept for the second drawing of a made-up bold.
  struct Placed {
    int font;
    double size, x, y;
    quint32 gid;
    double advance;
  };

  void place(const DocFont& f, int font, double size, double x, double y, quint32 gid,
             double advance, QStringView chars) {
    glyph(font, size, x, y, gid, advance, chars);
    if (f.bold && !fonts_[size_t(font)].boldFace)
      emboldened_.push_back({font, size, x - f.boldShift, y, gid, advance});
  }

  // Draws the made-up bold's second copy, which text extraction leaves out.
  void drawEmboldened() {
    if (emboldened_.empty()) return;
    closeArray();
    content_ << "/Span << /ActualText <> >> BDC\n";
    newRun_ = true;
    for (const Placed& g : emboldened_) glyph(g.font, g.size, g.x, g.y, g.gid, g.advance, {});
    closeArray();
    content_ << "EMC\n";
    emboldened_.clear();
  }

  void glyph(int font, double size, double x, double y, quint32 gid, double advance,
             QStringView chars) {
    TextState& s = state_;
    if (!s.inText) {
      content_ << "BT\n";
      s.inText = true;
      s.inArray = false;
    }
    if (font != s.font || size != s.size) {
      closeArray();
      content_ << "/F" << font + 1 << ' ';
      content_.num(size) << "Tf\n";
      s.font = font;
      s.size = size;
      if (pageFonts_.empty() ||
          std::find(pageFonts_.begin(), pageFonts_.end(), font) == pageFonts_.end())
        pageFonts_.push_back(font);
    }
    if (!s.inArray || y != s.y || newRun_) {
      newRun_ = false;
      closeArray();
      content_ << "1 0 0 -1 ";
      content_.num(x, 6).num(y, 6) << "Tm [";
      s.inArray = true;
      s.y = y;
      s.pen = x;
    }
    const double gap = x - s.pen;
    if (std::abs(gap) > 0.05) {
      if (s.inHex) {
        content_ << '>';
        s.inHex = false;
      }
      // The shift in 1/1000 of the font size, as written; the pen follows what a viewer
      // will make of it.
      const double shift = std::round(-gap * 1000 / size * 100) / 100;
      content_.num(shift);
      s.pen -= shift * size / 1000;
    }
    if (!s.inHex) {
      content_ << '<';
      s.inHex = true;
    }
    content_.hex4(gid);
    s.pen += widthOf(font, gid, advance, size, chars) * size / 1000;
  }

  void closeArray() {
    if (state_.inHex) content_ << '>';
    if (state_.inArray) content_ << "]TJ\n";
    state_.inHex = false;
    state_.inArray = false;
  }
  void endText() {
    closeArray();
    if (state_.inText) content_ << "ET\n";
    state_.inText = false;
  }

  // The width a glyph has in the font's widths: the advance of its first use.
  double widthOf(int font, quint32 gid, double advance, double size, QStringView chars) {
    PdfFont& f = fonts_[size_t(font)];
    if (gid >= f.widths.size()) f.widths.resize(size_t(gid) + 1, std::nan(""));
    double& w = f.widths[gid];
    if (std::isnan(w)) {
      w = size > 0 ? std::round(advance * 1000 / size * 100) / 100 : 0;
      f.used.push_back(gid);
      if (!chars.isEmpty()) f.unicode.emplace(gid, chars.toString());
    } else if (!chars.isEmpty() && !f.unicode.count(gid)) {
      f.unicode.emplace(gid, chars.toString());
    }
    return w;
  }

  // The embedded font of a raw font's face; throws UnsupportedFont for a face without
  // TrueType outlines.
  int pdfFont(const QRawFont& raw) {
    for (const auto& [known, index] : rawFonts_)
      if (known == raw) return index;
    const QByteArray head = raw.fontTable("head");
    const QString key =
        raw.familyName() + u'|' + raw.styleName() + u'|' + QString::fromLatin1(head.toHex());
    int index = -1;
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (fontKeys_[i] == key) index = int(i);
    if (index < 0) {
      PdfFont f;
      f.tables = trueTypeTablesOf(raw);
      if (!hasTrueTypeOutlines(f.tables)) throw UnsupportedFont{};
      // A font whose licence allows no embedding (or bitmaps only) is left to the
      // painter's engine, which draws its glyphs as outlines.
      const QByteArray os2 = raw.fontTable("OS/2");
      const int fsType = os2.size() > 9 ? (uchar(os2[8]) << 8 | uchar(os2[9])) : 0;
      if ((fsType & 0x000F) == 2 || (fsType & 0x0200)) throw UnsupportedFont{};
      f.object = file_.reserve();
      const bool macBold = f.tables.head.size() > 45 && (uchar(f.tables.head[45]) & 1);
      const bool os2Bold = os2.size() > 63 && (uchar(os2[63]) & 0x20);
      f.boldFace = macBold || os2Bold;
      QByteArray name;
      const QString postScript = postScriptNameOf(raw);
      for (QChar c : postScript.isEmpty() ? raw.familyName() + raw.styleName() : postScript)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
          name.append(char(c.unicode()));
      if (name.isEmpty()) name = "Font";
      // A subset's name starts with a tag of six capitals of its own.
      QByteArray tag(6, 'A');
      for (int k = 5, n = int(fonts_.size()); k >= 0 && n > 0; --k, n /= 26)
        tag[k] = char('A' + n % 26);
      f.name = tag + '+' + name;
      fonts_.push_back(std::move(f));
      fontKeys_.push_back(key);
      index = int(fonts_.size() - 1);
    }
    rawFonts_.emplace_back(raw, index);
    return index;
  }

  void writeFonts() {
    for (PdfFont& f : fonts_) {
      std::sort(f.used.begin(), f.used.end());
      const QByteArray program = subsetTrueType(f.tables, f.used);
      const FontBox box = fontBoxOf(f.tables);
      const int cid = file_.reserve(), descriptor = file_.reserve(), fontFile = file_.reserve(),
                toUnicode = file_.reserve();
      file_.stream(fontFile, program, "/Length1 " + QByteArray::number(program.size()) + ' ',
                   PdfFile::Best);
      Bytes d;
      d << "<< /Type /FontDescriptor /FontName /" << f.name << " /Flags 4 /FontBBox [";
      d.num(box.xMin, 6).num(box.yMin, 6).num(box.xMax, 6).num(box.yMax, 6)
          << "] /ItalicAngle 0 /Ascent ";
      d.num(box.ascent, 6) << "/Descent ";
      d.num(box.descent, 6) << "/CapHeight ";
      d.num(box.ascent, 6) << "/StemV 80 /FontFile2 " << fontFile << " 0 R >>";
      file_.object(descriptor, d.data);

      Bytes c;
      c << "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" << f.name
        << " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
           " /FontDescriptor "
        << descriptor << " 0 R /CIDToGIDMap /Identity /W [";
      for (size_t i = 0; i < f.used.size();) {
        size_t j = i;
        c << int(f.used[i]) << " [";
        do {
          c.num(f.widths[f.used[j]]);
          ++j;
        } while (j < f.used.size() && f.used[j] == f.used[j - 1] + 1);
        c << "] ";
        i = j;
      }
      c << "] >>";
      file_.object(cid, c.data);

      file_.stream(toUnicode, toUnicodeMap(f));
      Bytes t;
      t << "<< /Type /Font /Subtype /Type0 /BaseFont /" << f.name
        << " /Encoding /Identity-H /DescendantFonts [" << cid << " 0 R] /ToUnicode " << toUnicode
        << " 0 R >>";
      file_.object(f.object, t.data);
    }
  }

  static QByteArray toUnicodeMap(const PdfFont& f) {
    Bytes m;
    m << "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, QString>> entries(f.unicode.begin(), f.unicode.end());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < entries.size(); i += 100) {
      const size_t n = std::min<size_t>(100, entries.size() - i);
      m << int(n) << " beginbfchar\n";
      for (size_t k = i; k < i + n; ++k) {
        m << '<';
        m.hex4(entries[k].first);
        m << "> <";
        for (QChar ch : entries[k].second) m.hex4(ch.unicode());
        m << ">\n";
      }
      m << "endbfchar\n";
    }
    m << "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return m.data;
  }

  // Pictures ---------------------------------------------------------------------------

  void picture(const PagePrim& p) {
    if (p.picture < 0 || size_t(p.picture) >= doc_.pictures().size()) return;
    const QImage& image = doc_.pictures()[size_t(p.picture)];
    if (image.isNull()) return;
    auto it = images_.find(p.picture);
    if (it == images_.end()) it = images_.emplace(p.picture, writeImage(image)).first;
    pageImages_[p.picture] = it->second;
    const QRectF r = p.rect;
    content_ << "q ";
    content_.num(r.width()) << "0 0 ";
    content_.num(-r.height()).num(r.x()).num(r.y() + r.height())
        << "cm /Im" << p.picture << " Do Q\n";
  }

  int writeImage(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = pixels.width(), h = pixels.height();
    QByteArray rgb, mask;
    rgb.reserve(qsizetype(w) * h * 3);
    bool translucent = false;
    for (int y = 0; y < h; ++y) {
      const uchar* line = pixels.constScanLine(y);
      if (!alpha) {
        rgb.append(reinterpret_cast<const char*>(line), qsizetype(w) * 3);
        continue;
      }
      for (int x = 0; x < w; ++x) {
        rgb.append(reinterpret_cast<const char*>(line + x * 4), 3);
        mask.append(char(line[x * 4 + 3]));
        translucent = translucent || line[x * 4 + 3] != 255;
      }
    }
    int smask = 0;
    if (translucent) {
      smask = file_.reserve();
      Bytes d;
      d << "/Type /XObject /Subtype /Image /Width " << w << " /Height " << h
        << " /ColorSpace /DeviceGray /BitsPerComponent 8 ";
      file_.stream(smask, mask, d.data);
    }
    const int object = file_.reserve();
    Bytes d;
    d << "/Type /XObject /Subtype /Image /Width " << w << " /Height " << h
      << " /ColorSpace /DeviceRGB /BitsPerComponent 8 ";
    if (smask) d << "/SMask " << smask << " 0 R ";
    file_.stream(object, rgb, d.data);
    return object;
  }

  const PrintDoc& doc_;
  const QSize paper_;
  PdfFile& file_;
  int pagesObject_ = 0;
  Bytes content_;
  TextState state_;
  bool newRun_ = false;
  std::vector<Placed> emboldened_;
  std::vector<int> pageFonts_;
  std::map<int, int> pageImages_;  // picture index -> object
  std::map<int, int> images_;
  std::vector<std::unique_ptr<DocFont>> docFonts_;
  std::vector<PdfFont> fonts_;
  std::vector<QString> fontKeys_;
  std::vector<std::pair<QRawFont, int>> rawFonts_;
};

}  // namespace

bool writeReportPdf(const PrintDoc& doc, QSize paperPoints, QIODevice& out) {
  PdfFile file(out);
  file.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  const int catalog = file.reserve();
  const int info = file.reserve();
  PageWriter pages(doc, paperPoints, file);
  try {
    pages.writePages();
  } catch (const UnsupportedFont&) {
    return false;
  }
  file.object(catalog,
              "<< /Type /Catalog /Pages " + QByteArray::number(pages.pagesObject()) + " 0 R >>");
  const QString now = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss");
  file.object(
      info, "<< /Creator (MAT318) /Producer (MAT318) /CreationDate (D:" + now.toLatin1() + "Z) >>");
  file.finish(catalog, info);
  return true;
}

}  // namespace mat
