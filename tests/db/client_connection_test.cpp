// Opening connections, running statements and the error list, on every backend.
#include <QFile>

#include "support/db_fixture.h"

namespace mat::test {
namespace {

// Each test runs on an open cnn to a database of the current backend.
class ClientConnection : public DbTest {};

TEST_P(ClientConnection, OpensWithProviderDataSourceAndTimeouts) {
  auto c = std::make_shared<Connection>();
  // Timeouts may be set while the connection is still closed.
  c->setConnectionTimeout(10);
  c->setCommandTimeout(0);
  EXPECT_EQ(c->State(), adStateClosed);
  c->Open(db->connectionString(), QString(), QString());
  EXPECT_EQ(c->State(), adStateOpen);
  EXPECT_EQ(c->ConnectionString(), db->connectionString());
  // Provider and Data Source depend on the backend: ODBC reports MSDASQL with its server or file,
  // PostgreSQL its server address, and the file backend its path. Property names match in any
  // case.
  if (isOdbc()) {
    EXPECT_EQ(c->Provider(), "MSDASQL");
    EXPECT_EQ(c->Property("Data Source").toString(), isPostgres() ? "127.0.0.1" : db->filePath());
  } else if (isPostgres()) {
    EXPECT_EQ(c->Provider(), "PostgreSQL");
    EXPECT_EQ(c->Property("Data Source").toString(), "127.0.0.1");
  } else {
    EXPECT_EQ(c->Provider(), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(c->Property("data source").toString(), db->filePath());
  }
  c->Close();
  EXPECT_EQ(c->State(), adStateClosed);
}

TEST_P(ClientConnection, ExecuteCountsAffectedRows) {
  // n starts at -5 so a count that is never written would fail.
  long n = -5;
  cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('U', 'A', 'x')", &n);
  EXPECT_EQ(n, 1);
  cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('U', 'B', 'y')", &n);
  auto rs = cnn->Execute("UPDATE xxCODE SET Dscp = 'z' WHERE CodeType = 'U'", &n);
  EXPECT_EQ(n, 2);
  // A statement that returns no rows still gives a recordset, closed and at Eof.
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_TRUE(rs->Eof());
  cnn->Execute("UPDATE xxCODE SET Dscp = 'z' WHERE CodeType = 'none'", &n);
  EXPECT_EQ(n, 0);  // what makes SetParamValue insert instead
  cnn->Execute("DELETE FROM xxCODE WHERE Code = 'A'", &n);
  EXPECT_EQ(n, 1);
  rs = cnn->Execute("SELECT Code FROM xxCODE");
  EXPECT_EQ(rs->State(), adStateOpen);
}

TEST_P(ClientConnection, FailingStatementThrowsDriverErrorWithStatementAndFillsErrors) {
  const QString sql = "SELECT * FROM NoSuchTable";
  try {
    cnn->Execute(sql);
    FAIL() << "no error";
  } catch (const RunError& e) {
    // The error carries the driver's number, a description naming the table, the statement text,
    // and the backend as its source.
    EXPECT_NE(e.number(), 0);
    EXPECT_TRUE(e.description().contains("nosuchtable", Qt::CaseInsensitive))
        << e.description().toStdString();
    EXPECT_EQ(e.sql(), sql);
    EXPECT_EQ(e.source(), isPostgres() ? "PostgreSQL" : "SQLite");
    // The connection's error list holds exactly this one error, with a five-character SQLSTATE;
    // 42P01 is PostgreSQL's undefined-table state.
    ASSERT_EQ(cnn->Errors().Count(), 1);
    const DbError& d = cnn->Errors()[0];
    EXPECT_EQ(d.Number, e.number());
    EXPECT_EQ(d.Description, e.description());
    EXPECT_EQ(d.SQLState.size(), 5);
    if (isPostgres()) {
      EXPECT_EQ(d.SQLState, "42P01");
    }
  }
  cnn->Execute("SELECT 1");
  EXPECT_EQ(cnn->Errors().Count(), 0);  // a success clears the list
}

TEST_P(ClientConnection, RefusesStackedStatements) {
  long n = 0;
  // Two statements in one text are refused as a whole: neither runs, so xxNO still exists.
  EXPECT_THROW(cnn->Execute("DELETE FROM xxCODE; DROP TABLE xxNO", &n), RunError);
  auto rs = cnn->Execute("SELECT count(*) FROM xxNO");  // still there
  EXPECT_FALSE(rs->Eof());
}

TEST_P(ClientConnection, ClosedConnectionRefusesExecute) {
  Connection c;
  try {
    // A Connection that was never opened refuses to run anything.
    c.Execute("SELECT 1");
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errObjectClosed);
  }
}

TEST_P(ClientConnection, ServerTimeQueryGivesADate) {
  // Each backend has its own way to ask for the server's time.
  const QString sql = isPostgres() ? "SELECT now() AS SysDate" : "Select Now() as SysDate";
  auto rs = cnn->Execute(sql);
  ASSERT_FALSE(rs->Eof());
  const QVariant v = rs->Fields(0).Value();
  EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
  // The server clock must be within two minutes of the local one, and the field must report a
  // timestamp type.
  EXPECT_LT(std::abs(v.toDateTime().secsTo(QDateTime::currentDateTime())), 120);
  EXPECT_EQ(rs->Fields(0).Type(), adDBTimeStamp);
}

INSTANTIATE_TEST_SUITE_P(Db, ClientConnection, MAT_DB_BACKENDS);

// Opening failures that do not need a database.
class ClientOpenFailure : public MatTest {};

TEST_F(ClientOpenFailure, TableOfRefusedConnectionStrings) {
  const QString missing = tmpPath("missing.mdb");
  QFile notDb(tmpPath("text.mdb"));
  ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
  // A file with text content under a database name, which must be refused as no database.
  notDb.write("this is not a database file, just some text.................................");
  notDb.close();
  struct Case {
    const char* shows;
    QString connStr;
    long number;
  };
  // A number of -1 accepts any error number. Passwords are given so the test can show they never
  // reach the description.
  const Case cases[] = {
      {"missing file is not created", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing,
       14},
      {"a file that is no database",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + notDb.fileName(), 26},
      {"no data source", "Provider=Microsoft.Jet.OLEDB.4.0;", 14},
      // Through ODBC: the driver's error (FreeTDS finds no server on port 1, no data source x).
      {"SQL Server provider", "Provider=SQLOLEDB;Data Source=127.0.0.1,1;Password=s3cret", -1},
      {"Oracle provider without an Oracle driver", "Provider=MSDAORA;Data Source=x;PWD=s3cret",
       errProviderNotAvailable},
      {"unknown ODBC data source", "Provider=MSDASQL;DSN=x;PWD=s3cret", -1},
      {"no provider", "Data Source=x", errProviderNotAvailable},
      {"PostgreSQL server not reachable",
       "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=s3cret", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Connection cnn;
    // A short timeout keeps unreachable servers from stalling the test.
    cnn.setConnectionTimeout(3);
    try {
      cnn.Open(c.connStr);
      ADD_FAILURE() << "opened";
    } catch (const RunError& e) {
      if (c.number >= 0) {
        // Only the low byte of each expected number is compared.
        EXPECT_EQ(e.number() & 0xff, c.number & 0xff) << e.description().toStdString();
      }
      EXPECT_FALSE(e.description().contains("s3cret"));
      // Each failed Open leaves exactly one error in the list and the connection closed.
      EXPECT_EQ(cnn.Errors().Count(), 1);
    }
    EXPECT_EQ(cnn.State(), adStateClosed);
  }
  // Opening a missing file must not create it.
  EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ClientOpenFailure, OpenFromProviderAndProperties) {
  // A connection can be opened from a provider and properties set one by one instead of from a
  // string.
  const QString path = tmpPath("p.mdb");
  createDatabaseFile(path);
  Connection cnn;
  cnn.setProvider("Microsoft.Jet.OLEDB.4.0");
  cnn.setProperty("Data Source", path);
  cnn.Open();
  EXPECT_EQ(cnn.State(), adStateOpen);
  EXPECT_EQ(cnn.Property("Data Source").toString(), path);

  Connection sql;
  sql.setProvider("SQLOLEDB");
  // The server address and port are joined by a comma.
  sql.setProperty("Data Source", "127.0.0.1,1");
  sql.setProperty("Password", "s3cret");
  sql.setConnectionTimeout(3);
  try {
    sql.Open();
    FAIL();
  } catch (const RunError& e) {
    // Built into a SQL Server string and tried through FreeTDS: nothing listens on port 1.
    EXPECT_EQ(e.source(), "ODBC");
    // The password stays out of the description here too.
    EXPECT_FALSE(e.description().contains("s3cret"));
  }
  EXPECT_EQ(sql.State(), adStateClosed);
}

}  // namespace
}  // namespace mat::test

namespace mat::test {
namespace {

TEST_F(ClientOpenFailure, SchemaLoaderAndFileCreationRefusals) {
  const QString path = tmpPath("s.mdb");
  createDatabaseFile(path);
  // Creating a file where a database already exists throws rather than overwriting it.
  EXPECT_THROW(createDatabaseFile(path), RunError);  // never overwrites a database
  Connection cnn;
  cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  try {
    // A schema name with no file gives errFileNotFound.
    applySchema(cnn, "nosuch", sourceSchemaFolder());
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errFileNotFound);
  }
  // Applying msg creates the empty Msg table; a second apply fails because the table already
  // exists.
  applySchema(cnn, "msg", sourceSchemaFolder());
  EXPECT_THROW(applySchema(cnn, "msg", sourceSchemaFolder()), RunError);  // table exists
  EXPECT_TRUE(cnn.Execute("SELECT MsgID, MsgText FROM Msg")->Eof());
}

}  // namespace
}  // namespace mat::test
