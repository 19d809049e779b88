// The material list from the print button to the preview, on the SQLite demo data
// (one supplier per 50 materials, Chinese names and specifications, some long enough to
// wrap). Prints for 1/4, 1/2 and all of the rows the build time (click to document end,
// the query included) per 1,000 rows, so growth shows; for all rows the time to the
// preview's first painted page after the document ended, the time of a page flip, the
// page count, the PDF write time, and the peak memory of the process with the query
// grid and the kept lines held (the data is made by a process of its own beforehand). In
// the same run LibreOffice (when installed, see bench/setup) converts the same lines
// (CSV) to PDF; the ratio is printed.
//
//   report_bench [materials]              default 100000
//   report_bench --postgres [materials]   the full-size report alone, on MAT318_PG_CONN (and
//                                         through MAT318_PG_BOUNCER against it when set)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "../tools/demo_suite/demo_data.h"
#include "../tools/demo_suite/demo_db.h"
#include "app/globals.h"
#include "bench_support.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "db/schema.h"
#include "forms/flex_grid.h"
#include "material_form/fm_mat318.h"
#include "platform/test_ui.h"
#include "preview/frm_print.h"
#include "preview/preview_view.h"
#include "report/page_render.h"
#include "report/print_doc.h"
#include "report/report_csv.h"
#include "report/suite_fonts.h"
#include "suite/db_globals.h"

using namespace mat;

namespace {

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "report_bench: %s\n", qPrintable(what));
  std::exit(1);
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Paints the preview's page now, as the window system would on showing it.
void paintPreview(frmPrint& w) { (void)w.vspView->viewport()->grab(); }

void makeSqliteFile(const QString& file, int materials) {
  const int suppliers = std::max(1, materials / 50);
  createDatabaseFile(file);
  Connection cnn;
  cnn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
  applySchema(cnn, QStringLiteral("main"));
  demo::insertSuppliers(cnn, demo::suppliers(suppliers));
  demo::insertMaterials(cnn, demo::materials(materials, suppliers, QDate::currentDate()));
}

// The demo data is made by a process of its own (this program run with --make), so the
// peak memory of this one is the report's, not the making of a hundred thousand rows.
QString sqliteFile(QTemporaryDir& tmp, int materials) {
  const QString file = tmp.filePath(QStringLiteral("bench%1.mdb").arg(materials));
  QProcess make;
  make.setProcessChannelMode(QProcess::ForwardedChannels);
  make.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--make"), file, QString::number(materials)});
  if (!make.waitForFinished(-1) || make.exitStatus() != QProcess::NormalExit ||
      make.exitCode() != 0)
    fail(QStringLiteral("making %1 failed").arg(file));
  return file;
}

struct BuildRun {
  double buildMs = 0;
  double firstPageMs = 0;
  int pages = 0;
};

BuildRun buildReport(fmMAT318& form, const QString& file) {
  auto cnn = std::make_shared<Connection>();
  cnn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
  gvCnt = cnn;
  frmPrint& w = frmPrint::Default();
  QElapsedTimer clock;
  double endAt = 0;
  // Connected after the window's own: the pages are stamped when it runs.
  auto conn = QObject::connect(w.vsp, &PrintDoc::endDocument, [&] {
    if (endAt == 0) endAt = ms(clock);
  });
  clock.start();
  form.cmdPrint_Click();
  paintPreview(w);
  const double shownAt = ms(clock);
  QObject::disconnect(conn);
  if (endAt == 0) fail(QStringLiteral("the document did not end"));
  return {endAt, shownAt - endAt, w.vsp->pageCount()};
}

// The full-size report on PostgreSQL alone, in a process of its own so that its peak
// memory is its own: build time and peak.
int postgresRun(fmMAT318& form, int materials) {
  const QString pg = qEnvironmentVariable("MAT318_PG_CONN");
  if (pg.isEmpty()) fail(QStringLiteral("--postgres needs MAT318_PG_CONN"));
  const int suppliers = std::max(1, materials / 50);
  auto cnn = std::make_shared<Connection>();
  try {
    auto admin = std::make_shared<Connection>();
    admin->Open(pg);
    admin->Execute(QStringLiteral("DROP SCHEMA IF EXISTS reportbench CASCADE"));
    admin->Execute(QStringLiteral("CREATE SCHEMA reportbench"));
    cnn->setCommandTimeout(0);
    cnn->Open(pg + QStringLiteral(";Search Path=reportbench"));
    applySchema(*cnn, QStringLiteral("main"));
    demo::insertSuppliers(*cnn, demo::suppliers(suppliers));
    demo::insertMaterials(*cnn, demo::materials(materials, suppliers, QDate::currentDate()));
    cnn->Execute(QStringLiteral("ANALYZE"));
  } catch (const RunError& e) {
    fail(maskPasswords(e.description()));
  }
  gvCnt = cnn;
  gvDateQuote = QStringLiteral("'");
  const double beforeMb = bench::resetPeakMb();
  frmPrint& w = frmPrint::Default();
  QElapsedTimer clock;
  clock.start();
  form.cmdPrint_Click();
  paintPreview(w);
  const double shownMs = ms(clock);
  if (w.fgList->rows() != materials + 3)
    fail(QStringLiteral("%1 kept lines for %2 rows").arg(w.fgList->rows()).arg(materials));
  std::printf("material list, %d materials on PostgreSQL: shown after %.0f ms, %d pages\n",
              materials, shownMs, w.vsp->pageCount());
  std::printf(
      "peak memory of the process during the report: %.0f MB (%.0f MB resident before it)\n",
      bench::statusMb("VmHWM"), beforeMb);
  // The same report through the connection pooler (MAT318_PG_BOUNCER, which
  // scripts/pg-test-cluster prints) against the direct road, each the best of three, taken
  // in turns.
  const QString bouncer = qEnvironmentVariable("MAT318_PG_BOUNCER");
  if (!bouncer.isEmpty()) {
    auto pooled = std::make_shared<Connection>();
    try {
      pooled->setCommandTimeout(0);
      pooled->Open(bouncer + QStringLiteral(";Search Path=reportbench"));
    } catch (const RunError& e) {
      fail(maskPasswords(e.description()));
    }
    auto shown = [&](const std::shared_ptr<Connection>& road) {
      gvCnt = road;
      QElapsedTimer t;
      t.start();
      form.cmdPrint_Click();
      paintPreview(w);
      if (w.fgList->rows() != materials + 3)
        fail(QStringLiteral("the report through the pooler differs"));
      return ms(t);
    };
    double direct = 1e300, pooler = 1e300;
    for (int i = 0; i < 3; ++i) {
      direct = std::min(direct, shown(cnn));
      pooler = std::min(pooler, shown(pooled));
    }
    std::printf("through the pooler %.0f ms, direct %.0f ms (best of 3): ratio %.2f\n", pooler,
                direct, pooler / direct);
    gvCnt = cnn;
  }
  cnn->Execute(QStringLiteral("DROP SCHEMA reportbench CASCADE"));
  gvCnt.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  substituteSuiteFonts();
  RecordingUi ui;
  setUi(&ui);
  QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == QStringLiteral("--make")) {
    try {
      makeSqliteFile(args[2], args[3].toInt());
    } catch (const RunError& e) {
      fail(e.description());
    }
    return 0;
  }
  const bool postgres = args.size() > 1 && args[1] == QLatin1String("--postgres");
  if (postgres) args.removeAt(1);
  const int materials = args.size() > 1 ? args[1].toInt() : 100000;
  if (materials < 4) fail(QStringLiteral("give at least 4 materials"));
  gvCalendar = QStringLiteral("YYYY/MM/DD");
  gvDateSep = QStringLiteral("/");
  gvDateQuote = QStringLiteral("#");
  gvCustName = QStringLiteral("示範股份有限公司");

  QTemporaryDir tmp;
  fmMAT318 form;
  form.load();
  form.txtDateB->clear();
  form.txtDateE->clear();
  frmPrint& w = frmPrint::Default();
  w.resize(1280, 1000);
  if (postgres) return postgresRun(form, materials);

  std::printf("material list, %d materials, one supplier per 50 (SQLite)\n", materials);
  const int sizes[] = {materials / 4, materials / 2, materials, 100};
  QString files[4];
  for (int i = 0; i < 4; ++i) files[i] = sqliteFile(tmp, sizes[i]);
  auto run = [&](int i) {
    const BuildRun r = buildReport(form, files[i]);
    if (w.fgList->rows() != sizes[i] + 3)
      fail(QStringLiteral("%1 kept lines for %2 rows").arg(w.fgList->rows()).arg(sizes[i]));
    if (!ui.boxes.isEmpty()) fail(ui.boxes.first().text);
    return r;
  };
  // A small list first: the fonts and the window are loaded once in a process, not in
  // every run. Then all the rows, so the peak is that of one report, not of one held
  // while the next is built.
  run(3);
  const BuildRun full = run(2);
  double flipMax = 0, flipSum = 0;
  const int flips = std::min(20, full.pages - 1);
  for (int i = 0; i < flips; ++i) {
    QElapsedTimer t;
    t.start();
    w.vspView->setPreviewPage(w.vspView->previewPage() + 1);
    paintPreview(w);
    flipSum += ms(t);
    flipMax = std::max(flipMax, ms(t));
  }
  const double peak = bench::peakMb();
  const int gridRows = form.fgList->rows() - 1, keptLines = w.fgList->rows();

  std::printf("%10s %10s %14s %8s\n", "rows", "build ms", "ms/1000 rows", "pages");
  for (int i = 0; i < 3; ++i) {
    const BuildRun r = i == 2 ? full : run(i);
    std::printf("%10d %10.0f %14.1f %8d\n", sizes[i], r.buildMs, r.buildMs * 1000 / sizes[i],
                r.pages);
  }
  std::printf("preview shows page 1 after the document ended: %.1f ms (%.0f ms after the click)\n",
              full.firstPageMs, full.buildMs + full.firstPageMs);
  if (flips > 0)
    std::printf("page flip: %.1f ms on average, %.1f ms at most (%d flips)\n", flipSum / flips,
                flipMax, flips);
  std::printf("peak memory of the process: %.0f MB (query grid %d rows, kept lines %d)\n", peak,
              gridRows, keptLines);
  // The PDF of all the rows.
  run(2);

  const QString pdf = tmp.filePath(QStringLiteral("list.pdf"));
  QElapsedTimer t;
  t.start();
  try {
    writePdf(*w.vsp, pdf);
  } catch (const RunError& e) {
    fail(e.description());
  }
  const double pdfMs = ms(t);
  std::printf("PDF of %d pages: %.0f ms, %.1f MB\n", full.pages, pdfMs,
              QFile(pdf).size() / 1048576.0);
  // The same pages through the painter's PDF engine, which writes them when a font has no
  // TrueType outlines.
  const QString painted = tmp.filePath(QStringLiteral("painted.pdf"));
  t.restart();
  try {
    writePdfThroughPainter(*w.vsp, painted);
  } catch (const RunError& e) {
    fail(e.description());
  }
  const double paintedMs = ms(t);
  std::printf("the same through the painter's PDF engine: %.0f ms, %.1f MB (%.1f times the time)\n",
              paintedMs, QFile(painted).size() / 1048576.0, paintedMs / pdfMs);
  QFile::remove(painted);

  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    std::printf("LibreOffice skipped: soffice is not installed (bash bench/setup installs it)\n");
    return 0;
  }
  // The same kept lines as UTF-8 CSV, which the spreadsheet's text import reads as such.
  const QString csv = tmp.filePath(QStringLiteral("list.csv"));
  {
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write %1").arg(csv));
    for (int r = 0; r < w.fgList->rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < w.fgList->cols(); ++c) cells << csvField(w.fgList->textMatrix(r, c));
      f.write((cells.join(u',') + QStringLiteral("\r\n")).toUtf8());
    }
  }
  QProcess lo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), tmp.path());  // a fresh profile of its own
  lo.setProcessEnvironment(env);
  t.restart();
  lo.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76"),
                     QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                     QStringLiteral("--outdir"), tmp.filePath(QStringLiteral("lo")), csv});
  if (!lo.waitForFinished(-1) || lo.exitCode() != 0) fail(QStringLiteral("soffice failed"));
  const double loMs = ms(t);
  if (!QFile::exists(tmp.filePath(QStringLiteral("lo/list.pdf"))))
    fail(QStringLiteral("soffice wrote no PDF"));
  std::printf("LibreOffice CSV to PDF: %.0f ms   ratio LibreOffice / MAT318 PDF %.1f\n", loMs,
              loMs / pdfMs);
  return 0;
}
