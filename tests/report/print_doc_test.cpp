// The print document: table strings, the layout of text and tables into pages, and the
// renderer's PDF output.
#include <QColor>
#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "app/run_error.h"
#include "report/page_render.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "report/table_text.h"
#include "report/text_measure.h"
#include "support/cups_queue.h"
#include "support/fixtures.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;
using test::kHeading;
using test::kLayout;

TEST(TableText, LayoutEntries) {
  const auto cols = parseTableLayout(kLayout, u'|', u';');
  ASSERT_EQ(cols.size(), 8u);
  int total = 0;
  for (const auto& c : cols) total += c.width;
  EXPECT_EQ(total, 10800);
  EXPECT_EQ(cols[1].width, 1800);
  EXPECT_TRUE(cols[1].wrap);
  EXPECT_FALSE(cols[0].wrap);
  EXPECT_EQ(cols[4].align, TextAlign::Right);
  EXPECT_EQ(parseTableLayout(u"^500#>0~;"_s, u'#', u';')[0].align, TextAlign::Center);
  EXPECT_EQ(parseTableLayout(u"900"_s, u'|', u';')[0].align, TextAlign::Left);  // no mark: left

  struct Bad {
    const char16_t* layout;
  };
  for (const Bad& b :
       {Bad{u""}, Bad{u";"}, Bad{u"<"}, Bad{u"<12x|"}, Bad{u"<100|>;"}, Bad{u"~100;"},
        Bad{u"<99999999999999999999;"}, Bad{u"<2000001;"}, Bad{u"<2000000|<1;"}}) {
    try {
      parseTableLayout(QString::fromUtf16(b.layout), u'|', u';');
      ADD_FAILURE() << "accepted " << QString::fromUtf16(b.layout).toStdString();
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 5);
      EXPECT_TRUE(e.description().startsWith(u"Invalid table layout entry"_s));
    }
  }
}

TEST(TableText, RowsAndCells) {
  const auto rows = splitTableRows(u"a|b;c;;d|e"_s, u'|', u';');
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(rows[1], (QStringList{u"c"_s}));
  EXPECT_EQ(rows[2], (QStringList{QString()}));
  EXPECT_EQ(rows[3], (QStringList{u"d"_s, u"e"_s}));
  EXPECT_TRUE(splitTableRows(QString(), u'|', u';').empty());
  EXPECT_EQ(splitTableRows(u"X|Y;"_s, u'#', u';')[0], QStringList{u"X|Y"_s});
}

TEST(TextMeasureTest, WrapBreaksAtBlanksOrBetweenChineseCharacters) {
  const TextMeasure& m = TextMeasure::of(reportFont(u"標楷體"_s, 10, false));
  const double w = m.width(u"物料"_s);
  EXPECT_EQ(m.wrap(u"物料物料物料"_s, w * 2 + 1), (QStringList{u"物料物料"_s, u"物料"_s}));
  const QStringList words = m.wrap(u"hex bolt long"_s, m.width(u"hex bolt"_s) + 1);
  EXPECT_EQ(words, (QStringList{u"hex bolt"_s, u"long"_s}));
  EXPECT_EQ(m.wrap(u"a\r\nb"_s, 10000), (QStringList{u"a"_s, u"b"_s}));
}

// Characters of more than one UTF-16 unit are measured and wrapped whole: a line break
// never separates a surrogate pair, a base from its combining marks or an emoji from its
// modifier, and each takes the width of its one glyph.
TEST(TextMeasureTest, WrapKeepsCharactersOfSeveralUnitsWhole) {
  const TextMeasure& m = TextMeasure::of(reportFont(u"標楷體"_s, 10, false));
  EXPECT_NEAR(m.width(u"𠀀"_s), m.width(u"物"_s), 1.0);  // a full-width glyph, not two halves
  struct Case {
    const char* what;
    QString character;
  };
  for (const Case& c : {Case{"extension B ideograph", u"𠀀"_s}, Case{"emoji", u"😀"_s},
                        Case{"base and combining acute", u"e\u0301"_s},
                        Case{"ideograph and variation selector", u"葛\U000E0100"_s},
                        Case{"emoji and skin tone", u"👍🏽"_s}}) {
    SCOPED_TRACE(c.what);
    const QString text = c.character.repeated(5);
    const double one = m.width(c.character);
    EXPECT_GT(one, 0);
    EXPECT_NEAR(m.width(text), 5 * one, 0.01);
    const QStringList lines = m.wrap(text, 2 * one + 0.5);
    EXPECT_EQ(lines, (QStringList{c.character.repeated(2), c.character.repeated(2), c.character}));
    // Narrower than one character: each stands alone.
    EXPECT_EQ(m.wrap(text, 1), QStringList(5, c.character));
  }
  EXPECT_EQ(m.wrap(u"物料 𠀀😀 e\u0301"_s, m.width(u"物料 𠀀😀"_s) + 1),
            (QStringList{u"物料 𠀀😀"_s, u"e\u0301"_s}));
}

// A table row's height is counted when the row is placed and its lines are made when its
// page is drawn: both must agree, or text would be cut or rows left with empty lines.
TEST(TextMeasureTest, LineCountIsTheNumberOfLinesWrapMakes) {
  const TextMeasure& m = TextMeasure::of(reportFont(u"標楷體"_s, 10, false));
  const double two = m.width(u"物料"_s) + 1;
  for (const QString& text :
       {QString(), u"物"_s, u"物料物料物料"_s, u"hex bolt long"_s, u"hex  bolt "_s, u"a\r\nb"_s,
        u"a\rb\n\nc"_s, u"\n"_s, u"物料\r\n"_s, u"𠀀😀e\u0301𠀀"_s, u"物料 物料 物料"_s}) {
    for (double width : {1.0, two, 10000.0}) {
      SCOPED_TRACE(text.toStdString() + " within " + std::to_string(width));
      EXPECT_EQ(m.lineCount(text, width), m.wrap(text, width).size());
    }
  }
}

class PrintDocTest : public test::MatTest {
 protected:
  // A document with the material table: rows of the given name texts.
  void materialTable(int rows, const QString& name = u"六角螺栓"_s) {
    doc.setTableSeparators(u"|;"_s);
    doc.setTextAlign(TextAlign::Center);
    doc.addTable(kLayout, QString(), kHeading, QColor(), QColor(Qt::yellow));
    for (int i = 0; i < rows; ++i)
      doc.addTable(kLayout, kHeading, u"A%1|%2|M6|支|12.5|2004/05/03|永豐|;"_s.arg(i).arg(name),
                   QColor(Qt::yellow), QColor(), true);
  }
  PrintDoc doc;
};

TEST_F(PrintDocTest, TableRunsOverPagesWithItsHeadingRepeatedAndRowsWhole) {
  doc.startDoc();
  materialTable(150);
  doc.endDoc();
  ASSERT_GE(doc.pageCount(), 3);
  const int left =
      doc.marginLeft() + (doc.pageWidth() - doc.marginLeft() - doc.marginRight() - 10800) / 2;
  int rowsSeen = 0;
  for (int page = 1; page <= doc.pageCount(); ++page) {
    const auto frames = test::primsOf(doc, page, PagePrim::Frames);
    ASSERT_FALSE(frames.empty());
    // The heading row, shaded yellow, opens every page.
    const auto shades = test::primsOf(doc, page, PagePrim::Shade);
    ASSERT_FALSE(shades.empty());
    EXPECT_EQ(shades[0]->rect, frames[0]->rect);
    EXPECT_EQ(QColor(shades[0]->color), QColor(Qt::yellow));
    EXPECT_EQ(frames[0]->rect.top(), doc.marginTop()) << "page " << page;
    EXPECT_EQ(test::textsOf(doc, page).first(), u"物 料"_s);
    for (const PagePrim* f : frames) {
      EXPECT_EQ(f->rect.left(), left);  // centred between the margins
      EXPECT_EQ(f->rect.width(), 10800);
      EXPECT_LE(f->rect.bottom(), doc.pageHeight() - doc.marginBottom()) << "page " << page;
      ASSERT_EQ(f->edges->size(), 9u);
    }
    rowsSeen += int(frames.size()) - 1;
  }
  EXPECT_EQ(rowsSeen, 150);
  EXPECT_EQ(test::findText(doc, doc.pageCount(), u"A149"_s).has_value(), true);
}

TEST_F(PrintDocTest, WrapColumnsGrowTheRowOthersClip) {
  doc.startDoc();
  doc.setTableSeparators(u"|;"_s);
  doc.addTable(u"<600|<600~;"_s, QString(), u"長長長長長長長長|長長長長長長長長;"_s);
  doc.endDoc();
  const auto frames = test::primsOf(doc, 1, PagePrim::Frames);
  ASSERT_EQ(frames.size(), 1u);
  const auto texts = test::primsOf(doc, 1, PagePrim::Text);
  ASSERT_GT(texts.size(), 2u);
  EXPECT_TRUE(texts[0]->clipped);  // the plain column keeps one line, cut at its frame
  EXPECT_EQ(texts[0]->clip.right(), frames[0]->rect.left() + 600 - PrintDoc::kCellPadX - 1);
  for (size_t i = 1; i < texts.size(); ++i) {
    EXPECT_FALSE(texts[i]->clipped);
    EXPECT_LE(texts[i]->rect.right(), frames[0]->rect.left() + 1200 - PrintDoc::kCellPadX);
  }
  EXPECT_GT(frames[0]->rect.height(), int(texts.size() - 1) * texts[1]->rect.height());
}

TEST_F(PrintDocTest, BadTablesGiveAClearResult) {
  doc.startDoc();
  doc.setTableSeparators(u"|;"_s);
  // More cells than columns: the extra ones are ignored; no body: no row.
  doc.addTable(u"<1000|<1000;"_s, QString(), u"a|b|c|d;"_s);
  doc.addTable(u"<1000;"_s, QString(), QString());
  EXPECT_EQ(test::textsOf(doc, 1), (QStringList{u"a"_s, u"b"_s}));
  EXPECT_THROW(doc.addTable(u"<1000|x;"_s, QString(), u"a;"_s), RunError);
  // A row taller than a page is cut at the bottom margin, and the next one goes on.
  doc.addTable(u"<300~;"_s, QString(), QString(400, u'字') + u";後;"_s);
  // Zero width and the widest width allowed lay out without a hang.
  doc.addTable(u"<0~|<2000000~;"_s, QString(), u"零|寬;"_s);
  doc.endDoc();
  for (int p = 1; p <= doc.pageCount(); ++p)
    for (const PagePrim* f : test::primsOf(doc, p, PagePrim::Frames))
      EXPECT_LE(f->rect.bottom(), doc.pageHeight() - doc.marginBottom());
  EXPECT_TRUE(test::findText(doc, doc.pageCount(), u"寬"_s).has_value());
  EXPECT_THROW(doc.setTableSeparators(u"|"_s), RunError);
}

TEST_F(PrintDocTest, HeadingThatLeavesNoRoomIsNotRepeatedBeforeEveryRow) {
  auto rows = [](const QString& prefix, int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += prefix + QString::number(i) + u';';
    return out;
  };
  struct Case {
    const char* name;
    QString layout, heading, body;
  } cases[] = {
      {"heading rows running over a page", u"<2000;"_s, rows(u"H"_s, 100), rows(u"B"_s, 200)},
      {"one heading row taller than a page", u"<1500~;"_s, u"TOP"_s + QString(2000, u'字') + u";"_s,
       rows(u"B"_s, 3)},
  };
  for (const Case& c : cases) {
    doc.startDoc();
    doc.setTableSeparators(u"|;"_s);
    doc.setTextAlign(TextAlign::Left);
    doc.addTable(c.layout, c.heading, c.body);
    doc.endDoc();
    QStringList texts;
    for (int p = 1; p <= doc.pageCount(); ++p) {
      texts += test::textsOf(doc, p);
      for (const PagePrim* f : test::primsOf(doc, p, PagePrim::Frames))
        EXPECT_GT(f->rect.height(), 0) << c.name << ", page " << p;
    }
    // Printed once, and once more at the first page break at most.
    const QString firstHeading = test::textsOf(doc, 1).first();
    EXPECT_LE(texts.count(firstHeading), 2) << c.name;
    for (const QString& row : c.body.split(u';', Qt::SkipEmptyParts))
      EXPECT_EQ(texts.count(row), 1) << c.name << ", row " << row.toStdString();
  }
}

TEST_F(PrintDocTest, TextFlowsDownAndOntoNewPages) {
  doc.startDoc();
  doc.text(u"第一行\r\n"_s);
  const double y = doc.currentY();
  EXPECT_EQ(doc.currentX(), doc.marginLeft());
  EXPECT_GT(y, doc.marginTop());
  doc.setTextAlign(TextAlign::Right);
  doc.text(u"右"_s);
  const auto right = test::findText(doc, 1, u"右"_s);
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->rect.left() + right->rect.width(), doc.pageWidth() - doc.marginRight(), 1);
  doc.setTextAlign(TextAlign::Left);
  QString many;
  for (int i = 0; i < 200; ++i) many += u"行%1\n"_s.arg(i);
  doc.text(many);
  doc.endDoc();
  EXPECT_GE(doc.pageCount(), 3);
  const auto top = test::primsOf(doc, 2, PagePrim::Text);
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top[0]->rect.top(), doc.marginTop());
}

TEST_F(PrintDocTest, CentredAndRightAlignedLinesWrapAtTheMargins) {
  const QString longLine = QString(u"物料資料列印長標題"_s).repeated(12);
  for (TextAlign align : {TextAlign::Center, TextAlign::Right}) {
    doc.startDoc();
    doc.setTextAlign(align);
    doc.setCurrentX(doc.marginLeft() + 3000);  // the current position plays no part
    doc.paragraph(longLine);
    doc.endDoc();
    const auto runs = test::primsOf(doc, 1, PagePrim::Text);
    ASSERT_GE(runs.size(), 2u);
    QString joined;
    for (const PagePrim* p : runs) {
      EXPECT_GE(p->rect.left(), doc.marginLeft() - 1);
      EXPECT_LE(p->rect.right(), doc.pageWidth() - doc.marginRight() + 1);
      if (align == TextAlign::Right) {
        EXPECT_NEAR(p->rect.left() + p->rect.width(), doc.pageWidth() - doc.marginRight(), 1);
      }
      joined += p->text;
    }
    EXPECT_EQ(joined, longLine);
    EXPECT_GT(runs[1]->rect.top(), runs[0]->rect.top());
  }
}

TEST_F(PrintDocTest, ARowOfCountlessLinesIsCutAtThePageAndTheNextRowGoesOn) {
  // Lines of 400 points: their count times their height is beyond int.
  doc.startDoc();
  doc.setFontSize(400);
  doc.setTableSeparators(u"|;"_s);
  doc.addTable(u"<600~|<2000;"_s, QString(), QString(u"甲\n"_s).repeated(300000) + u"|first;"_s);
  doc.addTable(u"<600~|<2000;"_s, QString(), u"乙|second;"_s, QColor(), QColor(), true);
  doc.endDoc();
  const auto first = test::primsOf(doc, 1, PagePrim::Frames);
  ASSERT_FALSE(first.empty());
  EXPECT_GT(first[0]->rect.height(), 0);
  EXPECT_LE(first[0]->rect.bottom(), doc.pageHeight() - doc.marginBottom());
  ASSERT_EQ(doc.pageCount(), 2);
  EXPECT_TRUE(test::findText(doc, 2, u"second"_s));
}

TEST_F(PrintDocTest, PdfHasEveryPageAndEmbedsTheChineseFont) {
  doc.startDoc();
  doc.text(u"物料資料列印\r\n"_s);
  materialTable(120);
  doc.endDoc();
  const QString pdf = tmpPath(u"out.pdf"_s);
  writePdf(doc, pdf);
  EXPECT_EQ(test::pdfPageCount(pdf), doc.pageCount());
  EXPECT_TRUE(test::pdfText(pdf).contains(u"物料資料列印"_s));
  bool ok = false;
  const QString fonts = QString::fromUtf8(test::runTool(u"pdffonts"_s, {pdf}, &ok));
  EXPECT_TRUE(fonts.contains(u"UKai"_s, Qt::CaseInsensitive)) << fonts.toStdString();
  EXPECT_THROW(writePdf(doc, tmpPath(u"no/such/folder/x.pdf"_s)), RunError);
}

// A character the report font lacks is drawn with a font that has it: the text layout
// takes its glyph from a fallback font fontconfig offers (a real glyph, not the empty box),
// the measure gives it that glyph's width, and the PDF embeds that font.
TEST_F(PrintDocTest, PdfDrawsCharactersTheReportFontLacksWithAFallbackFont) {
  const QFont font = reportFont(u"標楷體"_s, 10, false);
  const TextMeasure& m = TextMeasure::of(font);
  QStringList fallbacks;
  for (const char32_t ch : {U'😀', U'𠀀'}) {
    const QString text = QString::fromUcs4(&ch, 1);
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(QRawFont::fromFont(font).supportsCharacter(ch));  // the report font lacks it
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(runs[0].glyphIndexes().size(), 1);
    EXPECT_NE(runs[0].glyphIndexes()[0], 0u);
    EXPECT_TRUE(runs[0].rawFont().supportsCharacter(ch))
        << runs[0].rawFont().familyName().toStdString();
    EXPECT_NEAR(m.width(text),
                runs[0].rawFont().advancesForGlyphIndexes(runs[0].glyphIndexes())[0].x(), 0.5);
    fallbacks << runs[0].rawFont().familyName().remove(u' ');
  }

  doc.startDoc();
  doc.text(u"物料 😀 𠀀\r\n"_s);
  materialTable(1, u"螺栓😀𠀀"_s);
  doc.endDoc();
  const QString pdf = tmpPath(u"fallback.pdf"_s);
  writePdf(doc, pdf);
  bool ok = false;
  const QString fonts = QString::fromUtf8(test::runTool(u"pdffonts"_s, {pdf}, &ok));
  ASSERT_TRUE(ok);
  for (const QString& family : fallbacks)
    EXPECT_TRUE(fonts.contains(family)) << fonts.toStdString();
  EXPECT_TRUE(fonts.contains(u"UKai"_s, Qt::CaseInsensitive)) << fonts.toStdString();
}

}  // namespace
}  // namespace mat
