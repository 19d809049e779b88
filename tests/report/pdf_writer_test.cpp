// The report's own PDF writer against the painter's PDF engine: the same pages, the same
// text, the fonts embedded as subsets, and the painter's engine for fonts it cannot embed.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "report/page_render.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "report/text_measure.h"
#include "support/cups_queue.h"
#include "support/fixtures.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;
using test::kHeading;
using test::kLayout;

class PdfWriterTest : public test::MatTest {
 protected:
  // Pages with what reports hold: a bold title, Chinese text in two fonts, characters
  // only fallback fonts have, a picture over text, a table with shades, frames, wrapped
  // cells and a clipped one, over three pages.
  void buildPages() {
    doc.startDoc();
    doc.setFontBold(true);
    doc.paragraph(u"物料資料列印 Material List"_s);
    doc.setFontBold(false);
    doc.paragraph(u"笑臉 😀 與 𠀀 字，e\u0301 合成 ẫ Ǻ"_s);
    doc.setFontName(u"新細明體"_s);
    doc.paragraph(u"新細明體：六角螺栓 M6 x 20"_s);
    doc.setFontName(u"標楷體"_s);
    QImage picture(60, 40, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixelColor(x, y, QColor(x * 4, 255 - y * 6, 120, x < 30 ? 255 : 128));
    doc.drawPicture(picture, QRect(1800, 1440, 1200, 800));
    doc.paragraph(QString());
    doc.paragraph(QString());
    doc.setTableSeparators(u"|;"_s);
    doc.addTable(kLayout, QString(), kHeading, QColor(Qt::yellow), QColor(), false);
    for (int i = 0; i < 70; ++i) {
      const QString code = i == 3 ? u"A-0003-CLIPPED-CODE-TOO-LONG"_s : u"A%1"_s.arg(i);
      const QString name = i % 5 == 0 ? u"不鏽鋼六角螺栓附墊圈與彈簧墊圈一組"_s
                                      : (i == 7 ? u"螺栓😀𠀀"_s : u"六角螺栓"_s);
      doc.addTable(kLayout, kHeading,
                   u"%1|%2|M6 x %3|支|%4|2004/05/03|永豐五金行股份有限公司 台北市|;"_s.arg(code)
                       .arg(name)
                       .arg(i)
                       .arg(12.5 + i),
                   QColor(Qt::yellow), i % 2 ? QColor(0xE0, 0xF0, 0xFF) : QColor(), true);
    }
    doc.endDoc();
  }

  // The pages of a PDF file in grey at 100 dpi.
  std::vector<QImage> pagesOf(const QString& pdf, const QString& name) {
    const QString dir = tmpPath(name);
    QDir().mkpath(dir);
    bool ok = false;
    test::runTool(u"pdftoppm"_s, {u"-r"_s, u"100"_s, u"-gray"_s, pdf, dir + u"/p"_s}, &ok);
    EXPECT_TRUE(ok);
    std::vector<QImage> pages;
    for (const QString& f : QDir(dir).entryList({u"*.pgm"_s}, QDir::Files, QDir::Name))
      pages.push_back(QImage(dir + u'/' + f).convertToFormat(QImage::Format_Grayscale8));
    return pages;
  }

  PrintDoc doc;
};

// pdftotext's text of a file: as a reader copies it (columns found by the words'
// places) or in the order it is drawn (raw), from page `from` on.
QString textOf(const QString& pdf, bool raw, int from = 1) {
  QStringList args{u"-f"_s, QString::number(from), u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s};
  if (raw) args.prepend(u"-raw"_s);
  bool ok = false;
  const QByteArray text = test::runTool(u"pdftotext"_s, args, &ok);
  EXPECT_TRUE(ok);
  return QString::fromUtf8(text);
}

// The text without its characters outside the 16-bit plane and the blank before them,
// composed characters composed (the painter's engine gives a base with its mark as the one
// character the font draws; this writer gives the text as it was).
QString withoutOutsideThePlane(const QString& text) {
  static const QRegularExpression astral(u" ?[\\x{10000}-\\x{10FFFF}]+"_s);
  return QString(text).remove(astral).normalized(QString::NormalizationForm_C);
}

// Pixels of a that no pixel of b within one pixel comes near: a glyph, line or shade one
// of them lacks, not the anti-aliasing of a position a fraction of a pixel apart.
int unmatchedPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const int v = a.constScanLine(y)[x];
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int yy = y + dy, xx = x + dx;
          if (yy >= 0 && yy < b.height() && xx >= 0 && xx < b.width())
            near = std::abs(b.constScanLine(yy)[xx] - v) <= 64;
        }
      count += !near;
    }
  }
  return count;
}

TEST_F(PdfWriterTest, PagesLookAndReadAsThePaintersPdf) {
  buildPages();
  ASSERT_GE(doc.pageCount(), 3);
  const QString own = tmpPath(u"own.pdf"_s), painted = tmpPath(u"painted.pdf"_s);
  writePdf(doc, own);
  writePdfThroughPainter(doc, painted);

  const std::vector<QImage> ownPages = pagesOf(own, u"own"_s);
  const std::vector<QImage> paintedPages = pagesOf(painted, u"painted"_s);
  ASSERT_EQ(ownPages.size(), size_t(doc.pageCount()));
  ASSERT_EQ(paintedPages.size(), ownPages.size());
  for (size_t i = 0; i < ownPages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    ASSERT_EQ(ownPages[i].size(), paintedPages[i].size());
    // One Chinese character at 100 dpi is some 60 dark pixels.
    EXPECT_LE(unmatchedPixels(ownPages[i], paintedPages[i]), 20);
    EXPECT_LE(unmatchedPixels(paintedPages[i], ownPages[i]), 20);
  }

  // The text as it is copied out. The painter's engine loses characters outside the
  // 16-bit plane (its text map has no room for them), which also regroups page 1's first
  // lines; this writer keeps them.
  const QString text = textOf(own, false);
  for (const QString& part : {u"物料資料列印"_s, u"😀"_s, u"𠀀"_s, u"新細明體"_s, u"螺栓😀𠀀"_s})
    EXPECT_TRUE(text.contains(part)) << part.toStdString();
  EXPECT_EQ(textOf(own, false, 2), textOf(painted, false, 2));
  EXPECT_EQ(withoutOutsideThePlane(textOf(own, true)),
            withoutOutsideThePlane(textOf(painted, true)));
}

// Every font is embedded as a subset: the file holds the glyphs it draws, not the 20 MB
// font collections.
TEST_F(PdfWriterTest, FontsAreEmbeddedAsSubsets) {
  buildPages();
  const QString pdf = tmpPath(u"own.pdf"_s);
  writePdf(doc, pdf);
  bool ok = false;
  const QString fonts = QString::fromUtf8(test::runTool(u"pdffonts"_s, {pdf}, &ok));
  ASSERT_TRUE(ok);
  const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
  // The two report fonts and the fallback fonts of the smiley and of 𠀀.
  EXPECT_GE(lines.size(), 4) << fonts.toStdString();
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_TRUE(line.contains(u"CID TrueType"_s));
    const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 6);
    // emb, sub, uni
    EXPECT_EQ(columns.mid(columns.size() - 5, 3), QStringList({u"yes"_s, u"yes"_s, u"yes"_s}));
  }
  EXPECT_TRUE(fonts.contains(u"UKai"_s)) << fonts.toStdString();
  EXPECT_TRUE(fonts.contains(u"UMing"_s)) << fonts.toStdString();
  EXPECT_LT(QFile(pdf).size(), 1024 * 1024);
}

// A font without TrueType outlines (CFF) is embedded by the painter's PDF engine, which
// writes the whole file.
TEST_F(PdfWriterTest, AFontWithoutTrueTypeOutlinesIsWrittenThroughThePainter) {
  const QFont cff = reportFont(u"C059"_s, 10, false);
  ASSERT_TRUE(QRawFont::fromFont(cff).fontTable("glyf").isEmpty())
      << QRawFont::fromFont(cff).familyName().toStdString();
  doc.startDoc();
  doc.paragraph(u"物料資料列印"_s);
  doc.setFontName(u"C059"_s);
  doc.paragraph(u"Hexagon bolt M6"_s);
  doc.endDoc();
  const QString pdf = tmpPath(u"cff.pdf"_s);
  writePdf(doc, pdf);
  EXPECT_EQ(test::pdfPageCount(pdf), 1);
  const QString text = test::pdfText(pdf);
  EXPECT_TRUE(text.contains(u"物料資料列印"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Hexagon bolt M6"_s)) << text.toStdString();
  bool ok = false;
  const QString fonts = QString::fromUtf8(test::runTool(u"pdffonts"_s, {pdf}, &ok));
  EXPECT_TRUE(fonts.contains(u"C059"_s)) << fonts.toStdString();
}

}  // namespace
}  // namespace mat
