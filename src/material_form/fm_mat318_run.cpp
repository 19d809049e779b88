// The query form's runs on a worker thread: the local loop the button handlers wait in,
// the rows and progress taken into the grid and the message bar a slice at a time, and
// stopping a run (取消, Esc, 結束, closing the window).
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <span>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "material_form/fm_mat318.h"
#include "platform/ui_services.h"
#include "report/suite_fonts.h"

namespace mat {

namespace {
// The longest the window's thread spends on taking rows before it lets other events
// run: a repaint, a click, 取消.
constexpr int kSliceMs = 12;
// Rows the grid takes in one insertion.
constexpr size_t kRowsAtOnce = 2000;
}  // namespace

std::shared_ptr<MaterialRun> fmMAT318::runOnWorker(MaterialRunRequest request, bool showRows) {
  const bool printEnabled = cmdPrint->isEnabled();
  const bool queryEnabled = cmdQRY->isEnabled();
  cmdPrint->setEnabled(false);
  cmdQRY->setEnabled(false);
  cmdCancel->show();
  cmdCancel->raise();
  escCancel_->setEnabled(true);
  runCancelled_ = false;
  runEnded_ = false;
  runShowsRows_ = showRows;
  runRows_.clear();
  runRowsFrom_ = 0;
  // The suite's font names are set up here, once, before a worker lays text out.
  substituteSuiteFonts();

  QEventLoop loop;
  runLoop_ = &loop;
  // The run calls this from its thread; it only posts. The run is cancelled (which ends
  // the calls) before this window goes.
  run_ = MaterialRun::start(std::move(request), [this] {
    QMetaObject::invokeMethod(
        this, [this] { takeFromRun(); }, Qt::QueuedConnection);
  });
  std::shared_ptr<MaterialRun> run = run_;
  // The worker wakes the window at most this often; what came in between is looked for.
  QTimer look;
  connect(&look, &QTimer::timeout, this, [this] { takeFromRun(); });
  look.start(MaterialRun::kWakeEveryMs);
  if (!runEnded_ && !runCancelled_) loop.exec();
  look.stop();
  runLoop_ = nullptr;
  run_.reset();
  runRows_.clear();

  escCancel_->setEnabled(false);
  cmdCancel->hide();
  cmdPrint->setEnabled(printEnabled);
  cmdQRY->setEnabled(queryEnabled);
  if (runCancelled_) return nullptr;
  return run;
}

void fmMAT318::takeFromRun() {
  if (!run_ || runCancelled_) return;
  if (taking_) {  // called again from inside a report box: once the box is gone
    QTimer::singleShot(10, this, [this] { takeFromRun(); });
    return;
  }
  taking_ = true;
  MaterialRun::Taken t = run_->take();
  if (!t.rows.empty()) runRows_.push_back(std::move(t.rows));
  // A supplier lookup that failed is reported as the lookup reports it; the rows go on.
  for (const RunError& e : t.lookupErrors) {
    guardedSub(QStringLiteral("fmMAT427_GetSuppName"), ShowRunError, [&] { throw e; });
    if (runCancelled_) break;  // stopped while the report was shown
  }
  if (runCancelled_) {
    taking_ = false;
    return;
  }
  // Rows into the grid for a slice of time, a block of rows at a time: the grid keeps
  // its redraw on and shows them as they come. The grid takes the worker's packed rows
  // over; nothing is copied.
  QElapsedTimer slice;
  slice.start();
  const bool firstRows = fgList->rows() == fgList->fixedRows() && !runRows_.empty();
  while (!runRows_.empty() && slice.elapsed() < kSliceMs) {
    MaterialRowBlock& block = runRows_.front();
    const size_t count = std::min(block.size() - runRowsFrom_, kRowsAtOnce);
    fgList->appendRows(std::span(block).subspan(runRowsFrom_, count));
    runRowsFrom_ += count;
    if (runRowsFrom_ < block.size()) continue;
    runRows_.pop_front();
    runRowsFrom_ = 0;
  }
  if (firstRows && runShowsRows_) tabPage->setCurrentIndex(1);
  const QString progress = t.percentLaidOut > 0 ? QStringLiteral("已排版 %1 頁").arg(t.pagesBuilt)
                           : t.rowsRead > 0     ? QStringLiteral("已讀取 %1 筆").arg(t.rowsRead)
                                                : QString();
  if (!progress.isEmpty() && progress != elaMsg->caption()) elaMsg->setCaption(progress);
  if (t.percentLaidOut > 0 && t.percentLaidOut != elaMsg->floodPercent())
    elaMsg->setFloodPercent(t.percentLaidOut);
  taking_ = false;
  if (!runRows_.empty()) {
    // More rows than one slice: the rest after the events waiting now.
    QTimer::singleShot(0, this, [this] { takeFromRun(); });
  } else if (t.ended) {
    runEnded_ = true;
    elaMsg->setCaption(QString());
    if (runLoop_) runLoop_->quit();
  }
}

void fmMAT318::cmdCancel_Click() {
  if (!run_ || runCancelled_) return;
  runCancelled_ = true;
  run_->cancel();
  runRows_.clear();
  if (runLoop_) runLoop_->quit();
}

bool fmMAT318::askStopRun() {
  int answer = 0;
  ignoreErrors({[&] {
    answer = ui().msgBox(QStringLiteral("資料讀取中，要停止嗎?"), vbYesNo + vbQuestion, QString());
  }});
  if (answer != vbYes || !run_) return false;
  cmdCancel_Click();
  return true;
}

void fmMAT318::showCancelled() {
  ignoreErrors({[&] { fgList->setRows(fgList->fixedRows()); }, [&] { elaMsg->setFloodPercent(0); },
                [&] { elaMsg->setCaption(QStringLiteral("已取消")); },
                [&] { tabPage->setCurrentIndex(0); }});
}

}  // namespace mat
