// Inserts STK rows through ADD_STK (statement built from the record, run through the
// database client, record number read back, insert and number as one unit) and the same
// rows through the raw C API of the same backend, in the same run, each in one
// transaction, and prints rows per second of each and their time ratio (ADD_STK / raw).
// SQLite always (two new temporary files of the suite's schema, one for each loop);
// PostgreSQL when MAT318_PG_CONN is set (a schema of its own, dropped at the end).
//
// The raw loop runs, per row, the same INSERT text (built before the clock starts, in
// the backend's own SQL: dates as quoted text, the time of the run as a literal on
// SQLite) and reads the new row's number (sqlite3_last_insert_rowid; SELECT lastval()).
//
//   stk_insert_bench [rows]      default 100000
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/globals.h"
#include "db/client.h"
#include "db/schema.h"
#include "raw_postgres.h"
#include "stock/stk_record.h"
#include "suite/connect.h"

using namespace mat;

namespace {

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "stk_insert_bench: %s\n", what);
    std::exit(1);
  }
}

QString schemaFolderOfTree() { return QStringLiteral(MAT318_SOURCE_TREE "/db/schema"); }

// Materials with every kind of member filled: texts (one with an apostrophe), numbers as
// text and as numbers, a date on most rows.
std::vector<STKRec> materials(int rows) {
  std::vector<STKRec> list(rows);
  for (int i = 0; i < rows; ++i) {
    STKRec& r = list[i];
    r.STKNo = QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0'));
    r.STKNo_S = QStringLiteral("S%1").arg(i);
    r.LTYPE = QStringLiteral("B");
    r.STKName = QStringLiteral("六角螺絲 O'K %1").arg(i);
    r.STKDscp = QStringLiteral("M6x%1 不鏽鋼").arg(i % 100);
    r.LastQty = QString::number(i % 500);
    r.LastAmt = QString::number(i * 1.25, 'f', 2);
    r.InQty = i % 37;
    r.InAmt = (i % 37) * 2.5;
    r.OUTQty = QStringLiteral("1,234");
    r.OutAmt = QStringLiteral("12.50");
    r.STKQty = QString::number(i % 97);
    for (QVariant STKRec::*q :
         {&STKRec::Qty1, &STKRec::Qty2, &STKRec::Qty3, &STKRec::Qty4, &STKRec::Qty5, &STKRec::Qty6,
          &STKRec::Qty7, &STKRec::Qty8, &STKRec::Qty9, &STKRec::Qty10})
      r.*q = QString::number(i % 13);
    r.SafeQty = "10";
    r.AvgPrice = QString::number(3.5 + i % 7);
    r.SalePrice = "8.8";
    r.PriceRate = "0.95";
    r.BuyPrice = QString::number(3 + i % 5);
    if (i % 10) r.BuyDate = QDate(2024, 1, 1).addDays(i % 365);
    r.BuySuppNo = QStringLiteral("S%1").arg(i % 200, 3, 10, QLatin1Char('0'));
    r.STKFlag = "A";
    r.Unit = "支";
    r.UUnit = "盒";
    r.SUnit = "箱";
    r.DUnit = "打";
    r.DSpec = "規格";
    r.UQty = "12";
    r.PurPriceB = "1";
    r.PurPriceE = "9";
    r.PurQtyB = "10";
    r.PurQtyE = "1000";
    r.ImageFile = QStringLiteral("IMG/%1.JPG").arg(i);
    r.Remark = QStringLiteral("備註 %1").arg(i);
    r.UserID = "u01";
    r.UpdUserID = "u01";
    r.InTax = "Y";
    r.MinBuy = "5";
    r.StoreID = "W1";
  }
  return list;
}

// The raw loop's statements: the same INSERT in the backend's own SQL.
std::vector<QByteArray> rawStatements(const std::vector<STKRec>& list, const QString& nowText) {
  const QString quote = gvDateQuote, now = gvNowFunc;
  gvDateQuote = QStringLiteral("'");
  gvNowFunc = nowText;
  std::vector<QByteArray> sql;
  sql.reserve(list.size());
  for (const STKRec& r : list) sql.push_back(addStkSql(r).toUtf8());
  gvDateQuote = quote;
  gvNowFunc = now;
  return sql;
}

double throughAddStk(Connection& cnn, std::vector<STKRec>& list) {
  QElapsedTimer t;
  t.start();
  cnn.BeginTrans();
  for (STKRec& r : list) must(ADD_STK(r, cnn), "ADD_STK failed");
  cnn.CommitTrans();
  return t.nsecsElapsed() / 1e6;
}

void report(const char* backend, int rows, double ours, double raw) {
  std::printf(
      "%-10s rows=%d  ADD_STK %.0f rows/s (%.0f ms)  raw C API %.0f rows/s (%.0f ms)  ratio %.2f\n",
      backend, rows, rows / (ours / 1000), ours, rows / (raw / 1000), raw, ours / raw);
}

// A new database file of the suite's schema, opened through the client.
std::shared_ptr<Connection> freshSqliteFile(const QString& path) {
  createDatabaseFile(path);
  auto cnn = std::make_shared<Connection>();
  cnn->setCommandTimeout(0);
  cnn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  applySchema(*cnn, "main", schemaFolderOfTree());
  return cnn;
}

void benchSqlite(int rows) {
  // Each loop writes a file of its own, made the same way: a file that held the other
  // loop's rows would hand its free pages to the second loop (and its journal).
  QTemporaryDir dir;
  const QString rawPath = dir.filePath("raw.mdb");
  freshSqliteFile(rawPath)->Close();
  auto cnn = freshSqliteFile(dir.filePath("client.mdb"));
  SetDBType(cnn.get());

  std::vector<STKRec> list = materials(rows);
  const auto raw =
      rawStatements(list, "'" + QDateTime::currentDateTime().toString("yyyy/MM/dd HH:mm:ss") + "'");
  sqlite3* db = nullptr;
  must(sqlite3_open_v2(rawPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
           SQLITE_OK,
       "cannot open the SQLite file");
  QElapsedTimer t;
  t.start();
  must(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "BEGIN");
  long long check = 0;
  for (const QByteArray& sql : raw) {
    sqlite3_stmt* st = nullptr;
    must(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK,
         sqlite3_errmsg(db));
    must(sqlite3_step(st) == SQLITE_DONE, sqlite3_errmsg(db));
    sqlite3_finalize(st);
    check += sqlite3_last_insert_rowid(db);
  }
  must(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "COMMIT");
  const double rawMs = t.nsecsElapsed() / 1e6;
  sqlite3_close(db);
  must(check > 0, "no rows");

  const double ours = throughAddStk(*cnn, list);
  must(list.back().RNo.toLongLong() == rows, "ADD_STK read a wrong record number");
  report("SQLite", rows, ours, rawMs);
}

void benchPostgres(int rows) {
  const QString base = qEnvironmentVariable("MAT318_PG_CONN");
  if (base.isEmpty()) {
    std::printf("PostgreSQL skipped: MAT318_PG_CONN is not set\n");
    return;
  }
  const QString schema = QStringLiteral("stk_bench_%1")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  Connection admin;
  admin.Open(base);
  admin.Execute("CREATE SCHEMA " + schema);
  auto cnn = std::make_shared<Connection>();
  cnn->setCommandTimeout(0);
  cnn->Open(base + ";Search Path=" + schema);
  applySchema(*cnn, "main", schemaFolderOfTree());
  SetDBType(cnn.get());

  std::vector<STKRec> list = materials(rows);
  const auto raw = rawStatements(list, gvNowFunc);
  // The raw connection: the same server and login, through libpq directly.
  PGconn* pg = bench::connectRawPostgres(base, "-c search_path=" + schema.toUtf8());
  must(PQstatus(pg) == CONNECTION_OK, PQerrorMessage(pg));
  PQclear(PQexec(pg, "SET standard_conforming_strings = on"));
  QElapsedTimer t;
  t.start();
  PQclear(PQexec(pg, "BEGIN"));
  long long check = 0;
  for (const QByteArray& sql : raw) {
    PGresult* r = PQexec(pg, sql.constData());
    must(PQresultStatus(r) == PGRES_COMMAND_OK, PQerrorMessage(pg));
    PQclear(r);
    r = PQexec(pg, "SELECT lastval()");
    must(PQresultStatus(r) == PGRES_TUPLES_OK, PQerrorMessage(pg));
    check += std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  PQclear(PQexec(pg, "COMMIT"));
  const double rawMs = t.nsecsElapsed() / 1e6;
  PQfinish(pg);
  must(check > 0, "no rows");

  cnn->Execute("DELETE FROM STK");
  const double ours = throughAddStk(*cnn, list);
  must(list.back().RNo.toLongLong() == 2LL * rows, "ADD_STK read a wrong record number");
  report("PostgreSQL", rows, ours, rawMs);
  cnn->Close();
  admin.Execute("DROP SCHEMA " + schema + " CASCADE");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  try {
    benchSqlite(rows);
    benchPostgres(rows);
  } catch (const RunError& e) {
    std::fprintf(stderr, "stk_insert_bench: %s\n", e.description().toUtf8().constData());
    return 1;
  }
  return 0;
}
