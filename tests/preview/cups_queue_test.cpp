// Printing through CUPS with plain Qt: the path every report print takes. The queue of the
// test run (scripts/cups-test-server) passes each job through the CUPS filter chain and
// keeps it as a PDF, so the pages and text that came out can be checked.
#include <QCoreApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include "support/cups_queue.h"
#include "support/fixtures.h"

namespace mat {
namespace {

constexpr int kPages = 3;
const QString kHeadingFont = QStringLiteral("AR PL UMing TW");
const QString kBodyFont = QStringLiteral("AR PL UKai TW");

QString heading(int page) {
  return QStringLiteral("材料主檔報表第%1頁共%2頁").arg(page).arg(kPages);
}
const QString kBody = QStringLiteral("規格：不鏽鋼螺絲");

class CupsQueueTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    const QString why = queue.problem();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  }

  // Paints the pages the printer's range asks for (all when none is set) the way the
  // program does: only the chosen pages are rendered, each with its own page number.
  static void paintDocument(QPrinter& printer) {
    const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int last = printer.toPage() > 0 ? printer.toPage() : kPages;
    QPainter p;
    ASSERT_TRUE(p.begin(&printer));
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int n = first; n <= last; ++n) {
      if (n > first) {
        ASSERT_TRUE(printer.newPage());
      }
      p.drawRect(page.adjusted(0, 0, -1, -1));
      p.setFont(QFont(kHeadingFont, 20));
      p.drawText(page.adjusted(0, page.height() / 10, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                 heading(n));
      p.setFont(QFont(kBodyFont, 14));
      p.drawText(page, Qt::AlignCenter, kBody);
    }
    ASSERT_TRUE(p.end());
  }

  test::CupsQueue queue = test::CupsQueue::fromEnvironment();
};

TEST_F(CupsQueueTest, QtSeesTheQueueAsTheDefaultPrinter) {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  ASSERT_TRUE(names.contains(queue.name()))
      << "Qt lists no queue " << queue.name().toStdString()
      << " (printers: " << names.join(u',').toStdString()
      << "); Qt's CUPS print support plugin comes with Debian libqt6printsupport6";
  EXPECT_EQ(QPrinterInfo::defaultPrinterName(), queue.name());
  for (const QString& family : {kHeadingFont, kBodyFont})
    EXPECT_EQ(QFontInfo(QFont(family)).family(), family) << "font missing: fonts-arphic-*";
}

TEST_F(CupsQueueTest, AllPagesAndAChosenRangeComeOutWithTheirChineseText) {
  struct Case {
    const char* name;
    int from, to;      // 0, 0: all pages
    QList<int> pages;  // the document pages expected in the job, in order
  } cases[] = {
      {"all pages", 0, 0, {1, 2, 3}},
      // Only the chosen pages are painted; the queue must not cut the range again.
      {"pages 2 to 3", 2, 3, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList before = queue.outputFiles();

    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    ASSERT_TRUE(printer.isValid());
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    ASSERT_EQ(printer.printerName(), queue.name());
    const QString title =
        QStringLiteral("MAT318 %1 %2").arg(c.name).arg(QCoreApplication::applicationPid());
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (c.from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(c.from, c.to);
    }
    paintDocument(printer);
    if (HasFatalFailure()) return;

    const QString why = queue.waitUntilIdle(60);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QStringList jobs = queue.outputsSince(before, title);
    ASSERT_EQ(jobs.size(), 1) << "jobs titled " << title.toStdString() << " that came out"
                              << queue.logTail().toStdString();

    EXPECT_EQ(test::pdfPageCount(jobs.first()), c.pages.size());
    QStringList pageTexts = test::pdfText(jobs.first()).split(u'\f');
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty()) pageTexts.removeLast();
    ASSERT_EQ(pageTexts.size(), c.pages.size());
    for (int i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE(pageTexts[i].toStdString());
      EXPECT_TRUE(pageTexts[i].contains(heading(c.pages[i])));
      EXPECT_TRUE(pageTexts[i].contains(kBody));
    }
  }
}

}  // namespace
}  // namespace mat
