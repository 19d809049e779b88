// What only the ODBC backend does: the connection strings the suite writes mapped for the
// driver manager, a real FreeTDS connection attempt, refusals of bad sources, and values
// that test a driver's limits (texts longer than a bound buffer, NULL in every column
// kind, a driver that fails in the middle of a row set, a statement time-out), run on
// every context so the ODBC ones are held to the native backends' answers.
#include <QElapsedTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/values.h"
#include "db/odbc/odbc_connstr.h"
#include "suite/connect.h"
#include "support/db_fixture.h"

namespace mat::test {
namespace {

QString mapped(const QString& connStr, const QString& user = {}, const QString& password = {}) {
  const QString provider = connectionStringValue(connStr, {"Provider"}).value_or(QString());
  return maskPasswords(
      detail::odbcTarget(ParsedConnectionString(connStr), provider, user, password).odbc);
}

TEST(OdbcConnectionStrings, SuiteStringsMapForTheDriverManager) {
  struct Case {
    const char* what;
    QString in;
    QString out;
  };
  const Case cases[] = {
      {"SQL Server by host",
       "Provider=SQLOLEDB;Data Source=db1;Initial Catalog=ERP;User ID=sa;Password=x;y",
       "Driver=FreeTDS;Server=db1;Database=ERP;UID=sa;PWD=****;ClientCharset=UTF-8;TDS_Version=7."
       "4;"},
      {"port after a comma, tcp: prefix",
       "Provider=SQLOLEDB.1;Data Source=tcp:10.0.0.5,1533;Initial Catalog=ERP;User "
       "ID=sa;Password=p",
       "Driver=FreeTDS;Server=10.0.0.5;Port=1533;Database=ERP;UID=sa;PWD=****;ClientCharset=UTF-8;"
       "TDS_Version=7.4;"},
      {"named instance", "Provider=SQLNCLI11;Server=HQ\\SQLEXPRESS;Database=ERP;UID=u;PWD=p",
       "Driver=FreeTDS;Server=HQ\\SQLEXPRESS;Database=ERP;UID=u;PWD=****;ClientCharset=UTF-8;TDS_"
       "Version=7.4;"},
      {"this machine", "Provider=MSOLEDBSQL;Data Source=(local);Initial Catalog=ERP;User ID=u",
       "Driver=FreeTDS;Server=127.0.0.1;Database=ERP;UID=u;ClientCharset=UTF-8;TDS_Version=7.4;"},
      {"password with ; and braces",
       "Provider=SQLOLEDB;Data Source=.;Initial Catalog=ERP;User ID=u;Password=\"a;b}c\"",
       "Driver=FreeTDS;Server=127.0.0.1;Database=ERP;UID=u;PWD=****;ClientCharset=UTF-8;TDS_"
       "Version=7.4;"},
      {"the string's own protocol version",
       "Provider=SQLOLEDB;Data Source=db1;User ID=u;TDS_Version=7.2",
       "Driver=FreeTDS;Server=db1;UID=u;ClientCharset=UTF-8;TDS_Version=7.2;"},
      {"ODBC string passed on, OLE DB login keys renamed",
       "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=h;Database=d;User ID=u;Password=p",
       "Driver=PostgreSQL Unicode;Server=h;Database=d;UID=u;PWD=****;"},
      {"data source name alone", "Provider=MSDASQL.1;Data Source=Sales", "DSN=Sales;"},
      {"no provider", "DSN=Sales;UID=u;PWD=p", "DSN=Sales;UID=u;PWD=****;"},
      {"Oracle through a data source",
       "Provider=MSDAORA;Data Source=ORCL;User ID=scott;Password=tiger",
       "DSN=ORCL;UID=scott;PWD=****;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mapped(c.in).toStdString(), c.out.toStdString());
  }
  // A password with ";" reaches the driver braced, whole.
  EXPECT_TRUE(detail::odbcTarget(
                  ParsedConnectionString("Provider=SQLOLEDB;Data Source=h;Password=\"a;b}c\""),
                  "SQLOLEDB", {}, {})
                  .odbc.contains("PWD={a;b}}c};"));
  // Open's user and password win over the string's.
  EXPECT_EQ(mapped("Provider=MSDASQL;DSN=S;UID=a;PWD=b", "u2", "p2"), "DSN=S;UID=u2;PWD=****;");
}

TEST(OdbcConnectionStrings, IntegratedSecurityAndMissingServerAreRefusedClearly) {
  for (const char* s : {"Provider=SQLOLEDB;Data Source=db1;Integrated Security=SSPI",
                        "Provider=SQLNCLI11;Server=db1;Trusted_Connection=yes"}) {
    SCOPED_TRACE(s);
    Connection c;
    try {
      c.Open(s);
      FAIL() << "opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), errBadConnectionString);
      EXPECT_TRUE(e.description().contains("User ID and Password of a SQL Server login"))
          << e.description().toStdString();
    }
  }
  Connection c;
  EXPECT_THROW(c.Open("Provider=SQLOLEDB;Initial Catalog=ERP;User ID=sa;Password=x"), RunError);
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Driver contexts: the real drivers.
class OdbcDrivers : public MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    if (!onceContexts()) GTEST_SKIP() << "driver contexts run with MAT318_ONCE_CONTEXTS";
  }
  // The error of opening connStr, which must fail.
  RunError openError(const QString& connStr, long timeout = 5) {
    Connection c;
    c.setConnectionTimeout(timeout);
    try {
      c.Open(connStr);
    } catch (const RunError& e) {
      EXPECT_EQ(c.Errors().Count(), 1);
      return e;
    }
    ADD_FAILURE() << "opened " << connStr.toStdString();
    return RunError(0, {});
  }
};

TEST_F(OdbcDrivers, SqlServerOnAClosedPortFailsWithinTheConnectionTimeout) {
  QElapsedTimer clock;
  clock.start();
  const RunError e =
      openError(QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;Initial Catalog=ERP;"
                               "User ID=sa;Password=Secret-77")
                    .arg(closedPort()),
                3);
  EXPECT_LT(clock.elapsed(), 3000 + 2000);
  EXPECT_EQ(e.source(), "ODBC");
  EXPECT_TRUE(e.description().contains("connect", Qt::CaseInsensitive))
      << e.description().toStdString();
  EXPECT_FALSE(e.description().contains("Secret-77"));
}

// A server that accepts the connection and never answers the login: the start fails within
// the connection time-out and a margin, naming the server, whichever way the string names it.
TEST_F(OdbcDrivers, ASilentServerFailsWithinTheConnectionTimeout) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 16), 0);  // the kernel accepts; nobody ever reads or answers
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  const QString forms[] = {
      QStringLiteral(
          "Provider=SQLOLEDB;Data Source=127.0.0.1,%1;Initial Catalog=ERP;User ID=sa;Password=p")
          .arg(port),
      QStringLiteral(
          "Provider=MSDASQL;Driver=FreeTDS;Server=127.0.0.1;Port=%1;TDS_Version=auto;UID=sa;PWD=p")
          .arg(port),
  };
  for (const QString& form : forms) {
    SCOPED_TRACE(form.toStdString());
    QElapsedTimer clock;
    clock.start();
    const RunError e = openError(form, 2);
    EXPECT_LT(clock.elapsed(), 2000 + 5000);
    EXPECT_TRUE(e.description().contains("127.0.0.1")) << e.description().toStdString();
  }
  ::close(fd);
}

TEST_F(OdbcDrivers, UnknownDriverDataSourceOrOracleDriverIsAClearError) {
  struct Case {
    const char* in;
    const char* says;
  };
  const Case cases[] = {
      {"Provider=MSDASQL;Driver={No Such Driver};Database=x", "Can't open lib 'No Such Driver'"},
      {"Provider=MSDASQL;DSN=NoSuchSource", "Data source name not found"},
      {"DSN=NoSuchSource;PWD=Secret-77", "Data source name not found"},
      {"Provider=MSDAORA;Data Source=ORCL;User ID=scott;Password=Secret-77",
       "No Oracle ODBC driver is installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const RunError e = openError(c.in);
    EXPECT_TRUE(e.description().contains(c.says)) << e.description().toStdString();
    EXPECT_FALSE(e.description().contains("Secret-77"));
  }
  // A database file that is not there is not created by the driver.
  QTemporaryDir tmp;
  const QString missing = tmp.filePath("none.mdb");
  openError(odbcConnectionString(DbKind::OdbcSqlite, missing));
  EXPECT_FALSE(QFile::exists(missing));
}

class OdbcValues : public DbTest {
 protected:
  // A table with a column of every kind the client reads.
  void createKinds() {
    cnn->Execute(
        isPostgres()
            ? "CREATE TABLE kinds (i INTEGER, b BIGINT, n NUMERIC(14,4), f DOUBLE PRECISION, d "
              "DATE, "
              "t TIMESTAMP, c CHAR(4), v VARCHAR(10), x TEXT, bl BYTEA)"
            : "CREATE TABLE kinds (i INTEGER, b BIGINT, n NUMERIC(14,4), f DOUBLE, d DATE, "
              "t DATETIME, c CHAR(4), v VARCHAR(10), x TEXT, bl BLOB)");
  }
};

TEST_P(OdbcValues, NullInEveryColumnKindReadsAsNull) {
  createKinds();
  cnn->Execute("INSERT INTO kinds (i) VALUES (NULL)");
  cnn->Execute("INSERT INTO kinds (i, b, n, f, d, t, c, v, x) VALUES (1, 2, 3.5, 4.25, " +
               QString(isPostgres() ? "'2024-03-05', '2024-03-05 08:05:09'"
                                    : "'2024/03/05 00:00:00', '2024/03/05 08:05:09'") +
               ", 'ab', 'cd', 'ef')");
  auto rs = cnn->Execute("SELECT * FROM kinds ORDER BY i");
  ASSERT_FALSE(rs->Eof());
  // PostgreSQL sorts NULL last.
  if (isPostgres()) rs->MoveNext();
  for (int i = 0; i < rs->columnCount(); ++i) {
    SCOPED_TRACE(rs->columnName(i).toStdString());
    EXPECT_TRUE(rs->Fields(i).Value().isNull());
    EXPECT_TRUE(rs->view(i).isNull());
    EXPECT_EQ(valueText(rs->Fields(i).Value()), "");
  }
  rs = cnn->Execute("SELECT i, b, n, f, d, t, v FROM kinds WHERE i = 1");
  const char* expected[] = {"1", "2", "3.5", "4.25", "2024/03/05", "2024/03/05 08:05:09", "cd"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rs->view(i).text(), expected[i]) << i;
}

TEST_P(OdbcValues, LongTextsAndBig5BackslashCharactersComeBackWhole) {
  createKinds();
  // 許功蓋 end in the byte 0x5C in Big5, the backslash itself; the text runs far past any
  // bound buffer.
  QString text = QStringLiteral("許功蓋\\ 'quoted' ");
  while (text.size() < 100000) text += text;
  Command cmd;
  cmd.ActiveConnection = cnn;
  cmd.CommandText = "INSERT INTO kinds (i, v, x) VALUES (?, ?, ?)";
  cmd.Parameters().Append(Command::CreateParameter("", adInteger, adParamInput, 0, 7));
  cmd.Parameters().Append(Command::CreateParameter("", adVarWChar, adParamInput, 10, "許功蓋\\"));
  cmd.Parameters().Append(Command::CreateParameter("", adVarWChar, adParamInput, 0, text));
  cmd.Execute();
  auto rs = cnn->Execute("SELECT v, x, i FROM kinds WHERE v = '許功蓋\\'");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields("v").Value().toString(), "許功蓋\\");
  EXPECT_EQ(rs->Fields("x").Value().toString().size(), text.size());
  EXPECT_EQ(rs->Fields("x").Value().toString(), text);
  EXPECT_EQ(rs->view(1).text(), text);
  EXPECT_EQ(rs->Fields("i").Value().toInt(), 7);
}

TEST_P(OdbcValues, DriverFailingInTheMiddleOfARowSetIsReported) {
  // The third row fails on the server or in the engine: the error surfaces at Execute or
  // at the step that reaches it, never as a short row set taken for whole.
  const QString sql =
      isPostgres() ? "SELECT 10 / (3 - x) AS q FROM generate_series(1, 5) AS x"
                   : "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 5) "
                     "SELECT CASE WHEN x = 3 THEN json('not json') ELSE x END AS q FROM s";
  int rows = 0;
  EXPECT_THROW(
      {
        for (auto rs = cnn->Execute(sql); !rs->Eof(); rs->MoveNext()) ++rows;
      },
      RunError);
  EXPECT_LE(rows, 2);
  EXPECT_EQ(cnn->Errors().Count(), 1);
}

TEST_P(OdbcValues, LongQueryStopsAtTheCommandTimeout) {
  if (!isPostgres()) GTEST_SKIP() << "SQLite has no sleeping statement";
  cnn->setCommandTimeout(1);
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(cnn->Execute("SELECT pg_sleep(5)"), RunError);
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_EQ(cnn->Errors().Count(), 1);
  // The connection goes on working.
  EXPECT_EQ(cnn->Execute("SELECT 1")->Fields(0).Value().toInt(), 1);
}

TEST_P(OdbcValues, DialectComesFromTheConnection) {
  SetDBType(cnn.get());
  EXPECT_EQ(gvDBType, GetParam().dbType);
}

INSTANTIATE_TEST_SUITE_P(Db, OdbcValues, MAT_DB_BACKENDS);

TEST(OdbcDialect, ProductReportedByTheDriverGivesTheDialectOfAnOdbcSource) {
  struct Case {
    const char* provider;
    const char* cntStr;
    const char* dbms;
    const char* key;
  };
  const Case cases[] = {
      {"MSDASQL", "DSN=x", "PostgreSQL", "POSTGRE"},
      {"MSDASQL", "DSN=x", "Microsoft SQL Server", "SQLOLED"},
      {"MSDASQL", "DSN=x", "Oracle", "MSDAORA"},
      {"MSDASQL", "DSN=x", "SQLite", "MICROSO"},
      {"MSDASQL", "DSN=x", "MySQL", "ANSISQL"},
      {"MSDASQL", "Driver={MDBTools};DBQ=/x.mdb", "MDBTOOLS", "ANSISQL"},
      {"MSDASQL", "DSN=x", "", "MSDASQL"},
      {"SQLOLEDB", "Data Source=x", "PostgreSQL", "SQLOLED"},           // the provider says it
      {"MSDASQL", "Driver={PostgreSQL Unicode}", "SQLite", "POSTGRE"},  // the string says it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dbms);
    EXPECT_EQ(dialectKey(c.provider, c.cntStr, c.dbms), c.key);
  }
}

}  // namespace
}  // namespace mat::test
