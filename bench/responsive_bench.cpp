// The query form while the query (查詢) and the list (列印) run on their worker thread,
// against the same work done on the window's thread alone (the way it ran before) in the
// same run, on the demo data (one supplier per 50 materials), SQLite and PostgreSQL.
//
// For each of query and list: the longest gap between two ticks of a 10 ms timer of the
// window's thread while the handler runs (goal < 50 ms), the time from the click to the
// first rows in the grid (query; goal < 150 ms), and the total time of the handler
// against the single-thread run (goal <= 1.05x). Then 取消 in the middle of a query: the
// time from the click on 取消 to the handler's return and to the next timer tick (goal
// < 100 ms); on PostgreSQL also with the worker's server process stopped (SIGSTOP).
//
//   responsive_bench [materials]     default 100000; PostgreSQL when MAT318_PG_CONN is set
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "../tools/demo_suite/demo_data.h"
#include "../tools/demo_suite/demo_db.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "bench_support.h"
#include "business/lookups.h"
#include "db/client.h"
#include "db/schema.h"
#include "forms/flex_grid.h"
#include "forms/redraw_off.h"
#include "material/material_query.h"
#include "material/material_report.h"
#include "material_form/fm_mat318.h"
#include "platform/test_ui.h"
#include "preview/frm_print.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"
#include "report/suite_fonts.h"
#include "suite/connect.h"
#include "suite/db_globals.h"

using namespace mat;

namespace {

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "responsive_bench: %s\n", qPrintable(what));
  std::exit(1);
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// A 10 ms timer of the window's thread: the longest gap between two of its ticks while
// it watches, and the first tick at which a condition held.
class TickWatch {
 public:
  explicit TickWatch(std::function<bool()> seen = {}) : seen_(std::move(seen)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double now = ms(clock_);
      maxGap = std::max(maxGap, now - last_);
      last_ = now;
      if (seen_ && seenAt < 0 && seen_()) seenAt = now;
      if (onTick) onTick(now);
    });
  }
  void start() {
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  // The gap up to now counts as well (a handler that held the thread to its end).
  void stop() {
    maxGap = std::max(maxGap, ms(clock_) - last_);
    timer_.stop();
  }
  double elapsed() const { return ms(clock_); }
  double maxGap = 0;
  double seenAt = -1;
  std::function<void(double)> onTick;

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0;
  std::function<bool()> seen_;
};

MaterialCriteria criteriaOf(const fmMAT318& f) {
  return {f.txtSTKNo1->text(), f.txtSTKNo2->text(), f.txtLType->text(),
          f.txtSuppNo->text(), f.txtDateB->text(),  f.txtDateE->text()};
}

// The query as it ran on the window's thread: the rows read on gvCnt straight into the
// grid, the supplier looked up once per supplier.
void singleThreadQuery(fmMAT318& f) {
  f.fgList->setRows(f.fgList->fixedRows());
  RedrawOff redraw(*f.fgList);
  auto lookup = [](const QString& no, QString& name) { return GetSuppName(no, name); };
  const QString where = materialWhere(criteriaOf(f));
  readMaterialRows(materialSelect(where), where, *gvCnt, lookup,
                   [&](std::span<const QStringView> cells) { f.fgList->appendRow(cells); });
  redraw.restore();
  f.fgList->autoSize(0, f.fgList->cols() - 1);
}

// The list as it was built on the window's thread: into the report window's document,
// stamped at its end, the rows into the query grid.
void singleThreadList(fmMAT318& f) {
  f.fgList->setRows(f.fgList->fixedRows());
  frmPrint& w = frmPrint::Default();
  w.fvHeader = QString::fromUtf16(kMaterialReportTitle);
  w.ResetPage(kMaterialKeptFields);
  RedrawOff redraw(*f.fgList);
  // The rows come on the thread that reads them: kept, and put in the grid here.
  std::vector<QStringList> read;
  MaterialReportHooks hooks;
  hooks.row = [&](std::span<const QStringView> cells) {
    QStringList row;
    for (QStringView c : cells) row << c.toString();
    read.push_back(std::move(row));
  };
  const MaterialReportResult r =
      buildMaterialReport(criteriaOf(f), *gvCnt, *w.vsp, *w.fgList, hooks);
  if (r.status == MaterialReportResult::Failed) fail(r.error->description());
  for (const QStringList& row : read) {
    std::vector<QStringView> cells(row.begin(), row.end());
    f.fgList->appendRow(cells);
  }
  redraw.restore();
  f.fgList->autoSize(0, f.fgList->cols() - 1);
  w.showReport();
}

struct Figures {
  double totalMs = 0;
  double maxGapMs = 0;
  double firstRowsMs = -1;
};

Figures measure(fmMAT318& f, const std::function<void()>& click) {
  TickWatch watch([&] { return f.fgList->rows() > f.fgList->fixedRows(); });
  watch.start();
  QElapsedTimer t;
  t.start();
  click();
  const double total = ms(t);
  watch.stop();
  return {total, watch.maxGap, watch.seenAt};
}

void checkRows(fmMAT318& f, int materials, RecordingUi& ui) {
  if (!ui.boxes.isEmpty()) fail(ui.boxes.first().text);
  if (f.fgList->rows() - f.fgList->fixedRows() != materials)
    fail(QStringLiteral("%1 rows in the grid for %2 materials")
             .arg(f.fgList->rows() - 1)
             .arg(materials));
}

// The backend process of the worker's session (PostgreSQL): the newest client session
// that is neither ours nor the main connection's (mainPid). The server is this run's own.
std::optional<qint64> workerBackend(Connection& admin, qint64 mainPid) {
  auto rs = admin.Execute(
      QStringLiteral("SELECT pid FROM pg_stat_activity WHERE backend_type = 'client backend' "
                     "AND pid NOT IN (pg_backend_pid(), %1) ORDER BY backend_start DESC LIMIT 1")
          .arg(mainPid));
  if (rs->Eof() || rs->value(0).toLongLong() <= 0) return std::nullopt;
  return rs->value(0).toLongLong();
}

struct CancelFigures {
  double toReturnMs = -1;
  double toTickMs = -1;
  bool stopped = false;  // the server process was stopped before 取消
};

// A query of all materials cancelled after `after` ms; with admin the worker's server
// process is stopped first, as soon as it is found (and let go again afterwards).
CancelFigures cancelMidQuery(fmMAT318& f, int after, Connection* admin) {
  qint64 mainPid = 0;
  if (admin)
    mainPid = gvCnt->Execute(QStringLiteral("SELECT pg_backend_pid()"))->value(0).toLongLong();
  CancelFigures c;
  TickWatch watch;
  QElapsedTimer sinceCancel;
  std::optional<qint64> stoppedPid;
  watch.onTick = [&](double now) {
    if (sinceCancel.isValid()) {
      if (c.toTickMs < 0 && c.toReturnMs >= 0) c.toTickMs = ms(sinceCancel);
      return;
    }
    if (admin && !stoppedPid) {
      stoppedPid = workerBackend(*admin, mainPid);
      if (!stoppedPid) return;  // not yet connected
      ::kill(pid_t(*stoppedPid), SIGSTOP);
      c.stopped = true;
    }
    if (now < after) return;
    sinceCancel.start();
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
  };
  watch.start();
  f.cmdQRY_Click();
  if (sinceCancel.isValid()) c.toReturnMs = ms(sinceCancel);
  // The next tick after the handler returned: the window is idle again.
  QElapsedTimer wait;
  wait.start();
  while (c.toTickMs < 0 && wait.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  watch.stop();
  if (stoppedPid) ::kill(pid_t(*stoppedPid), SIGCONT);
  return c;
}

void runBackend(const char* name, fmMAT318& f, int materials, RecordingUi& ui, Connection* admin) {
  std::printf("\n%s, %d materials\n", name, materials);
  std::printf("%-6s %-14s %10s %12s %16s\n", "", "", "total ms", "max gap ms", "first rows ms");
  auto line = [](const char* what, const char* how, const Figures& x) {
    std::printf("%-6s %-14s %10.0f %12.0f %16.0f\n", what, how, x.totalMs, x.maxGapMs,
                x.firstRowsMs);
  };
  // Each measured three times, the best total kept (the gap and first rows of that run).
  auto best = [&](const std::function<void()>& click) {
    Figures b;
    b.totalMs = 1e18;
    for (int i = 0; i < 3; ++i) {
      const Figures x = measure(f, click);
      checkRows(f, materials, ui);
      if (x.totalMs < b.totalMs) b = x;
    }
    return b;
  };
  // What a run pays before its first statement: its own connection.
  const Connection::OpenArgs args = gvCnt->openArgs();
  const double openMs = bench::bestMs(3, [&] {
    Connection c;
    c.openLike(args);
  });
  std::printf("the worker's connection opens in %.1f ms\n", openMs);
  const Figures q1 = best([&] { singleThreadQuery(f); });
  const Figures qw = best([&] { f.cmdQRY_Click(); });
  line("query", "window thread", q1);
  line("query", "worker", qw);
  const Figures l1 = best([&] { singleThreadList(f); });
  const Figures lw = best([&] { f.cmdPrint_Click(); });
  frmPrint::Default().hide();
  line("list", "window thread", l1);
  line("list", "worker", lw);
  std::printf("ratio worker / window thread: query %.3f, list %.3f\n", qw.totalMs / q1.totalMs,
              lw.totalMs / l1.totalMs);

  // Half-way through the query as measured above.
  const int half = std::max(20, int(qw.totalMs / 2));
  const CancelFigures c = cancelMidQuery(f, half, nullptr);
  std::printf("取消 %d ms into the query: handler back after %.1f ms, next tick after %.1f ms\n",
              half, c.toReturnMs, c.toTickMs);
  if (admin) {
    const CancelFigures s = cancelMidQuery(f, half, admin);
    if (!s.stopped) {
      std::printf("取消 with the server process stopped: the worker's session was not found\n");
    } else {
      std::printf(
          "取消 with the server process stopped (SIGSTOP): handler back after %.1f ms, next tick "
          "after %.1f ms\n",
          s.toReturnMs, s.toTickMs);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  substituteSuiteFonts();
  RecordingUi ui;
  setUi(&ui);
  const QStringList args = app.arguments();
  const int materials = args.size() > 1 ? args[1].toInt() : 100000;
  if (materials < 4) fail(QStringLiteral("give at least 4 materials"));
  const int suppliers = std::max(1, materials / 50);
  const auto supplierRows = demo::suppliers(suppliers);
  const auto materialRows = demo::materials(materials, suppliers, QDate::currentDate());
  gvCalendar = QStringLiteral("YYYY/MM/DD");
  gvDateSep = QStringLiteral("/");
  gvCustName = QStringLiteral("示範股份有限公司");

  fmMAT318 form;
  form.load();
  form.txtDateB->clear();
  form.txtDateE->clear();
  frmPrint::Default().resize(1280, 1000);

  try {
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("bench.mdb"));
    createDatabaseFile(file);
    {
      Connection cnn;
      cnn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
      applySchema(cnn, QStringLiteral("main"));
      demo::insertSuppliers(cnn, supplierRows);
      demo::insertMaterials(cnn, materialRows);
    }
    gvCnt = std::make_shared<Connection>();
    gvCnt->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    SetDBType();
    runBackend("SQLite", form, materials, ui, nullptr);
    gvCnt.reset();

    const QString pg = qEnvironmentVariable("MAT318_PG_CONN");
    if (pg.isEmpty()) {
      std::printf("\nPostgreSQL skipped: MAT318_PG_CONN is not set\n");
      return 0;
    }
    const QString schema = QStringLiteral("responsive_%1")
                               .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    Connection admin;
    admin.Open(pg);
    admin.Execute(QStringLiteral("CREATE SCHEMA ") + schema);
    struct Drop {
      Connection& a;
      QString s;
      ~Drop() {
        try {
          a.Execute(QStringLiteral("DROP SCHEMA ") + s + QStringLiteral(" CASCADE"));
        } catch (...) {
        }
      }
    } drop{admin, schema};
    const QString conn = pg + QStringLiteral(";Search Path=") + schema;
    {
      Connection cnn;
      cnn.Open(conn);
      applySchema(cnn, QStringLiteral("main"));
      demo::insertSuppliers(cnn, supplierRows);
      demo::insertMaterials(cnn, materialRows);
    }
    gvCnt = std::make_shared<Connection>();
    gvCnt->Open(conn);
    SetDBType();
    runBackend("PostgreSQL", form, materials, ui, &admin);
    gvCnt.reset();
  } catch (const RunError& e) {
    fail(e.description());
  }
  return 0;
}
