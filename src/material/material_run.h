#pragma once
// The material query and the material list run on a thread of their own, with a
// connection of their own, so the window that asked stays painted and answering.
//
// The caller reads everything the run needs on its own thread first (the connection's
// open arguments, the SELECT made from the criteria with the dialect settings) and hands
// it over as values; the worker reads no program-wide setting and touches no widget.
// Rows, the supplier lookups that failed and the progress wait in the run until the
// caller takes them; wake() tells it that something new waits (from the worker thread:
// it must only post). When the run ends, the built list (a report run) or the error
// that ended it waits there as well.
//
// cancel() asks the server to stop and leaves the worker at once: nothing more is handed
// over, and the worker closes its connection and ends its thread when its statement
// returns, however long the server takes.
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/run_error.h"
#include "db/client.h"
#include "material/material_query.h"
#include "report/row_cells.h"

namespace mat {

class KeptLines;
class PrintDoc;

struct MaterialRunRequest {
  enum Kind { Query, Report };
  Kind kind = Query;
  Connection::OpenArgs database;  // the main connection's, for the worker's own
  QString where;                  // materialWhere(criteria)
  QString select;                 // materialSelect(where)
  MaterialCriteria criteria;      // the list's criteria lines (Report)
};

// Result rows packed as the grid keeps them: the grid takes them over as they are, so a
// row is held once between the worker and the grid (and freed by whoever holds it last).
using MaterialRowBlock = std::vector<RowCells>;

class MaterialRun {
 public:
  // The longest rows wait before the caller is woken for them (it should look for them
  // that often as well).
  static constexpr int kWakeEveryMs = 15;

  // Starts the run on a new thread.
  static std::shared_ptr<MaterialRun> start(MaterialRunRequest request, std::function<void()> wake);
  ~MaterialRun();

  // What waits, taken whole by the caller (each call takes what came since the last).
  struct Taken {
    MaterialRowBlock rows;
    std::vector<RunError> lookupErrors;  // Query: supplier lookups that failed
    int rowsRead = 0;                    // all rows read so far
    int pagesBuilt = 0;                  // Report: pages laid out so far
    int percentLaidOut = 0;              // Report: rows laid out, in percent
    bool ended = false;                  // nothing more will come
  };
  Taken take();

  // Once take() said ended: the error that ended the run, if any.
  const std::optional<RunError>& error() const { return error_; }
  // Report: the list as laid out (PrintDoc::takeDocument makes it the caller's, to end
  // and stamp there) and its kept lines; rows in the list.
  std::unique_ptr<PrintDoc> takeDocument();
  std::unique_ptr<KeptLines> takeKeptLines();
  int reportRows() const { return reportRows_; }

  // Stops the run; see above. Returns at once.
  void cancel();

 private:
  MaterialRun() = default;
  void work(const MaterialRunRequest& request);
  // Called by the worker with the lock not held: wakes the caller at most every
  // kWakeEveryMs (the caller also looks on its own that often), at once when urgent.
  void notify(bool urgent = false);
  void check() const;  // throws when cancelled

  std::mutex lock_;
  std::function<void()> wake_;
  std::function<void()> stopServer_;
  Taken waiting_;
  std::optional<RunError> error_;
  std::unique_ptr<PrintDoc> doc_;
  std::unique_ptr<KeptLines> kept_;
  int reportRows_ = 0;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> wakePosted_{false};
  // When the window was last woken, in steady-clock ticks: the report's reading and
  // layout threads both wake it.
  std::atomic<std::chrono::steady_clock::rep> lastWake_{0};
  bool rowsWoken_ = false;  // the worker's own: first rows told
};

}  // namespace mat
