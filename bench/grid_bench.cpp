// Fills the query form's result grid from 100,000 materials (one supplier per 50
// materials) and, in the same run, times the equivalent SELECT with a supplier join
// exported by the database's own command-line client (sqlite3 -csv, psql -A). Prints
// both times, their ratio (grid / client), the peak memory of this process, the memory
// the filled grid holds, the resident size before and the peak during each fill, and
// checks that every grid row carries its material and its supplier's name. The data is
// made by a child process (this program with --make), so the measured process holds
// neither the demo lists nor the expected names. SQLite always; PostgreSQL when
// MAT318_PG_CONN is set.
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

// Fills the grid through the query button; the grid must hold one row per material.
double timeGrid(fmMAT318& form, int materials) {
  const double ms = bestMs([&] { form.cmdQRY_Click(); });
  if (form.fgList->rows() != materials + 1)
    fail(QStringLiteral("grid holds %1 rows").arg(form.fgList->rows() - 1));
  return ms;
}

// Checks every grid row's material and supplier name against the expected file
// ("material no<TAB>supplier name" lines in the query's order), read a line at a time, so
// no map of the expected names is held.
void checkSuppliers(const FlexGrid& g, const QString& expectedFile) {
  QFile f(expectedFile);
  if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + expectedFile);
  for (int r = g.fixedRows(); r < g.rows(); ++r) {
    const QString line = QString::fromUtf8(f.readLine()).chopped(1);
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0 || QStringView(line).first(tab) != g.textMatrix(r, 0))
      fail(QStringLiteral("row %1: material %2").arg(r).arg(g.textMatrix(r, 0)));
    if (QStringView(line).sliced(tab + 1) != g.textMatrix(r, 6))
      fail(QStringLiteral("row %1: supplier name %2").arg(r).arg(g.textMatrix(r, 6)));
  }
  if (!f.atEnd()) fail(QStringLiteral("materials missing from the grid"));
}

// The resident size now as its anonymous and file-backed parts, for the report.
QString residentParts() {
  return QStringLiteral("%1 MB anonymous, %2 MB files")
      .arg(bench::statusMb("RssAnon"), 0, 'f', 1)
      .arg(bench::statusMb("RssFile"), 0, 'f', 1);
}

// The child's part (--make): both databases filled from one generation of the demo lists,
// and the expected supplier name of every material written to a file. In a process of its
// own, so the measuring one never holds the lists or their heap.
void makeData(const QString& file, const QString& expectedFile, int materials) {
  const int suppliers = std::max(1, materials / 50);
  const auto supp = demo::suppliers(suppliers);
  const auto mats = demo::materials(materials, suppliers, QDate::currentDate());
  {
    QHash<QString, QString> names;
    for (const auto& s : supp) names.insert(s.no, s.name);
    // In the query's order: no supplier (Null) first, then by supplier and material
    // number, letter case aside.
    std::vector<const demo::Material*> order;
    for (const auto& m : mats) order.push_back(&m);
    auto caseBlind = [](const QString& a, const QString& b) {
      return QString::compare(a, b, Qt::CaseInsensitive);
    };
    std::sort(order.begin(), order.end(), [&](const demo::Material* a, const demo::Material* b) {
      if (const int c = caseBlind(a->suppNo, b->suppNo)) return c < 0;
      return caseBlind(a->no, b->no) < 0;
    });
    QFile out(expectedFile);
    if (!out.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write ") + expectedFile);
    for (const demo::Material* m : order)
      out.write((m->no + u'\t' + names.value(m->suppNo) + u'\n').toUtf8());
  }
  try {
    createDatabaseFile(file);
    Connection cnn;
    cnn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    applySchema(cnn, QStringLiteral("main"));
    demo::insertSuppliers(cnn, supp);
    demo::insertMaterials(cnn, mats);
  } catch (const RunError& e) {
    fail(e.description());
  }
  const QString pg = qEnvironmentVariable("MAT318_PG_CONN");
  if (pg.isEmpty()) return;
  try {
    Connection admin;
    admin.Open(pg);
    admin.Execute(QStringLiteral("DROP SCHEMA IF EXISTS gridbench CASCADE"));
    admin.Execute(QStringLiteral("CREATE SCHEMA gridbench"));
    Connection cnn;
    cnn.setCommandTimeout(0);
    cnn.Open(pg + QStringLiteral(";Search Path=gridbench"));
    applySchema(cnn, QStringLiteral("main"));
    demo::insertSuppliers(cnn, supp);
    demo::insertMaterials(cnn, mats);
    cnn.Execute(QStringLiteral("ANALYZE"));
  } catch (const RunError& e) {
    fail(maskPasswords(e.description()));
  }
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
  if (args.size() == 5 && args[1] == QLatin1String("--make")) {
    makeData(args[2], args[3], args[4].toInt());
    return 0;
  }
  const int materials = args.size() > 1 ? args[1].toInt() : 100000;
  const int suppliers = std::max(1, materials / 50);

  gvCalendar = QStringLiteral("YYYY/MM/DD");
  gvDateSep = QStringLiteral("/");

  fmMAT318 form;
  form.load();
  form.txtDateB->clear();
  form.txtDateE->clear();

  // The demo data and the expected names are made by this program run with --make in a
  // process of its own: this one measures the fills, not the making of 100,000 rows.
  QTemporaryDir tmp;
  const QString file = tmp.filePath(QStringLiteral("bench.mdb"));
  const QString expected = tmp.filePath(QStringLiteral("expected.txt"));
  const QString pg = qEnvironmentVariable("MAT318_PG_CONN");
  {
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedChannels);
    make.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--make"), file, expected, QString::number(materials)});
    if (!make.waitForFinished(-1) || make.exitStatus() != QProcess::NormalExit ||
        make.exitCode() != 0)
      fail(QStringLiteral("making the demo data failed"));
  }
  std::shared_ptr<Connection> sqliteCnn, pgCnn;
  try {
    sqliteCnn = std::make_shared<Connection>();
    sqliteCnn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    if (!pg.isEmpty()) {
      pgCnn = std::make_shared<Connection>();
      pgCnn->setCommandTimeout(0);
      pgCnn->Open(pg + QStringLiteral(";Search Path=gridbench"));
    }
  } catch (const RunError& e) {
    fail(maskPasswords(e.description()));
  }

  // SQLite.
  // The dialect as the start sets it: the query's order (which the check follows) is the
  // dialect's.
  gvCnt = sqliteCnn;
  gvDBType = QStringLiteral("ACCESS");
  gvDateQuote = QStringLiteral("#");
  const double beforeFillMb = heapInUseMb();
  const double fillStartSqlite = bench::resetPeakMb();
  const QString partsSqlite = residentParts();
  const double gridSqlite = timeGrid(form, materials);
  const double fillPeakSqlite = bench::statusMb("VmHWM");
  const double afterFillMb = heapInUseMb();
  checkSuppliers(*form.fgList, expected);
  const double cliSqlite = bestMs([&] {
    if (!runClient(QStringLiteral("sqlite3"),
                   {QStringLiteral("-csv"), file, QString::fromLatin1(kJoin)}))
      fail(QStringLiteral("sqlite3 failed"));
  });
  std::printf("%d materials, %d suppliers\n", materials, suppliers);
  report("SQLite", gridSqlite, cliSqlite, "sqlite3 -csv");

  // PostgreSQL.
  double fillStartPg = 0, fillPeakPg = 0;
  QString partsPg;
  if (pg.isEmpty()) {
    std::printf("PostgreSQL skipped: MAT318_PG_CONN is not set\n");
  } else {
    gvCnt = pgCnn;
    gvDBType = QStringLiteral("PG_SQL");
    gvDateQuote = QStringLiteral("'");
    fillStartPg = bench::resetPeakMb();
    partsPg = residentParts();
    const double gridPg = timeGrid(form, materials);
    fillPeakPg = bench::statusMb("VmHWM");
    checkSuppliers(*form.fgList, expected);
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
  if (pgCnn)
    ignoreErrors({[&] { pgCnn->Execute(QStringLiteral("DROP SCHEMA gridbench CASCADE")); }});
  std::printf("grid contents checked: %d rows, material and supplier name per row\n", materials);
  // Each fill's peak is read before the next resets it: the process's peak is the largest.
  std::printf("peak memory: %.1f MB\n", std::max({bench::peakMb(), fillPeakSqlite, fillPeakPg}));
  std::printf(
      "resident memory at the start of the fills and their peak: SQLite %.1f -> %.1f MB, "
      "PostgreSQL %.1f -> %.1f MB\n",
      fillStartSqlite, fillPeakSqlite, fillStartPg, fillPeakPg);
  std::printf("resident at the start of the fills: SQLite %s; PostgreSQL %s\n",
              qPrintable(partsSqlite), pg.isEmpty() ? "-" : qPrintable(partsPg));
  std::printf(
      "memory held by the filled grid: %.1f MB (heap in use %.1f MB before the SQLite fill, %.1f "
      "MB after)\n",
      afterFillMb - beforeFillMb, beforeFillMb, afterFillMb);
  return 0;
}
