#pragma once
// Backend-neutral database tests. Header-only: include it only from test executables
// that link mat_db (test_db, test_rights, ...).
//
//   class MyTest : public mat::test::DbTest {};
//   TEST_P(MyTest, Something) { cnn->Execute("..."); db.connectionString(); ... }
//   INSTANTIATE_TEST_SUITE_P(Db, MyTest, MAT_DB_BACKENDS);
//
// Every test gets a fresh database with the suite's schemas ("main", "menu", "msg")
// applied: a new SQLite file in the test's temporary folder, and, when MAT318_PG_CONN
// is set, also a new PostgreSQL schema of its own (reached through the connection
// string's "Search Path"), dropped after the test.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/client.h"
#include "db/connection_string.h"
#include "db/schema.h"
#include "fixtures.h"
#include "suite/db_globals.h"

namespace mat::test {

// The contexts the database tests run in. OdbcSqlite, OdbcPostgres and Jet are the same
// databases reached through the ODBC backend and through an Access file's snapshot.
enum class DbKind { Sqlite, Postgres, OdbcSqlite, OdbcPostgres, Jet };

// What a backend is and what it supports.
struct DbBackend {
  DbKind kind = DbKind::Sqlite;
  std::string name;               // "SQLite", "PostgreSQL" (test name suffix)
  QString dbType;                 // the dialect the connection string gives: "ACCESS", "PG_SQL"
  bool storedProcedures = false;  // Command with adCmdStoredProc (getNoNext)
  bool caseBlindText = false;     // text "=" ignores letter case
  bool readOnly = false;          // every write is refused (an Access file's snapshot)
  // PostgreSQL: the variable holding the server's connection string.
  const char* connEnv = "MAT318_PG_CONN";
};

inline void PrintTo(const DbBackend& b, std::ostream* os) { *os << b.name; }

// The source tree's schema folder, found from this header's own path.
inline QString sourceSchemaFolder() {
  // The build names the source tree: __FILE__ may be relative under a compiler cache.
  return QDir::cleanPath(QStringLiteral(MAT318_SOURCE_TREE "/db/schema"));
}

// Set by the test command, which starts a PostgreSQL server for the run: the PostgreSQL
// cases must then run, and a missing or unreachable server fails the run.
inline bool postgresRequired() { return !qEnvironmentVariableIsEmpty("MAT318_REQUIRE_PG"); }

// Set by the test command for its runs (the sanitizer run too): contexts that need what it
// sets up besides the PostgreSQL server (the ODBC drivers named, Access-file fixtures, the
// server cluster), so a quick run of a test executable by hand leaves them out.
inline bool onceContexts() { return !qEnvironmentVariableIsEmpty("MAT318_ONCE_CONTEXTS"); }

// ODBC contexts: the same SQLite file through the SQLite ODBC driver, and the same
// PostgreSQL schema through psqlODBC (drivers as the Debian packages register them).
// For now in the test executables built with MAT318_ODBC_CONTEXTS (tests/CMakeLists.txt).
inline void addOdbcBackends([[maybe_unused]] std::vector<DbBackend>& list) {
#ifdef MAT318_ODBC_CONTEXTS
  if (!onceContexts()) return;
  list.push_back({DbKind::OdbcSqlite, "OdbcSQLite", QStringLiteral("ACCESS"), false, true});
  if (!qEnvironmentVariableIsEmpty("MAT318_PG_CONN"))
    list.push_back({DbKind::OdbcPostgres, "OdbcPostgreSQL", QStringLiteral("PG_SQL"), true, false});
#endif
}

// The ODBC connection string of a database file or of a PostgreSQL connection string
// (the suite's form) with its search path.
inline QString odbcConnectionString(DbKind kind, const QString& fileOrPg,
                                    const QString& searchPath = {}) {
  if (kind == DbKind::OdbcSqlite)
    return QStringLiteral("Provider=MSDASQL;Driver={SQLite3};Database=") + fileOrPg +
           QStringLiteral(";NoCreat=1;");
  auto v = [&](const char* key) {
    return connectionStringValue(fileOrPg, {key}).value_or(QString());
  };
  // The login as the suite writes it (User ID, Password), for the backend to rename.
  QString s = QStringLiteral(
                  "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                  "User ID=%4;Password=%5;")
                  .arg(v("Host"), v("Port"), v("Database"), v("User ID"),
                       quoteConnectionStringValue(v("Password")));
  if (!searchPath.isEmpty())
    s += QStringLiteral("ConnSettings={SET search_path TO ") + searchPath + QStringLiteral("};");
  return s;
}

// SQLite always; PostgreSQL when MAT318_PG_CONN is set; the ODBC contexts in the first run.
inline std::vector<DbBackend> availableBackends() {
  std::vector<DbBackend> list;
  list.push_back({DbKind::Sqlite, "SQLite", QStringLiteral("ACCESS"), false, true});
  if (!qEnvironmentVariableIsEmpty("MAT318_PG_CONN"))
    list.push_back({DbKind::Postgres, "PostgreSQL", QStringLiteral("PG_SQL"), true, false});
  addOdbcBackends(list);
  return list;
}

// PostgreSQL through the test cluster's poolers (transaction mode, a pool of 4 server
// connections each), for the tests of what many workstations share. The second
// drops unknown startup parameters silently in front of a database whose DateStyle is the
// program's own, so nothing about the session can be told from what the server reports.
inline std::vector<DbBackend> poolerBackends() {
  std::vector<DbBackend> list;
  if (!onceContexts()) return list;
  if (!qEnvironmentVariableIsEmpty("MAT318_PG_BOUNCER"))
    list.push_back({DbKind::Postgres, "PgBouncer", QStringLiteral("PG_SQL"), true, false, false,
                    "MAT318_PG_BOUNCER"});
  if (!qEnvironmentVariableIsEmpty("MAT318_PG_LAX_BOUNCER"))
    list.push_back({DbKind::Postgres, "PgBouncerDroppingOptions", QStringLiteral("PG_SQL"), true,
                    false, false, "MAT318_PG_LAX_BOUNCER"});
  return list;
}

#define MAT_POOLER_BACKENDS \
  ::testing::ValuesIn(::mat::test::poolerBackends()), ::mat::test::dbBackendName

inline std::string dbBackendName(const ::testing::TestParamInfo<DbBackend>& info) {
  return info.param.name;
}

#define MAT_DB_BACKENDS \
  ::testing::ValuesIn(::mat::test::availableBackends()), ::mat::test::dbBackendName

// One fresh database on one backend, removed again when the context goes.
class DbContext {
 public:
  DbContext(const DbBackend& backend, const QStringList& schemas = {"main", "menu", "msg"})
      : backend_(backend) {
    if (backend.kind == DbKind::Sqlite || backend.kind == DbKind::OdbcSqlite) {
      path_ = tmp_.filePath(QStringLiteral("db.mdb"));
      createDatabaseFile(path_);
      connStr_ = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path_ + u';';
      if (backend.kind == DbKind::OdbcSqlite) connStr_ = odbcConnectionString(backend.kind, path_);
    } else {
      const QString base = qEnvironmentVariable(backend.connEnv);
      schema_ = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                           QLatin1Char('0'));
      admin_ = std::make_shared<Connection>();
      admin_->Open(base);
      admin_->Execute(QStringLiteral("CREATE SCHEMA ") + schema_);
      connStr_ = base + QStringLiteral(";Search Path=") + schema_;
      if (backend.kind == DbKind::OdbcPostgres)
        connStr_ = odbcConnectionString(backend.kind, base, schema_);
    }
    auto cnn = connect();
    for (const QString& s : schemas) applySchema(*cnn, s, sourceSchemaFolder());
  }
  ~DbContext() {
    if (admin_) {
      try {
        admin_->Execute(QStringLiteral("DROP SCHEMA ") + schema_ + QStringLiteral(" CASCADE"));
      } catch (...) {
      }
    }
  }
  DbContext(const DbContext&) = delete;
  DbContext& operator=(const DbContext&) = delete;

  const DbBackend& backend() const { return backend_; }
  // The connection string of the fresh database (password included on PostgreSQL).
  QString connectionString() const { return connStr_; }
  // The SQLite file (empty on PostgreSQL).
  QString filePath() const { return path_; }
  // A new open connection with no statement time-out.
  std::shared_ptr<Connection> connect() const {
    auto cnn = std::make_shared<Connection>();
    cnn->setCommandTimeout(0);
    cnn->Open(connStr_);
    return cnn;
  }

 private:
  DbBackend backend_;
  QTemporaryDir tmp_;
  QString path_;
  QString schema_;
  QString connStr_;
  std::shared_ptr<Connection> admin_;
};

// MatTest with a fresh database per test: db (the context) and cnn (an open connection,
// also installed as gvCnt, with gvCntStr and gvDBType set).
class DbTest : public MatTest, public ::testing::WithParamInterface<DbBackend> {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    db = std::make_unique<DbContext>(GetParam());
    cnn = db->connect();
    gvCnt = cnn;
    gvCntStr = db->connectionString();
    gvDBType = GetParam().dbType;
  }
  void TearDown() override {
    gvCnt.reset();
    cnn.reset();
    db.reset();
    MatTest::TearDown();
  }
  // The database is PostgreSQL, reached natively or through ODBC.
  bool isPostgres() const {
    return GetParam().kind == DbKind::Postgres || GetParam().kind == DbKind::OdbcPostgres;
  }
  bool isOdbc() const {
    return GetParam().kind == DbKind::OdbcSqlite || GetParam().kind == DbKind::OdbcPostgres;
  }

  std::unique_ptr<DbContext> db;
  std::shared_ptr<Connection> cnn;
};

// ---- Access (Jet) files --------------------------------------------------------------
// tests/data/jet holds the demo suite's main, menu and catalogue databases as Access
// (Jet 4) files (MAT318.MDB, OXMENU.MDB, OXMSG.MDB) and, under source/, the SQLite files
// they were made from (MAT318.sqlite ...): what an Access file reads as must equal these.

inline QString jetFixtureFolder() {
  return QDir::cleanPath(QStringLiteral(MAT318_SOURCE_TREE "/tests/data/jet"));
}

// The connection string the suite writes for a database file.
inline QString fileConnectionString(const QString& path) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';';
}

// Copies a fixture file (a name under tests/data/jet, "MAT318.MDB" or
// "source/MAT318.sqlite") into folder as asName (default: its own name), writable, and
// returns the copy's path.
inline QString copyJetFixture(const QString& name, const QString& folder,
                              const QString& asName = {}) {
  const QString to = folder + u'/' + (asName.isEmpty() ? QFileInfo(name).fileName() : asName);
  QFile::remove(to);
  if (!QFile::copy(jetFixtureFolder() + u'/' + name, to)) return {};
  QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
  return to;
}

// Every row of a table, ordered by RNo, as one text line per row: each column's name,
// its type code (when withTypes) and its value; NULL and empty text told apart, floating
// values with all their digits. Two databases hold the same data when these are equal.
inline QStringList tableRowTexts(Connection& cnn, const QString& table, bool withTypes = true) {
  QStringList rows;
  auto rs = cnn.Execute(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY RNo"));
  while (!rs->Eof()) {
    QString line;
    for (int i = 0; i < rs->columnCount(); ++i) {
      const QVariant v = rs->value(i);
      line += rs->columnName(i).toLower();
      if (withTypes) line += u':' + QString::number(rs->columnType(i));
      line += u'=';
      if (v.isNull())
        line += QStringLiteral("NULL");
      else if (v.typeId() == QMetaType::Double)
        line += QString::number(v.toDouble(), 'g', 17);
      else
        line += u'[' + v.toString() + u']';
      line += u' ';
    }
    rows << line;
    rs->MoveNext();
  }
  return rows;
}

// The tables of a SQLite database, by name.
inline QStringList sqliteTableNames(Connection& cnn) {
  QStringList tables;
  auto list = cnn.Execute(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
      "ORDER BY name"));
  for (; !list->Eof(); list->MoveNext()) tables << list->value(0).toString();
  return tables;
}

// The Access file's context: the demo data read through its snapshot (DbKind::Jet), or
// the SQLite file it was made from (DbKind::Sqlite), each a private copy. Runs only when
// onceContexts().
inline std::vector<DbBackend> jetContexts() {
  std::vector<DbBackend> list;
  list.push_back({DbKind::Sqlite, "SQLite", QStringLiteral("ACCESS"), false, true, false});
  if (onceContexts())
    list.push_back({DbKind::Jet, "Jet", QStringLiteral("ACCESS"), false, true, true});
  return list;
}

#define MAT_JET_CONTEXTS ::testing::ValuesIn(::mat::test::jetContexts()), ::mat::test::dbBackendName

// One suite database ("MAT318", "OXMENU" or "OXMSG") of a jetContexts() context, copied
// into a temporary folder.
class JetFixtureDb {
 public:
  JetFixtureDb(const DbBackend& backend, const QString& base) {
    path_ = backend.kind == DbKind::Jet
                ? copyJetFixture(base + QStringLiteral(".MDB"), tmp_.path())
                : copyJetFixture(QStringLiteral("source/") + base + QStringLiteral(".sqlite"),
                                 tmp_.path(), base + QStringLiteral(".MDB"));
  }
  QString path() const { return path_; }
  QString connectionString() const { return fileConnectionString(path_); }
  std::shared_ptr<Connection> connect() const {
    auto cnn = std::make_shared<Connection>();
    cnn->setCommandTimeout(0);
    cnn->Open(connectionString());
    return cnn;
  }

 private:
  QTemporaryDir tmp_;
  QString path_;
};

}  // namespace mat::test
