/*
 * Puts the heading, title, print time, page number, logo and signature line on every finished page
 * of a PrintDoc, and sets up report pages. Each stamping function reads the heading and the clock
 * once, then passes a lambda to forEachPage. forEachPage opens each page as an overlay, resets the
 * document to the settings a DocStateScope saved before the loop, and calls the lambda.
 * companyHeading also fills the caller's reportHeader as a side effect. resetReportPage adds bold
 * off, left alignment and emptied kept lines to reportPageSetup.
 */
#include "report/page_stamps.h"

#include "app/clock.h"
#include "app/globals.h"
#include "app/values.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"
#include "suite/system_tables.h"

namespace mat {

namespace {

// Top-left corner of the signed report's logo, in twips.
constexpr int kLogoLeft = 800;
constexpr int kLogoTop = 500;
const QString kReportFont = QStringLiteral("標楷體");

// Company heading, title and print time: the top of the preview windows' pages.
void stampHeadingTitleTime(PrintDoc& doc, const QString& heading, const QString& title,
                           const QString& printTime) {
  doc.setFontName(kReportFont);
  doc.setFontSize(12);
  doc.setFontBold(false);
  doc.setCurrentY(400);
  doc.setTextAlign(TextAlign::Center);
  doc.text(heading);
  stampTitle(doc, title);
  // 300 twips above the top margin: with reportPageSetup's margin of 1200 the print time sits at y
  // 900, below the title at 700.
  doc.setCurrentY(doc.marginTop() - 300);
  doc.setFontSize(8);
  doc.setTextAlign(TextAlign::Right);
  doc.text(printTime);
}

}  // namespace

// Takes its snapshot here, so a scope created before a loop holds the settings from before the
// loop.
DocStateScope::DocStateScope(PrintDoc& doc)
    : doc_(doc),
      fontName_(doc.fontName()),
      fontSize_(doc.fontSize()),
      bold_(doc.fontBold()),
      align_(doc.textAlign()),
      x_(doc.currentX()),
      y_(doc.currentY()) {}

DocStateScope::~DocStateScope() { restore(); }

// Const and repeatable: the snapshot never changes, so forEachPage can call it once per page.
void DocStateScope::restore() const {
  doc_.setFontName(fontName_);
  doc_.setFontSize(fontSize_);
  doc_.setFontBold(bold_);
  doc_.setTextAlign(align_);
  doc_.setCurrentX(x_);
  doc_.setCurrentY(y_);
}

void forEachPage(PrintDoc& doc, const std::function<void(int page, int count)>& stamp) {
  const DocStateScope saved(doc);
  // Declared after saved, so it is destroyed first: the open overlay is ended before the settings
  // are put back, even when stamp throws.
  struct OverlayClose {
    PrintDoc& doc;
    ~OverlayClose() { doc.endOverlay(); }
  } close{doc};
  const int count = doc.pageCount();
  for (int n = 1; n <= count; ++n) {
    doc.startOverlay(n);
    // Without this, the fonts and position left by page n's stamp would carry into page n+1's.
    saved.restore();
    stamp(n, count);
    doc.endOverlay();
  }
}

QString printTimeText() { return QStringLiteral("列印時間: ") + dateValueText(nowLocal()); }

QString pageNumberText(int page, int count) {
  return QStringLiteral("頁次:") + QString::number(page) + u'/' + QString::number(count);
}

void stampTitle(PrintDoc& doc, const QString& title) {
  doc.setFontSize(15);
  doc.setFontBold(true);
  doc.setTextAlign(TextAlign::Center);
  doc.setCurrentY(700);
  doc.setCurrentX(doc.marginLeft());
  doc.text(title);
}

QString companyHeading(const QString& custApp, QString& reportHeader, bool customerException) {
  // Cleared before the lookup, so a stale value from the caller never reaches the page.
  reportHeader.clear();
  const bool found = getParamValue(QStringLiteral("ReportHeader"), reportHeader);
  // KELPAN07 prints the stored text unchanged, without upper-casing and without the company-name
  // fallback.
  const bool kelpan = customerException && custApp == QLatin1String("KELPAN07");
  if (kelpan) return reportHeader;
  if (!found) {
    reportHeader.clear();
    return gvCustName;
  }
  // What the page shows, so a caller reading it back sees the printed heading.
  reportHeader = reportHeader.toUpper();
  return reportHeader;
}

void stampReportPages(PrintDoc& doc, const QString& title, QString& custApp,
                      QString& reportHeader) {
  QString app;
  // A missing CUSTAPP leaves custApp empty, which never matches KELPAN07.
  if (!getParamValue(QStringLiteral("CUSTAPP"), app)) app.clear();
  custApp = app.toUpper();
  // One look at the clock and the heading per stamping, so every page agrees.
  const QString heading = companyHeading(custApp, reportHeader, true);
  const QString printTime = printTimeText();
  forEachPage(doc, [&](int n, int count) {
    stampHeadingTitleTime(doc, heading, title, printTime);
    doc.setCurrentX(doc.marginLeft());
    // 150 twips below the bottom margin line: with a bottom margin of 1000 twips, the number sits
    // 850 twips above the paper's edge.
    doc.setCurrentY(doc.pageHeight() - doc.marginBottom() + 150);
    doc.setFontSize(8);
    doc.setTextAlign(TextAlign::Right);
    doc.text(pageNumberText(n, count));
  });
}

void stampSignedPages(PrintDoc& doc, const QString& title, QString& reportHeader,
                      const QImage& logo, const QSize& logoTwips, const QString& signLine) {
  const QString heading = companyHeading(QString(), reportHeader, false);
  const QString printTime = printTimeText();
  forEachPage(doc, [&](int n, int count) {
    doc.drawPicture(logo, QRect(kLogoLeft, kLogoTop, logoTwips.width(), logoTwips.height()));
    stampHeadingTitleTime(doc, heading, title, printTime);
    doc.setCurrentX(doc.marginLeft());
    doc.setCurrentY(doc.pageHeight() - doc.marginBottom() + 150);
    doc.setFontBold(true);
    doc.setFontSize(10);
    doc.setTextAlign(TextAlign::Left);
    doc.paragraph(signLine);

    doc.setFontSize(8);
    // 600 twips below the margin line, under the signature line that starts 150 twips below it.
    doc.setCurrentY(doc.pageHeight() - doc.marginBottom() + 600);
    doc.setTextAlign(TextAlign::Right);
    doc.text(pageNumberText(n, count) + QStringLiteral("\r\n"));
  });
}

void stampTextPages(PrintDoc& doc, const QString& title) {
  const QString printTime = printTimeText();
  forEachPage(doc, [&](int n, int count) {
    doc.setFontName(kReportFont);
    doc.setFontSize(8);
    doc.setFontBold(false);
    doc.setCurrentY(400);
    doc.setTextAlign(TextAlign::Center);
    doc.text(gvCustName);
    // Y is set again so that the print time shares the company name's line, whatever the first
    // text() did to the position.
    doc.setCurrentY(400);
    doc.setTextAlign(TextAlign::Right);
    doc.text(printTime);

    stampTitle(doc, title);

    doc.setCurrentX(doc.marginLeft());
    doc.setCurrentY(doc.pageHeight() - doc.marginBottom() + 150);
    doc.setFontBold(false);
    doc.setFontSize(8);
    doc.setTextAlign(TextAlign::Right);
    doc.text(pageNumberText(n, count));
  });
}

void reportPageSetup(PrintDoc& doc) {
  doc.setTableSeparators(QStringLiteral("#;"));
  doc.setMarginTop(1200);
  doc.setMarginBottom(1000);
  doc.setFontName(kReportFont);
  doc.setFontSize(10);
}

void resetReportPage(PrintDoc& doc, KeptLines& kept, int cols) {
  reportPageSetup(doc);
  doc.setFontBold(false);
  doc.setTextAlign(TextAlign::Left);
  kept.reset(cols);
}

}  // namespace mat
