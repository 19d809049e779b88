#include "report/page_render.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/run_error.h"
#include "platform/file_replace.h"
#include "report/frame_lines.h"
#include "report/pdf_writer.h"
#include "report/print_doc.h"
#include "report/text_measure.h"

namespace mat {

namespace {

// Draws text runs as glyphs of the font itself when it has every glyph: no shaping per
// run, which is what makes thousands of pages quick to write. Such runs are gathered and
// drawn at once, one glyph run of the font per stretch of the page (a printer or PDF file
// then sets the font and the text state once, not for every cell). Text with a character
// the font lacks, or with characters of more than one unit (surrogate pairs, combining
// marks), goes through the painter's text layout, which shapes it and takes the glyph
// from a fallback font that fontconfig finds.
class GlyphPainter {
 public:
  explicit GlyphPainter(QPainter& painter) : painter_(painter) {}
  ~GlyphPainter() { flush(); }

  void setFont(const QFont& font) {
    flush();
    raw_ = QRawFont::fromFont(font);
  }
  void draw(const QPointF& baseline, const QString& text) {
    if (raw_.isValid() && isOneUnitPerCharacter(text)) {
      const QList<quint32> indexes = raw_.glyphIndexesForString(text);
      bool complete = indexes.size() == text.size();
      for (qsizetype i = 0; complete && i < indexes.size(); ++i)
        complete = indexes[i] != 0 || text[i].isSpace();
      if (complete) {
        const QList<QPointF> advances = raw_.advancesForGlyphIndexes(indexes);
        double x = baseline.x();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
          if (!text[i].isSpace()) {  // a blank draws nothing: only its advance counts
            indexes_.append(indexes[i]);
            positions_.append(QPointF(x, baseline.y()));
          }
          x += advances[i].x();
        }
        return;
      }
    }
    flush();
    painter_.drawText(baseline, text);
  }
  // Draws the gathered runs now: before the painter's state (clip, font) changes.
  void flush() {
    if (indexes_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    painter_.drawGlyphRun(QPointF(0, 0), run);
    indexes_.clear();
    positions_.clear();
  }

 private:
  QPainter& painter_;
  QRawFont raw_;
  QList<quint32> indexes_;
  QList<QPointF> positions_;
};

}  // namespace

QPageLayout pageLayoutOf(const PrintDoc& doc) {
  return QPageLayout(
      QPageSize(QPageSize::A4),
      doc.orientation() == PrintDoc::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(0, 0, 0, 0));
}

void paintPages(const PrintDoc& doc, QPainter& painter, int from, int to,
                const std::function<bool()>& nextPage) {
  for (int n = from; n <= to; ++n) {
    if (n > from && !nextPage()) throw RunError(482, QStringLiteral("Printer error"));
    painter.save();
    paintPage(doc, n, painter, false);
    painter.restore();
  }
}

void beginTwips(QPainter& painter, double dpiX, double dpiY) {
  painter.scale(dpiX / 1440.0, dpiY / 1440.0);
}

void paintPage(const PrintDoc& doc, int page, QPainter& painter, bool withPaper) {
  if (withPaper) painter.fillRect(QRect(0, 0, doc.pageWidth(), doc.pageHeight()), Qt::white);
  if (page < 1 || page > doc.pageCount()) return;
  const PrintPage laid = doc.page(page);
  const auto& prims = laid.prims;
  // Shades first, then every frame line of the page in one stroke, then pictures and
  // text on top: few changes of the painter's state, which a printer or PDF file would
  // otherwise repeat for every row.
  FrameLines frames;
  for (const PagePrim& p : prims) {
    if (p.kind == PagePrim::Shade) {
      painter.fillRect(p.rect, QColor::fromRgb(p.color));
    } else if (p.kind == PagePrim::Frames) {
      frames.frame(p.rect, *p.edges);
    }
  }
  if (const QList<QLine> lines = frames.lines(); !lines.isEmpty()) {
    QPen framePen(Qt::black);
    framePen.setWidth(kFrameTwips);
    painter.setPen(framePen);
    painter.drawLines(lines);
  }
  painter.setPen(Qt::black);
  const auto& fonts = doc.fonts();
  int currentFont = -1;
  double ascent = 0;
  GlyphPainter glyphs(painter);
  for (const PagePrim& p : prims) {
    if (p.kind == PagePrim::Picture) {
      glyphs.flush();  // text drawn before a picture stays under it
      if (p.picture >= 0 && size_t(p.picture) < doc.pictures().size())
        painter.drawImage(p.rect, doc.pictures()[size_t(p.picture)]);
    } else if (p.kind == PagePrim::Text) {
      if (p.font != currentFont && p.font < fonts.size()) {
        glyphs.setFont(fonts[p.font]);
        painter.setFont(fonts[p.font]);
        ascent = QFontMetricsF(fonts[p.font]).ascent();
        currentFont = p.font;
      }
      if (p.clipped) {
        glyphs.flush();
        painter.save();
        painter.setClipRect(p.clip, Qt::IntersectClip);
      }
      glyphs.draw(QPointF(p.rect.left(), p.rect.top() + ascent), p.text);
      if (p.clipped) {
        glyphs.flush();
        painter.restore();
      }
    }
  }
  glyphs.flush();
}

namespace {

// Writes the file through the painter's PDF engine, into out (open, empty).
void writePainterPdf(const PrintDoc& doc, FileReplacement& out, const std::function<void()>& fail) {
  QPdfWriter pdf(&out.file());
  pdf.setResolution(1200);
  pdf.setPageLayout(pageLayoutOf(doc));
  pdf.setCreator(QStringLiteral("MAT318"));
  QPainter painter;
  if (!painter.begin(&pdf)) fail();
  beginTwips(painter, pdf.resolution(), pdf.resolution());
  try {
    paintPages(doc, painter, 1, qMax(1, doc.pageCount()), [&] { return pdf.newPage(); });
  } catch (const RunError&) {
    // A page the file would not take (a full disk): the file's own reason, not the
    // printer's.
    painter.end();
    if (out.file().error() != QFileDevice::NoError && !out.commit()) fail();
    throw;
  }
  painter.end();
}

enum class PdfWay { Own, Painter };

void writePdfAs(const PrintDoc& doc, const QString& path, PdfWay way) {
  FileReplacement out(path);
  auto fail = [&] {
    throw RunError(errPathFileAccess,
                   QStringLiteral("Path/File access error：") + out.errorString(), {}, path);
  };
  if (!out.open()) fail();
  if (way == PdfWay::Own &&
      writeReportPdf(doc, pageLayoutOf(doc).fullRectPoints().size(), out.file())) {
    if (!out.commit()) fail();
    return;
  }
  // A font without TrueType outlines: the painter's PDF engine embeds it.
  if (!out.file().seek(0) || !out.file().resize(0)) fail();
  writePainterPdf(doc, out, fail);
  if (!out.commit()) fail();
}

}  // namespace

void writePdf(const PrintDoc& doc, const QString& path) { writePdfAs(doc, path, PdfWay::Own); }

void writePdfThroughPainter(const PrintDoc& doc, const QString& path) {
  writePdfAs(doc, path, PdfWay::Painter);
}

}  // namespace mat
