// Reads 100,000 rows of 8 columns through the database client and through the raw C API
// of the same backend, in the same run, and prints the time of each and their ratio
// (client / raw). SQLite always (a temporary file); PostgreSQL when MAT318_PG_CONN is set,
// also against a raw loop that takes the rows one at a time as the client does.
// The same tables are then read through the ODBC backend (the SQLite ODBC driver,
// psqlODBC) against a raw ODBC loop on the same driver (SQLFetch + SQLGetData), and against
// the native backend's value views.
// Every loop reads every value into the program's own types: the raw loop into C values
// (integers, doubles, text pointers), the client's bulk path into value views (numbers,
// text in the driver's buffer, a date as day and time), and its field path into QVariant
// field values.
//
//   db_read_bench [rows]      default 100000
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench_support.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "db/schema.h"
#include "raw_postgres.h"

using namespace mat;

namespace {

constexpr int kColumns = 8;
constexpr int kRepeats = 5;  // best of, to keep other processes' noise out

// The best of kRepeats runs of a loop, in milliseconds; check gets what it read.
double bestMs(const std::function<long long()>& f, long long& check) {
  return bench::bestMs(kRepeats, [&] { check = f(); });
}

// Runs f and reports a failure of the bench itself.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "db_read_bench: %s\n", what);
    std::exit(1);
  }
}

const char* kCreate =
    "CREATE TABLE bench (id integer, code varchar(20), name varchar(80), qty integer, "
    "price numeric, stamp %1, note varchar(120), rate %2)";

QString insertSql(int rows) {
  // One statement that makes all rows on the server side.
  return QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO bench SELECT i, 'C' || i, 'Name of item ' || i, i % 1000, i * 1.25, "
             "%2, 'note text for row ' || i, i / 7.0 FROM n")
      .arg(rows)
      .arg("%1");
}

long long readThroughClient(Connection& cnn) {
  long long sum = 0;
  auto rs = cnn.Execute("SELECT id, code, name, qty, price, stamp, note, rate FROM bench");
  while (!rs->Eof()) {
    for (int i = 0; i < kColumns; ++i) {
      const QVariant v = rs->Fields(i).Value();
      sum += v.isNull() ? 0 : 1;
    }
    rs->MoveNext();
  }
  return sum;
}

long long readThroughViews(Connection& cnn) {
  long long sum = 0;
  auto rs = cnn.Execute("SELECT id, code, name, qty, price, stamp, note, rate FROM bench");
  for (; !rs->Eof(); rs->MoveNext())
    for (int i = 0; i < kColumns; ++i) sum += rs->view(i).isNull() ? 0 : 1;
  return sum;
}

long long readSqliteRaw(sqlite3* db) {
  long long sum = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, code, name, qty, price, stamp, note, rate FROM bench", -1, &st,
                     nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const long long id = sqlite3_column_int64(st, 0);
    const unsigned char* code = sqlite3_column_text(st, 1);
    const unsigned char* name = sqlite3_column_text(st, 2);
    const long long qty = sqlite3_column_int64(st, 3);
    const double price = sqlite3_column_double(st, 4);
    const unsigned char* stamp = sqlite3_column_text(st, 5);
    const unsigned char* note = sqlite3_column_text(st, 6);
    const double rate = sqlite3_column_double(st, 7);
    sum += (id >= 0) + (code != nullptr) + (name != nullptr) + (qty >= 0) + (price >= 0) +
           (stamp != nullptr) + (note != nullptr) + (rate >= 0);
  }
  sqlite3_finalize(st);
  return sum;
}

long long readPostgresRaw(PGconn* conn) {
  long long sum = 0;
  PGresult* r =
      PQexecParams(conn, "SELECT id, code, name, qty, price, stamp, note, rate FROM bench", 0,
                   nullptr, nullptr, nullptr, nullptr, 0);
  must(PQresultStatus(r) == PGRES_TUPLES_OK, PQerrorMessage(conn));
  const int n = PQntuples(r);
  for (int row = 0; row < n; ++row) {
    const long id = std::strtol(PQgetvalue(r, row, 0), nullptr, 10);
    const char* code = PQgetvalue(r, row, 1);
    const char* name = PQgetvalue(r, row, 2);
    const long qty = std::strtol(PQgetvalue(r, row, 3), nullptr, 10);
    const double price = std::strtod(PQgetvalue(r, row, 4), nullptr);
    const char* stamp = PQgetvalue(r, row, 5);
    const char* note = PQgetvalue(r, row, 6);
    const double rate = std::strtod(PQgetvalue(r, row, 7), nullptr);
    sum += (id >= 0) + (*code != 0) + (*name != 0) + (qty >= 0) + (price >= 0) + (*stamp != 0) +
           (*note != 0) + (rate >= 0);
  }
  PQclear(r);
  return sum;
}

// The same loop with the rows taken as the server sends them (single-row mode), as the
// client reads a query: the baseline of a read that never holds the whole result.
long long readPostgresRawRows(PGconn* conn) {
  long long sum = 0;
  must(PQsendQueryParams(conn, "SELECT id, code, name, qty, price, stamp, note, rate FROM bench", 0,
                         nullptr, nullptr, nullptr, nullptr, 0) &&
           PQsetSingleRowMode(conn),
       PQerrorMessage(conn));
  while (PGresult* r = PQgetResult(conn)) {
    const auto st = PQresultStatus(r);
    must(st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK, PQerrorMessage(conn));
    if (st == PGRES_SINGLE_TUPLE) {
      const long id = std::strtol(PQgetvalue(r, 0, 0), nullptr, 10);
      const char* code = PQgetvalue(r, 0, 1);
      const char* name = PQgetvalue(r, 0, 2);
      const long qty = std::strtol(PQgetvalue(r, 0, 3), nullptr, 10);
      const double price = std::strtod(PQgetvalue(r, 0, 4), nullptr);
      const char* stamp = PQgetvalue(r, 0, 5);
      const char* note = PQgetvalue(r, 0, 6);
      const double rate = std::strtod(PQgetvalue(r, 0, 7), nullptr);
      sum += (id >= 0) + (*code != 0) + (*name != 0) + (qty >= 0) + (price >= 0) + (*stamp != 0) +
             (*note != 0) + (rate >= 0);
    }
    PQclear(r);
  }
  return sum;
}

// The bench table read through a raw ODBC loop: SQLFetch and SQLGetData into C values.
long long readOdbcRaw(SQLHDBC dbc) {
  long long sum = 0;
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  must(SQL_SUCCEEDED(SQLExecDirect(
           st, (SQLCHAR*)"SELECT id, code, name, qty, price, stamp, note, rate FROM bench",
           SQL_NTS)),
       "raw ODBC query failed");
  char code[64], name[128], stamp[64], note[160];
  SQLBIGINT id = 0, qty = 0;
  double price = 0, rate = 0;
  SQLLEN ind[kColumns];
  while (SQL_SUCCEEDED(SQLFetch(st))) {
    SQLGetData(st, 1, SQL_C_SBIGINT, &id, 0, &ind[0]);
    SQLGetData(st, 2, SQL_C_CHAR, code, sizeof code, &ind[1]);
    SQLGetData(st, 3, SQL_C_CHAR, name, sizeof name, &ind[2]);
    SQLGetData(st, 4, SQL_C_SBIGINT, &qty, 0, &ind[3]);
    SQLGetData(st, 5, SQL_C_DOUBLE, &price, 0, &ind[4]);
    SQLGetData(st, 6, SQL_C_CHAR, stamp, sizeof stamp, &ind[5]);
    SQLGetData(st, 7, SQL_C_CHAR, note, sizeof note, &ind[6]);
    SQLGetData(st, 8, SQL_C_DOUBLE, &rate, 0, &ind[7]);
    for (SQLLEN i : ind) sum += i != SQL_NULL_DATA;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return sum;
}

// Reads the bench table through the ODBC backend (odbc: the client's connection string)
// and through a raw ODBC connection with the same driver string, and prints both beside
// the native backend's figure.
// The growth of the process's peak resident size, in MB, while the client reads the bench
// table once through its value views.
double readPeakMb(Connection& cnn) {
  const double before = bench::resetPeakMb();
  readThroughViews(cnn);
  return bench::statusMb("VmHWM") - before;
}

void benchOdbc(const char* backend, int rows, const QString& odbc, double nativeViews) {
  Connection cnn;
  cnn.Open(odbc);
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  QByteArray driverString = odbc.toUtf8();
  driverString.replace("Provider=MSDASQL;", "");
  must(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)driverString.data(), SQL_NTS, nullptr,
                                      0, nullptr, SQL_DRIVER_NOPROMPT)),
       "raw ODBC connection failed");
  long long a = 0, b = 0, c = 0;
  const double raw = bestMs([&] { return readOdbcRaw(dbc); }, a);
  const double views = bestMs([&] { return readThroughViews(cnn); }, b);
  const double client = bestMs([&] { return readThroughClient(cnn); }, c);
  must(a == b && b == c, "the ODBC loops read different values");
  std::printf(
      "%-10s rows=%d  client views %.1f ms  raw ODBC %.1f ms  ratio %.2f   (field values %.1f ms, "
      "ratio %.2f; native backend's views %.1f ms, ODBC / native %.2f; peak +%.1f MB while "
      "read)\n",
      backend, rows, views, raw, views / raw, client, client / raw, nativeViews,
      views / nativeViews, readPeakMb(cnn));
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void report(const char* backend, int rows, double views, double fields, double raw) {
  std::printf(
      "%-10s rows=%d  client views %.1f ms  raw C API %.1f ms  ratio %.2f   "
      "(field values %.1f ms, ratio %.2f)\n",
      backend, rows, views, raw, views / raw, fields, fields / raw);
}

void benchSqlite(int rows) {
  QTemporaryDir dir;
  const QString path = dir.filePath("bench.mdb");
  createDatabaseFile(path);
  Connection cnn;
  cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  cnn.Execute(QString(kCreate).arg("DATETIME", "REAL"));
  cnn.Execute(insertSql(rows).arg("'2024/03/15 08:05:09'"));
  sqlite3* db = nullptr;
  must(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
       "cannot open the SQLite file");
  long long a = 0, b = 0, c = 0;
  const double raw = bestMs([&] { return readSqliteRaw(db); }, a);
  const double views = bestMs([&] { return readThroughViews(cnn); }, b);
  const double client = bestMs([&] { return readThroughClient(cnn); }, c);
  must(a == b && b == c, "the loops read different values");
  report("SQLite", rows, views, client, raw);
  std::printf("SQLite peak +%.1f MB while the client reads the rows\n", readPeakMb(cnn));
  sqlite3_close(db);
  const QString odbc = "Provider=MSDASQL;Driver={SQLite3};Database=" + path + ";NoCreat=1;";
  benchOdbc("ODBC SQLite", rows, odbc, views);
  // The SQLite driver reads a whole result first unless told to step through it.
  benchOdbc("ODBC SQLite, StepAPI=1", rows, odbc + QStringLiteral("StepAPI=1;"), views);
}

void benchPostgres(int rows) {
  const QString connStr = qEnvironmentVariable("MAT318_PG_CONN");
  if (connStr.isEmpty()) {
    std::printf("PostgreSQL skipped: MAT318_PG_CONN is not set\n");
    return;
  }
  Connection cnn;
  cnn.Open(connStr);
  cnn.Execute("DROP TABLE IF EXISTS bench");
  cnn.Execute(QString(kCreate).arg("timestamp", "float8"));
  cnn.Execute(insertSql(rows).arg("timestamp '2024-03-15 08:05:09'"));
  // The raw connection uses the same server and login, through libpq directly.
  PGconn* raw = bench::connectRawPostgres(connStr);
  must(PQstatus(raw) == CONNECTION_OK, PQerrorMessage(raw));
  long long a = 0, b = 0, c = 0;
  const double rawMs = bestMs([&] { return readPostgresRaw(raw); }, a);
  const double views = bestMs([&] { return readThroughViews(cnn); }, b);
  const double client = bestMs([&] { return readThroughClient(cnn); }, c);
  long long d = 0;
  const double rawRowsMs = bestMs([&] { return readPostgresRawRows(raw); }, d);
  must(a == b && b == c && c == d, "the loops read different values");
  report("PostgreSQL", rows, views, client, rawMs);
  std::printf("PostgreSQL peak +%.1f MB while the client reads the rows\n", readPeakMb(cnn));
  std::printf("PostgreSQL raw C API row by row (single-row mode) %.1f ms: client views / it %.2f\n",
              rawRowsMs, views / rawRowsMs);
  PQfinish(raw);
  auto v = [&](const char* key) {
    return connectionStringValue(connStr, {key}).value_or(QString());
  };
  const QString odbc = QStringLiteral(
                           "Provider=MSDASQL;Driver={PostgreSQL "
                           "Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5;")
                           .arg(v("Host"), v("Port"), v("Database"), v("User ID"), v("Password"));
  benchOdbc("ODBC PostgreSQL", rows, odbc, views);
  // psqlODBC keeps a whole result unless told to read it through a cursor in blocks.
  benchOdbc("ODBC PostgreSQL, UseDeclareFetch=1;Fetch=1000", rows,
            odbc + QStringLiteral("UseDeclareFetch=1;Fetch=1000;"), views);
  cnn.Execute("DROP TABLE bench");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  try {
    benchSqlite(rows);
    benchPostgres(rows);
  } catch (const RunError& e) {
    std::fprintf(stderr, "db_read_bench: %s\n", e.description().toUtf8().constData());
    return 1;
  }
  return 0;
}
