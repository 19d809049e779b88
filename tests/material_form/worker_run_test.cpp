// The query and the list read on a worker thread: the window keeps answering while a slow
// statement runs, 取消 / Esc / closing the window stop it, and a server that drops the
// session mid-run gives one error. The statement is slowed in the database itself: STK
// becomes a view that sleeps for every row (a SQLite function, pg_sleep on PostgreSQL).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/clock.h"
#include "app/globals.h"
#include "db/client.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "material_form/fm_mat318.h"
#include "platform/detached_threads.h"
#include "platform/test_ui.h"
#include "preview/frm_print.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "suite/db_globals.h"
#include "support/db_fixture.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

// sleep_ms(n) on every SQLite connection opened while a test runs.
void sleepMs(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(argv[0])));
  sqlite3_result_int(ctx, 1);
}
int registerSleep(sqlite3* db, char**, const sqlite3_api_routines*) {
  return sqlite3_create_function(db, "sleep_ms", 1, SQLITE_UTF8, nullptr, sleepMs, nullptr,
                                 nullptr);
}
using AutoExtension = void (*)();
AutoExtension sleepExtension() { return reinterpret_cast<AutoExtension>(&registerSleep); }

// Threads of this process.
int threadCount() {
  return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

class WorkerRunTest : public test::DbTest {
 protected:
  static constexpr int kMaterials = 500;
  static constexpr int kSleepMs = 40;  // a row: the whole statement would take 20 s

  void SetUp() override {
    sqlite3_auto_extension(sleepExtension());
    DbTest::SetUp();
    gvCalendar = u"YYYY/MM/DD"_s;
    gvDateSep = u"/"_s;
    gvDateQuote = isPostgres() ? u"'"_s : u"#"_s;
    cnn->Execute(u"INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', '永豐五金行')"_s);
    QStringList values;
    for (int i = 0; i < kMaterials; ++i)
      values << u"('M%1', '物料%1', 'S01')"_s.arg(i, 4, 10, QChar(u'0'));
    cnn->Execute(u"INSERT INTO STK (STKNo, StkName, BuySuppNo) VALUES "_s + values.join(u','));
    clock = std::make_unique<ClockOverride>(QDateTime(QDate(2004, 5, 7), QTime(9, 30)));
    form = std::make_unique<fmMAT318>();
    form->load();
    for (QLineEdit* box : {form->txtSTKNo1, form->txtSTKNo2, form->txtLType, form->txtSuppNo,
                           form->txtDateB, form->txtDateE})
      box->clear();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    // A stopped run ends on its own, soon: its statement is stopped on the server.
    EXPECT_TRUE(waitForDetachedThreads(std::chrono::seconds(10)));
    clock.reset();
    DbTest::TearDown();
    sqlite3_cancel_auto_extension(sleepExtension());
  }

  // STK read slowly from here on, a row at a time.
  void slowMaterials() {
    cnn->Execute(u"ALTER TABLE STK RENAME TO stk_rows"_s);
    if (isPostgres()) {
      // The session reading the view holds an advisory lock of this test's own key, by
      // which the test finds it among the sessions of tests running beside it.
      sessionKey = QRandomGenerator::global()->bounded(1, 1 << 30);
      cnn->Execute(
          u"CREATE FUNCTION slow_row() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$ "
          "BEGIN PERFORM pg_advisory_lock_shared(%1); PERFORM pg_sleep(%2); RETURN true; END $$"_s
              .arg(sessionKey)
              .arg(kSleepMs / 1000.0));
      cnn->Execute(u"CREATE VIEW STK AS SELECT * FROM stk_rows WHERE slow_row()"_s);
    } else {
      cnn->Execute(
          u"CREATE VIEW STK AS SELECT * FROM stk_rows WHERE sleep_ms(%1) = 1"_s.arg(kSleepMs));
    }
  }

  // Runs each step at its time (ms after the click) while button's handler runs.
  void clickWhile(QPushButton* button,
                  const std::vector<std::pair<int, std::function<void()>>>& steps) {
    for (const auto& [at, step] : steps) QTimer::singleShot(at, form.get(), step);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  std::unique_ptr<ClockOverride> clock;
  std::unique_ptr<fmMAT318> form;
  int sessionKey = 0;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_P(WorkerRunTest, TheWindowAnswersDuringASlowStatementAndCancelEmptiesTheResult) {
  slowMaterials();
  enum Stop { Button, Escape };
  struct Case {
    const char* name;
    bool print;
    Stop stop;
  };
  const Case cases[] = {
      {"query, 取消", false, Button}, {"query, Esc", false, Escape}, {"list, 取消", true, Button}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QPushButton* button = k.print ? form->cmdPrint : form->cmdQRY;
    form->elaMsg->setCaption(u"上一次的訊息"_s);
    PaintCounter painted(form->elaMsg);
    bool running = false, othersOff = false, cancelShown = false, clicked = false,
         repainted = false;
    int paintsBefore = 0;
    clickWhile(button, {{150,
                         [&] {
                           running = form->running();
                           othersOff = !form->cmdQRY->isEnabled() && !form->cmdPrint->isEnabled();
                           cancelShown = form->cmdCancel->isVisible();
                           // A click reaches the window, and a repaint is done.
                           QTest::mouseClick(form->txtLType, Qt::LeftButton);
                           clicked = QApplication::focusWidget() == form->txtLType;
                           paintsBefore = painted.paints;
                           form->elaMsg->update();
                         }},
                        {350, [&] {
                           repainted = painted.paints > paintsBefore;
                           if (k.stop == Button)
                             QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
                           else
                             QTest::keyClick(form->txtLType, Qt::Key_Escape);
                         }}});
    EXPECT_TRUE(running);
    EXPECT_TRUE(othersOff);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(repainted);
    // Back at once, emptied, and saying so.
    EXPECT_FALSE(form->running());
    EXPECT_EQ(form->fgList->rows(), form->fgList->fixedRows());
    EXPECT_EQ(form->elaMsg->caption(), u"已取消"_s);
    EXPECT_EQ(form->elaMsg->floodPercent(), 0);
    EXPECT_TRUE(form->cmdQRY->isEnabled());
    EXPECT_TRUE(form->cmdPrint->isEnabled());
    EXPECT_FALSE(form->cmdCancel->isVisible());
    EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.value(0).text.toStdString();
    if (k.print) {
      // Nothing of the stopped list is shown, kept or printable.
      const frmPrint& w = frmPrint::Default();
      EXPECT_FALSE(w.isVisible());
      EXPECT_EQ(w.fgList->rows(), 0);
      EXPECT_FALSE(w.vsp->building());
      for (int p = 1; p <= w.vsp->pageCount(); ++p)
        EXPECT_FALSE(test::textsOf(*w.vsp, p).join(u'\n').contains(u"最近進貨日期"_s));
    }
  }
}

TEST_P(WorkerRunTest, ARunThatEndsFillsTheGridAndTheListAsBefore) {
  // Not slowed: what the worker hands over is the whole result, in order.
  QTest::mouseClick(form->cmdQRY, Qt::LeftButton);
  ASSERT_EQ(form->fgList->rows(), form->fgList->fixedRows() + kMaterials);
  EXPECT_EQ(form->fgList->textMatrix(1, 0), u"M0000"_s);
  EXPECT_EQ(form->fgList->textMatrix(kMaterials, 0), u"M0499"_s);
  EXPECT_EQ(form->fgList->textMatrix(kMaterials, 6), u"永豐五金行"_s);
  EXPECT_EQ(form->tabPage->currentIndex(), 1);
  EXPECT_EQ(form->elaMsg->caption(), QString());

  QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
  const frmPrint& w = frmPrint::Default();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.fgList->rows(), 3 + kMaterials);
  EXPECT_FALSE(w.vsp->building());
  EXPECT_TRUE(test::findText(*w.vsp, w.vsp->pageCount(), u"M0499"_s));
  // Stamped on the window's side: every page carries its number.
  EXPECT_TRUE(test::findText(*w.vsp, 2, u"頁次:2/%1"_s.arg(w.vsp->pageCount())));
  EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.value(0).text.toStdString();
}

TEST_P(WorkerRunTest, ClosingTheWindowDuringARunStopsItAndLeavesNoThread) {
  slowMaterials();
  const int threadsBefore = threadCount();
  ui.answers.enqueue(vbYes);  // stop the run
  ui.answers.enqueue(vbNo);   // but stay in the program
  bool closed = true;
  clickWhile(form->cmdQRY, {{200, [&] { closed = form->close(); }}});
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(ui.boxes.size(), 2);
  EXPECT_EQ(ui.boxes[0].text, u"資料讀取中，要停止嗎?"_s);
  EXPECT_EQ(ui.boxes[1].text, u"確定要離開嗎?"_s);
  EXPECT_EQ(form->fgList->rows(), form->fgList->fixedRows());
  EXPECT_EQ(form->elaMsg->caption(), u"已取消"_s);
  // The worker ends with its statement, stopped on the server: well before the 20 s the
  // statement would take.
  QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 10000);

  // Answering No to the stop question leaves the run going to its end.
  ui.boxes.clear();
  ui.answers.enqueue(vbNo);
  form->txtSTKNo1->setText(u"M0490"_s);  // ten rows, read slowly
  clickWhile(form->cmdQRY, {{50, [&] { form->cmdExit_Click(); }}});
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(form->fgList->rows(), form->fgList->fixedRows() + 10);
}

// The worker's server session ends in the middle of the statement: one report, the grid
// with its heading row only, the reason in the message bar, the window usable.
TEST_P(WorkerRunTest, AServerSessionEndedMidRunGivesOneError) {
  if (!isPostgres()) GTEST_SKIP() << "a server session to end";
  slowMaterials();
  for (QPushButton* button : {form->cmdQRY, form->cmdPrint}) {
    SCOPED_TRACE(button->objectName().toStdString());
    ui.boxes.clear();
    // Ended as soon as the worker's session reads the view.
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [&] {
      auto rs = cnn->Execute(
          u"SELECT count(pg_terminate_backend(pid)) FROM pg_locks "
          "WHERE locktype = 'advisory' AND objid = %1"_s.arg(sessionKey));
      if (rs->value(0).toInt() > 0) end.stop();
    });
    end.start(100);
    QTest::mouseClick(button, Qt::LeftButton);
    end.stop();
    QStringList shown;
    for (const RecordedBox& b : ui.boxes) shown << b.text;
    ASSERT_EQ(ui.boxes.size(), 1) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(u"lost"_s)) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(form->fgList->rows(), form->fgList->fixedRows());
    EXPECT_TRUE(form->elaMsg->caption().contains(u"lost"_s))
        << form->elaMsg->caption().toStdString();
    EXPECT_TRUE(form->cmdQRY->isEnabled());
    EXPECT_FALSE(frmPrint::Default().isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Db, WorkerRunTest, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat
