// Many workstations on one database: N processes, each running the material query and
// building the report's lines in a loop on 20,000 demo materials (one in eight also
// taking a document number per report), for SECONDS, first through the pooler, then
// connecting directly to the primary. Prints per road: the reports that ended inside the
// window (one window for all stations, from before the first starts; a report still
// running at its end is counted apart, not as done), reports per second, p50 and p99
// latency of one report, errors (with the first error's text), and the most server
// connections the database had in use; then the pooler's throughput against the direct
// one. Direct connections beyond the server's limit fail: what the program says then is
// printed.
//
//   workstations_bench N SECONDS
//
// Needs MAT318_PG_PRIMARY and MAT318_PG_BOUNCER, from a cluster whose pooler keeps 10
// server connections:
//   eval "$(MAT318_BOUNCER_POOL=10 bash scripts/pg-test-cluster start /tmp/wsb)"
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "../tools/demo_suite/demo_data.h"
#include "../tools/demo_suite/demo_db.h"
#include "app/error_report.h"
#include "app/globals.h"
#include "business/lookups.h"
#include "db/client.h"
#include "db/schema.h"
#include "material/material_query.h"
#include "platform/test_ui.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/system_tables.h"

using namespace mat;

namespace {

const QString kSchema = QStringLiteral("mat318bench");
constexpr int kMaterials = 20000;

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "workstations_bench: %s\n", qPrintable(what));
  std::exit(1);
}

QString env(const char* name) {
  const QString v = qEnvironmentVariable(name);
  if (v.isEmpty())
    fail(QStringLiteral("%1 is not set (see the head of this file)").arg(QLatin1String(name)));
  return v;
}

// The demo data, once per server (kept between runs).
void prepare(const QString& primary) {
  Connection cnn;
  cnn.Open(primary);
  auto rs = cnn.Execute(
      QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = '%1'").arg(kSchema));
  if (rs->value(0).toInt() > 0) return;
  cnn.Execute(QStringLiteral("CREATE SCHEMA ") + kSchema);
  Connection data;
  data.Open(primary + QStringLiteral(";Search Path=") + kSchema);
  applySchema(data, QStringLiteral("main"));
  const int suppliers = kMaterials / 50;
  demo::insertSuppliers(data, demo::suppliers(suppliers));
  demo::insertMaterials(data, demo::materials(kMaterials, suppliers, QDate::currentDate()));
}

// One workstation: reports until the window ends (deadline: ms since the epoch, the same
// for every station); prints "L <ms>" per report that ended inside the window, "O <ms>"
// per report that ended after it, and "E <text>" per failed one.
int station(const QString& conn, qint64 deadline, bool numbers) {
  RecordingUi quiet;
  setUi(&quiet);
  gvDBType = QStringLiteral("PG_SQL");
  gvNowFunc = QStringLiteral("now()");
  gvDateQuote = QStringLiteral("'");
  gvCnt = std::make_shared<Connection>();
  gvCnt->setConnectionTimeout(30);
  gvCnt->setCommandTimeout(60);
  auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
  try {
    gvCnt->Open(conn + QStringLiteral(";Search Path=") + kSchema);
  } catch (const RunError& e) {
    std::printf("E %s\n", qPrintable(e.description().simplified()));
    return 0;
  }
  while (now() < deadline) {
    QElapsedTimer one;
    one.start();
    const int boxes = quiet.boxes.size();
    try {
      // The rows as the program reads them (suppliers' names read beforehand), each made
      // into a line of the list.
      const QString where = materialWhere({});
      QStringList lines;
      readMaterialRows(
          materialSelect(where), where, *gvCnt,
          [](const QString& no, QString& name) { return GetSuppName(no, name); },
          [&](std::span<const QStringView> cells) {
            QString line;
            for (QStringView cell : cells) {
              line += cell;
              line += u'|';
            }
            lines << line;
          });
      if (numbers) {
        long next = 0;
        QString text;
        getXXNo(QStringLiteral("WSB"), QStringLiteral("A"), next, text);
      }
    } catch (const RunError& e) {
      std::printf("E %s\n", qPrintable(e.description().simplified()));
      continue;
    }
    if (quiet.boxes.size() != boxes) {
      std::printf("E %s\n", qPrintable(quiet.boxes.last().text.simplified()));
      continue;
    }
    std::printf("%c %.3f\n", now() <= deadline ? 'L' : 'O', one.nsecsElapsed() / 1e6);
  }
  std::fflush(stdout);
  return 0;
}

struct Figures {
  double perSecond = 0, p50 = 0, p99 = 0;
  int reports = 0;  // ended inside the window
  int late = 0;     // started inside the window, ended after it
  int errors = 0, serverConnections = 0;
  QString firstError;
};

Figures runRoad(const QString& conn, const QString& admin, int n, int seconds) {
  Connection watch;
  watch.Open(admin);
  std::vector<std::unique_ptr<QProcess>> stations;
  // One window for all: it starts now, before any station has started, so starting the
  // stations is part of what the window holds.
  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + seconds * 1000LL;
  for (int i = 0; i < n; ++i) {
    auto p = std::make_unique<QProcess>();
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--station"), conn, QString::number(deadline),
              QString::number(i % 8 == 0 ? 1 : 0)});
    stations.push_back(std::move(p));
  }
  Figures f;
  QElapsedTimer t;
  t.start();
  // The database's own count of its sessions on the bench database, while they run.
  while (t.elapsed() < (seconds + 2) * 1000LL) {
    auto rs =
        watch.Execute(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                     "current_database() AND pid <> pg_backend_pid()"));
    f.serverConnections = std::max(f.serverConnections, rs->value(0).toInt());
    QThread::msleep(100);
  }
  std::vector<double> latencies;
  for (auto& p : stations) {
    p->waitForFinished(600000);
    for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
      if (line.startsWith("L ")) latencies.push_back(line.mid(2).toDouble());
      if (line.startsWith("O ")) ++f.late;
      if (line.startsWith("E ")) {
        if (f.errors++ == 0) f.firstError = QString::fromUtf8(line.mid(2));
      }
    }
  }
  std::sort(latencies.begin(), latencies.end());
  f.reports = int(latencies.size());
  f.perSecond = latencies.size() / double(seconds);
  if (!latencies.empty()) {
    f.p50 = latencies[latencies.size() / 2];
    f.p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  }
  return f;
}

void print(const char* road, int n, const Figures& f) {
  std::printf(
      "%-8s N=%-4d %6d reports in the window (%d ended after it)  %8.1f reports/s  p50 %8.1f ms  "
      "p99 %8.1f ms  errors %5d  server connections %3d\n",
      road, n, f.reports, f.late, f.perSecond, f.p50, f.p99, f.errors, f.serverConnections);
  if (f.errors) std::printf("         first error: %s\n", qPrintable(f.firstError));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == u"--station")
    return station(args[2], args[3].toLongLong(), args[4] == u"1");
  if (args.size() != 3) fail(QStringLiteral("usage: workstations_bench N SECONDS"));
  const int n = args[1].toInt(), seconds = args[2].toInt();
  if (n < 1 || seconds < 1) fail(QStringLiteral("usage: workstations_bench N SECONDS"));
  const QString primary = env("MAT318_PG_PRIMARY"), bouncer = env("MAT318_PG_BOUNCER");
  try {
    prepare(primary);
  } catch (const RunError& e) {
    fail(e.description());
  }
  std::printf("%d workstations for %d s, %d materials, one in eight also numbering\n", n, seconds,
              kMaterials);
  const Figures pooled = runRoad(bouncer, primary, n, seconds);
  print("pooler", n, pooled);
  const Figures direct = runRoad(primary, primary, n, seconds);
  print("direct", n, direct);
  if (direct.perSecond > 0)
    std::printf("pooler / direct throughput: %.2f\n", pooled.perSecond / direct.perSecond);
  return 0;
}
