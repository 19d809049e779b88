#pragma once
// The stamps the report windows put on every finished page (heading, title, print time,
// page number, logo, signature line), the page set-up of a report, and the one loop that
// opens the pages for stamping. They work on the document alone, so a report built
// without a window is stamped exactly as the window stamps it.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

#include "report/table_text.h"

namespace mat {

class KeptLines;
class PrintDoc;

// Saves a document's font name, size, bold, text alignment and current position, and
// puts them back when it goes (or on restore()).
class DocStateScope {
 public:
  explicit DocStateScope(PrintDoc& doc);
  ~DocStateScope();
  DocStateScope(const DocStateScope&) = delete;
  DocStateScope& operator=(const DocStateScope&) = delete;
  void restore() const;

 private:
  PrintDoc& doc_;
  QString fontName_;
  double fontSize_;
  bool bold_;
  TextAlign align_;
  double x_;
  double y_;
};

// Opens each finished page in turn for drawing on top of it and calls stamp(page,
// count). Every page's stamp starts from the document's settings as they were before
// the loop, and they are so again afterwards: a stamp's fonts, weight, alignment and
// position never reach the next document. The page is closed even when stamp throws.
void forEachPage(PrintDoc& doc, const std::function<void(int page, int count)>& stamp);

// "列印時間: " and the current local date and time in the general date form.
QString printTimeText();
// "頁次:n/N".
QString pageNumberText(int page, int count);
// The report title on the page open for stamping: 15 points bold, centred, 700 twips
// down, starting from the left margin.
void stampTitle(PrintDoc& doc, const QString& title);

// The company heading of a page: the parameter ReportHeader upper-cased, kept as stored
// for the customer application KELPAN07 (customerException), or the company name when
// there is no ReportHeader. reportHeader is left holding the heading printed from the
// parameter (empty when the company name is printed).
QString companyHeading(const QString& custApp, QString& reportHeader, bool customerException);

// The report preview window's stamp: company heading (12 points, 400 twips down,
// centred), title, print time (8 points bold, right-aligned, 300 twips above the top
// margin) and "頁次:n/N" at the foot. custApp gets the parameter CUSTAPP upper-cased,
// reportHeader as companyHeading leaves it. Throws RunError as the document does.
void stampReportPages(PrintDoc& doc, const QString& title, QString& custApp, QString& reportHeader);

// The signed report window's stamp: the logo at (800, 500) twips, the heading (the
// KELPAN07 exception does not apply), title and print time, the signature line at the
// foot and the page number under it.
void stampSignedPages(PrintDoc& doc, const QString& title, QString& reportHeader,
                      const QImage& logo, const QSize& logoTwips, const QString& signLine);

// The text printing window's stamp: company name and print time on one line 400 twips
// down, the title, "頁次:n/N" at the foot (not bold).
void stampTextPages(PrintDoc& doc, const QString& title);

// The page set-up of a report window's document: table separators "#;", top margin
// 1200 and bottom margin 1000 twips, font "標楷體" 10 points.
void reportPageSetup(PrintDoc& doc);
// ResetPage without the window: the set-up above, bold off, left alignment, and the kept
// lines emptied with `cols` cells a line.
void resetReportPage(PrintDoc& doc, KeptLines& kept, int cols);

}  // namespace mat
