// Access files: times, in one run, on the large fixture (20,000 materials):
//   - the first open of the Access file (the snapshot is made) and the second (cached);
//   - the material query read whole (every value of every row, as the grid loader reads
//     them) on the snapshot against the same on the SQLite file it was made from;
//   - mat318-convert to a SQLite file against the way by hand: mdb-export of every table
//     to CSV, then sqlite3 .import of each CSV.
// Prints each time and the ratios against their baselines.
//
//   jet_bench [ACCESS_FILE SOURCE_SQLITE]
//       default: the compressed large fixture of bench/data/jet, unpacked into a
//       temporary folder
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "app/globals.h"
#include "bench_support.h"
#include "db/client.h"
#include "material/material_query.h"
#include "suite/db_globals.h"

using namespace mat;

namespace {

void must(bool ok, const QString& what) {
  if (!ok) {
    std::fprintf(stderr, "jet_bench: %s\n", qPrintable(what));
    std::exit(1);
  }
}

QString connStr(const QString& path) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';';
}

QString run(const QString& program, const QStringList& args, const QString& stdoutFile = {}) {
  QProcess p;
  if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
  p.start(program, args);
  must(p.waitForFinished(600000) && p.exitCode() == 0,
       program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every value of every row of the material query (all materials, by supplier), read as
// views; returns the rows.
long long readQuery(Connection& cnn) {
  const QString sql = materialSelect(materialWhere({}));
  long long rows = 0;
  auto rs = cnn.Execute(sql);
  const int n = rs->columnCount();
  for (; !rs->Eof(); rs->MoveNext()) {
    for (int i = 0; i < n; ++i) (void)rs->view(i);
    ++rows;
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir tmp;
  must(tmp.isValid(), QStringLiteral("no temporary folder"));
  qputenv("XDG_CACHE_HOME", tmp.filePath(QStringLiteral("cache")).toLocal8Bit());
  QString jet, source;
  if (argc >= 3) {
    jet = QString::fromLocal8Bit(argv[1]);
    source = QString::fromLocal8Bit(argv[2]);
  } else {
    const QString data = QStringLiteral(MAT318_SOURCE_TREE "/bench/data/jet/");
    jet = tmp.filePath(QStringLiteral("MAT318.MDB"));
    source = tmp.filePath(QStringLiteral("MAT318.sqlite"));
    run(QStringLiteral("xz"), {QStringLiteral("-dc"), data + QStringLiteral("MAT318.MDB.xz")}, jet);
    run(QStringLiteral("xz"), {QStringLiteral("-dc"), data + QStringLiteral("MAT318.sqlite.xz")},
        source);
  }
  gvDBType = QStringLiteral("ACCESS");
  gvDateQuote = QStringLiteral("#");

  // Opening: the first open makes the snapshot, the second finds it.
  QElapsedTimer t;
  t.start();
  {
    Connection c;
    c.Open(connStr(jet));
  }
  const double firstMs = t.nsecsElapsed() / 1e6;
  const double secondMs = bench::bestMs(5, [&] {
    Connection c;
    c.Open(connStr(jet));
  });

  // The query on the snapshot against the same on the SQLite source.
  Connection onJet, onSource;
  onJet.Open(connStr(jet));
  onSource.Open(connStr(source));
  long long jetRows = 0, sourceRows = 0;
  const double queryJetMs = bench::bestMs(5, [&] { jetRows = readQuery(onJet); });
  const double querySourceMs = bench::bestMs(5, [&] { sourceRows = readQuery(onSource); });
  must(jetRows == sourceRows && jetRows > 0, QStringLiteral("the query reads different rows"));

  // Conversion: our tool against mdb-export + sqlite3 .import of every table.
  const QString tool = QStringLiteral(MAT318_CONVERT_TOOL);
  const QString converted = tmp.filePath(QStringLiteral("converted.sqlite"));
  const double convertMs = bench::bestMs(3, [&] {
    QFile::remove(converted);
    run(tool, {jet, converted});
  });
  const QStringList tables = run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), jet})
                                 .split(u'\n', Qt::SkipEmptyParts);
  const QString byHand = tmp.filePath(QStringLiteral("byhand.sqlite"));
  const double handMs = bench::bestMs(3, [&] {
    QFile::remove(byHand);
    QStringList script;
    for (const QString& table : tables) {
      const QString csv = tmp.filePath(table + QStringLiteral(".csv"));
      run(QStringLiteral("mdb-export"), {jet, table}, csv);
      script << QStringLiteral(".import --csv ") + csv + u' ' + table;
    }
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {byHand});
    p.write((script.join(u'\n') + u'\n').toUtf8());
    p.closeWriteChannel();
    must(p.waitForFinished(600000) && p.exitCode() == 0, QStringLiteral("sqlite3 .import failed"));
  });

  std::printf("Access file %s, %lld materials in the query\n", qPrintable(jet), jetRows);
  std::printf("open, first (snapshot made)   %9.1f ms\n", firstMs);
  std::printf("open, second (cached)         %9.1f ms   goal < 50 ms\n", secondMs);
  std::printf("material query, snapshot      %9.1f ms\n", queryJetMs);
  std::printf("material query, SQLite source %9.1f ms   ratio %.2f (goal <= 1.20)\n", querySourceMs,
              queryJetMs / querySourceMs);
  std::printf("mat318-convert to SQLite      %9.1f ms\n", convertMs);
  std::printf("mdb-export + sqlite3 .import  %9.1f ms   ratio %.2f (goal <= 1.00)\n", handMs,
              convertMs / handMs);
  return 0;
}
