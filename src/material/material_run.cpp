#include "material/material_run.h"

#include <utility>

#include "material/material_report.h"
#include "platform/detached_threads.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"

namespace mat {

namespace {

// Thrown inside the worker once the run is cancelled, to leave the rows and the layout.
RunError cancelledError() {
  return RunError(errInvalidCall, QStringLiteral("The run was cancelled."));
}

}  // namespace

std::shared_ptr<MaterialRun> MaterialRun::start(MaterialRunRequest request,
                                                std::function<void()> wake) {
  std::shared_ptr<MaterialRun> run(new MaterialRun);
  run->wake_ = std::move(wake);
  // The thread holds the run as long as it works: a cancelled run's thread ends on its
  // own when its statement returns, and only the end of the program waits for it.
  startDetached([run, request = std::move(request)] { run->work(request); });
  return run;
}

MaterialRun::~MaterialRun() = default;

MaterialRun::Taken MaterialRun::take() {
  wakePosted_ = false;
  std::lock_guard g(lock_);
  Taken t = std::move(waiting_);
  waiting_ = Taken{};
  waiting_.rowsRead = t.rowsRead;
  waiting_.pagesBuilt = t.pagesBuilt;
  waiting_.percentLaidOut = t.percentLaidOut;
  waiting_.ended = t.ended;
  return t;
}

std::unique_ptr<PrintDoc> MaterialRun::takeDocument() {
  std::lock_guard g(lock_);
  return std::move(doc_);
}

std::unique_ptr<KeptLines> MaterialRun::takeKeptLines() {
  std::lock_guard g(lock_);
  return std::move(kept_);
}

void MaterialRun::cancel() {
  std::function<void()> stop;
  {
    std::lock_guard g(lock_);
    if (cancelled_.exchange(true)) return;
    wake_ = nullptr;
    stop = std::move(stopServer_);
  }
  // Asking a server to stop may itself wait on the network: never on the caller's thread.
  if (stop) startDetached(std::move(stop));
}

void MaterialRun::notify(bool urgent) {
  if (cancelled_) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto last = std::chrono::steady_clock::duration(lastWake_.load());
  if (!urgent && now - last < std::chrono::milliseconds(kWakeEveryMs)) return;
  lastWake_ = now.count();
  if (wakePosted_.exchange(true)) return;
  std::lock_guard g(lock_);
  if (wake_) wake_();
}

void MaterialRun::check() const {
  if (cancelled_) throw cancelledError();
}

void MaterialRun::work(const MaterialRunRequest& request) {
  std::optional<RunError> error;
  std::unique_ptr<PrintDoc> doc;
  std::unique_ptr<KeptLines> kept;
  int reportRows = 0;
  {
    const auto connection = std::make_shared<Connection>();
    Connection& cnn = *connection;
    try {
      cnn.openLike(request.database);
      {
        std::lock_guard g(lock_);
        stopServer_ = cnn.canceller();
      }
      check();
      auto addRow = [&](std::span<const QStringView> cells) {
        check();
        // Packed here, outside the lock: the grid keeps this very allocation.
        RowCells row = RowCells::pack(cells);
        {
          std::lock_guard g(lock_);
          waiting_.rows.push_back(std::move(row));
          ++waiting_.rowsRead;
        }
        notify(!std::exchange(rowsWoken_, true));  // the first rows at once
      };
      if (request.kind == MaterialRunRequest::Query) {
        // A lookup that fails is reported by the window and the rows go on, without the
        // name; a lost connection ends the run.
        auto lookup = [&](const QString& no, QString& name) {
          check();
          try {
            return suppNameOn(cnn, no, name);
          } catch (const RunError& e) {
            if (e.number() == errConnectionLost || cancelled_) throw;
            {
              std::lock_guard g(lock_);
              waiting_.lookupErrors.push_back(e);
            }
            notify(true);
            return false;
          }
        };
        readMaterialRows(request.select, request.where, cnn, lookup, addRow, [this] { check(); });
      } else {
        doc = std::make_unique<PrintDoc>();
        kept = std::make_unique<KeptLines>();
        MaterialReportHooks hooks;
        hooks.row = addRow;
        hooks.stop = [this] { check(); };
        int shown = -1;
        hooks.progress = [&](int done, int total) {
          check();
          const int percent = int((qint64(done) * 100 + total - 1) / total);
          // The total is the rows counted until every row is read: the bar never goes back.
          if (percent <= shown) return;
          shown = percent;
          {
            std::lock_guard g(lock_);
            waiting_.percentLaidOut = percent;
            waiting_.pagesBuilt = doc->pageCount();
          }
          notify();
        };
        const MaterialReportResult result = buildMaterialReport(
            request.criteria, request.select, request.where, cnn, *doc, *kept, hooks);
        if (result.status == MaterialReportResult::Failed) error = result.error;
        reportRows = result.rows;
        // The window's thread takes the document over; it belongs to no thread until then.
        doc->moveToThread(nullptr);
      }
    } catch (const RunError& e) {
      error = e;
    } catch (const std::exception& e) {
      error = RunError(errInvalidCall, QString::fromUtf8(e.what()));
    }
    // A list that did not end well is not handed over.
    if (error || cancelled_) {
      doc.reset();
      kept.reset();
    }
    std::lock_guard g(lock_);
    stopServer_ = nullptr;  // the connection closes now
  }
  {
    std::lock_guard g(lock_);
    error_ = error;
    doc_ = std::move(doc);
    kept_ = std::move(kept);
    reportRows_ = reportRows;
    waiting_.ended = true;
  }
  notify(true);
}

}  // namespace mat
