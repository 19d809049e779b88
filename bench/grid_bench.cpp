// Fills the query form's result grid from 100,000 materials (one supplier per 50
// materials) and, in the same run, times the equivalent SELECT with a supplier join
// exported by the database's own command-line client (sqlite3 -csv, psql -A). Prints
// both times, their ratio (grid / client), the peak memory of this process, the memory
// the filled grid holds, the peak during each fill, and checks that every grid row carries its
// supplier's name. SQLite always; PostgreSQL when MAT318_PG_CONN is set.
//
//   grid_bench [materials]            default 100000
//   grid_bench --startup <demo folder>   time of the start sequence to the shown form on a
//                                        demo suite tree made by mat318-demo
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "../tools/demo_suite/demo_data.h"
#include "../tools/demo_suite/demo_db.h"
#include "app/globals.h"
#include "bench_support.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "db/schema.h"
#include "forms/flex_grid.h"
#include "material_form/fm_mat318.h"
#include "material_form/start.h"
#include "platform/program_info.h"
#include "platform/settings_store.h"
#include "platform/test_ui.h"
#include "report/suite_fonts.h"
#include "suite/db_globals.h"

using namespace mat;

namespace {

constexpr int kRepeats = 3;  // best of

const char* kJoin =
    "SELECT s.STKNo, s.StkName, s.STKDscp, s.Unit, s.BuyPrice, s.BuyDate, p.SuppName, s.ReMark "
    "FROM STK s LEFT JOIN Supp p ON p.SuppNo = s.BuySuppNo ORDER BY s.BuySuppNo, s.STKNo";

double bestMs(const std::function<void()>& f) { return bench::bestMs(kRepeats, f); }

// The bytes the heap has handed out and not got back, in MB.
double heapInUseMb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void fail(const QString& what) {
  std::fprintf(stderr, "grid_bench: %s\n", qPrintable(what));
  std::exit(1);
}

// Runs a command-line client with its output thrown away; false when it failed.
bool runClient(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = {}) {
  QProcess p;
  if (!env.isEmpty()) p.setProcessEnvironment(env);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Fills the grid through the query button and checks every row's supplier name.
double timeGrid(fmMAT318& form, const QHash<QString, QString>& supplierOfMaterial, int materials) {
  const double ms = bestMs([&] { form.cmdQRY_Click(); });
  FlexGrid* g = form.fgList;
  if (g->rows() != materials + 1) fail(QStringLiteral("grid holds %1 rows").arg(g->rows() - 1));
  for (int r = 1; r < g->rows(); ++r)
    if (g->textMatrix(r, 6) != supplierOfMaterial.value(g->textMatrix(r, 0)))
      fail(QStringLiteral("row %1: supplier name %2").arg(r).arg(g->textMatrix(r, 6)));
  return ms;
}

void report(const char* backend, double gridMs, double clientMs, const char* client) {
  std::printf("%-10s grid fill %8.1f ms   %-11s %8.1f ms   ratio %.2f\n", backend, gridMs, client,
              clientMs, gridMs / clientMs);
}

int startup(const QString& demoFolder) {
  // The login is used up by each start: hand it over again as the menu does.
  QProcess demo;
  demo.start(QDir(QCoreApplication::applicationDirPath())
                 .absoluteFilePath(QStringLiteral("../tools/demo_suite/mat318-demo")),
             {QStringLiteral("--handover-only"), QStringLiteral("--no-start"), demoFolder});
  if (!demo.waitForFinished(-1) || demo.exitCode() != 0) fail(QStringLiteral("mat318-demo failed"));
  setProgramPathForTest(QDir(demoFolder).absoluteFilePath(QStringLiteral("EXE/MAT318")));
  QElapsedTimer t;
  t.start();
  Main(realStartSteps());
  if (!gvMainForm || !gvMainForm->isVisible()) fail(QStringLiteral("the form was not shown"));
  std::printf(
      "start sequence to the shown form: %.1f ms (settings, catalogue, connection, rights, form)\n",
      t.nsecsElapsed() / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QElapsedTimer appTimer;
  appTimer.start();
  QApplication app(argc, argv);
  const double appMs = appTimer.nsecsElapsed() / 1e6;
  substituteSuiteFonts();
  RecordingUi ui;
  setUi(&ui);
  const QStringList args = app.arguments();
  if (args.size() > 2 && args[1] == QLatin1String("--startup")) {
    std::printf("application object: %.1f ms\n", appMs);
    return startup(args[2]);
  }
  const int materials = args.size() > 1 ? args[1].toInt() : 100000;
  const int suppliers = std::max(1, materials / 50);

  gvCalendar = QStringLiteral("YYYY/MM/DD");
  gvDateSep = QStringLiteral("/");

  fmMAT318 form;
  form.load();
  form.txtDateB->clear();
  form.txtDateE->clear();

  // Both databases are filled from one generation of the demo lists, which live only
  // while they are inserted: the timed fills run without them in memory. Only the
  // supplier name per material stays, for the contents check.
  QTemporaryDir tmp;
  const QString file = tmp.filePath(QStringLiteral("bench.mdb"));
  const QString pg = qEnvironmentVariable("MAT318_PG_CONN");
  std::shared_ptr<Connection> sqliteCnn, pgCnn;
  QHash<QString, QString> supplierOf;
  {
    const auto supp = demo::suppliers(suppliers);
    const auto mats = demo::materials(materials, suppliers, QDate::currentDate());
    // Copies, not shares of the lists' strings: the lists' memory is then free as a whole
    // once they go, and serves the fills.
    QHash<QString, QString> names;
    for (const auto& s : supp) names.insert(s.no, QString(s.name.constData(), s.name.size()));
    supplierOf.reserve(mats.size());
    for (const auto& m : mats)
      supplierOf.insert(QString(m.no.constData(), m.no.size()), names.value(m.suppNo));
    try {
      createDatabaseFile(file);
      sqliteCnn = std::make_shared<Connection>();
      sqliteCnn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
      applySchema(*sqliteCnn, QStringLiteral("main"));
      demo::insertSuppliers(*sqliteCnn, supp);
      demo::insertMaterials(*sqliteCnn, mats);
    } catch (const RunError& e) {
      fail(e.description());
    }
    if (!pg.isEmpty()) {
      try {
        auto admin = std::make_shared<Connection>();
        admin->Open(pg);
        admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS gridbench CASCADE"));
        admin->Execute(QStringLiteral("CREATE SCHEMA gridbench"));
        pgCnn = std::make_shared<Connection>();
        pgCnn->setCommandTimeout(0);
        pgCnn->Open(pg + QStringLiteral(";Search Path=gridbench"));
        applySchema(*pgCnn, QStringLiteral("main"));
        demo::insertSuppliers(*pgCnn, supp);
        demo::insertMaterials(*pgCnn, mats);
        pgCnn->Execute(QStringLiteral("ANALYZE"));
      } catch (const RunError& e) {
        fail(maskPasswords(e.description()));
      }
    }
  }

  // SQLite.
  gvCnt = sqliteCnn;
  gvDateQuote = QStringLiteral("#");
  const double beforeFillMb = heapInUseMb();
  const double fillStartSqlite = bench::resetPeakMb();
  const double gridSqlite = timeGrid(form, supplierOf, materials);
  const double fillPeakSqlite = bench::statusMb("VmHWM");
  const double afterFillMb = heapInUseMb();
  const double cliSqlite = bestMs([&] {
    if (!runClient(QStringLiteral("sqlite3"),
                   {QStringLiteral("-csv"), file, QString::fromLatin1(kJoin)}))
      fail(QStringLiteral("sqlite3 failed"));
  });
  std::printf("%d materials, %d suppliers\n", materials, suppliers);
  report("SQLite", gridSqlite, cliSqlite, "sqlite3 -csv");

  // PostgreSQL.
  double fillStartPg = 0, fillPeakPg = 0;
  if (pg.isEmpty()) {
    std::printf("PostgreSQL skipped: MAT318_PG_CONN is not set\n");
  } else {
    gvCnt = pgCnn;
    gvDateQuote = QStringLiteral("'");
    fillStartPg = bench::resetPeakMb();
    const double gridPg = timeGrid(form, supplierOf, materials);
    fillPeakPg = bench::statusMb("VmHWM");
    auto v = [&](std::initializer_list<const char*> keys) {
      return connectionStringValue(pg, keys).value_or(QString());
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), v({"Password", "PWD"}));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=gridbench"));
    const QStringList psqlArgs = {QStringLiteral("-A"),
                                  QStringLiteral("-F,"),
                                  QStringLiteral("-q"),
                                  QStringLiteral("-h"),
                                  v({"Host", "Server"}),
                                  QStringLiteral("-p"),
                                  v({"Port"}),
                                  QStringLiteral("-U"),
                                  v({"User ID", "UID"}),
                                  QStringLiteral("-d"),
                                  v({"Database", "Initial Catalog"}),
                                  QStringLiteral("-c"),
                                  QString::fromLatin1(kJoin)};
    const double cliPg = bestMs([&] {
      if (!runClient(QStringLiteral("psql"), psqlArgs, env)) fail(QStringLiteral("psql failed"));
    });
    report("PostgreSQL", gridPg, cliPg, "psql -A");
  }
  gvCnt.reset();
  std::printf("grid contents checked: %d rows, supplier name per row\n", materials);
  std::printf("peak memory: %.1f MB\n", bench::peakMb());
  std::printf(
      "resident memory at the start of the fills and their peak: SQLite %.1f -> %.1f MB, "
      "PostgreSQL %.1f -> %.1f MB\n",
      fillStartSqlite, fillPeakSqlite, fillStartPg, fillPeakPg);
  std::printf(
      "memory held by the filled grid: %.1f MB (heap in use %.1f MB before the SQLite fill, %.1f "
      "MB after)\n",
      afterFillMb - beforeFillMb, beforeFillMb, afterFillMb);
  return 0;
}
