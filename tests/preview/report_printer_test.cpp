// Printing a report through a real CUPS queue (the test command's private scheduler with
// a PDF printer): all pages, the page shown, and a range chosen in the print dialog.
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include "preview/frm_print.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "support/cups_queue.h"
#include "support/fixtures.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

// SetUp stops each test at once when queue.problem() reports that no usable queue is there.
class ReportPrinterTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    const QString why = queue.problem();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  }
  // The PDF files of the jobs titled `title` once the queue is idle.
  QStringList jobsOf(const QStringList& before, const QString& title) {
    // A queue that fails to go idle is recorded as a non-fatal failure, so whatever jobs came out
    // are still returned and checked.
    const QString idle = queue.waitUntilIdle();
    EXPECT_TRUE(idle.isEmpty()) << idle.toStdString();
    // Only files that are new since `before` and titled `title` count, which keeps older jobs in
    // the queue's folder out of the result.
    return queue.outputsSince(before, title);
  }
  test::CupsQueue queue = test::CupsQueue::fromEnvironment();
};

TEST_F(ReportPrinterTest, AllPagesThePageShownAndARangeReachTheQueue) {
  frmPrint w;
  // The random suffix makes the title, and with it the job title searched for, unique to this run.
  w.fvHeader = u"物料資料列印 "_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
  w.vsp->startDoc();
  w.ResetPage(20);
  w.vsp->setTableSeparators(u"|;"_s);
  w.vsp->setTextAlign(TextAlign::Center);
  w.vsp->addTable(test::kLayout, QString(), test::kHeading, QColor(), QColor(Qt::yellow));
  // 200 table rows give the four or more pages that the range 2 to 4 needs.
  for (int i = 0; i < 200; ++i)
    w.vsp->addTable(test::kLayout, test::kHeading, u"P%1|名稱|規格|個|1|2004/05/03|廠商|;"_s.arg(i),
                    QColor(Qt::yellow), QColor(), true);
  w.vsp->endDoc();
  const int pages = w.vsp->pageCount();
  ASSERT_GE(pages, 4);
  // The print dialog is replaced: it fills in the range 2 to 4 and accepts, with no window shown.
  w.printDialog = [](QPrinter&, int& from, int& to) {
    from = 2;
    to = 4;
    return true;
  };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  QStringList before = queue.outputFiles();
  // cmdPrint sends every page: the job's page count equals the document's, and it holds both the
  // first page stamp and the last row.
  QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
  EXPECT_TRUE(w.cmdPrint->isEnabled());
  QStringList jobs = jobsOf(before, w.fvHeader);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(test::pdfPageCount(jobs[0]), pages);
  const QString text = test::pdfText(jobs[0]);
  EXPECT_TRUE(text.contains(u"頁次:1/%1"_s.arg(pages)));
  EXPECT_TRUE(text.contains(u"P199"_s));

  before = queue.outputFiles();
  // cmdNext moves the preview to page 2, and cmdPrintPage sends just the page shown, stamped 2/n.
  QTest::mouseClick(w.cmdNext, Qt::LeftButton);
  QTest::mouseClick(w.cmdPrintPage, Qt::LeftButton);
  jobs = jobsOf(before, w.fvHeader);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(test::pdfPageCount(jobs[0]), 1);
  EXPECT_TRUE(test::pdfText(jobs[0]).contains(u"頁次:2/%1"_s.arg(pages)));

  before = queue.outputFiles();
  // cmdSetupPrinter goes through printDialog, so only pages 2 to 4 reach the queue, and page 1 is
  // absent.
  QTest::mouseClick(w.cmdSetupPrinter, Qt::LeftButton);
  jobs = jobsOf(before, w.fvHeader);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(test::pdfPageCount(jobs[0]), 3);
  const QString range = test::pdfText(jobs[0]);
  EXPECT_TRUE(range.contains(u"頁次:2/%1"_s.arg(pages)));
  EXPECT_TRUE(range.contains(u"頁次:4/%1"_s.arg(pages)));
  EXPECT_FALSE(range.contains(u"頁次:1/%1"_s.arg(pages)));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

}  // namespace
}  // namespace mat
