// The PostgreSQL connection when the server misbehaves: a statement that runs too long,
// a backend that freezes, a session the server drops; and the forms of connection
// string that name several servers. Real server, real backend processes.
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include "db/client.h"
#include "db/connection_string.h"
#include "support/db_fixture.h"

namespace mat {
namespace {

using namespace Qt::Literals::StringLiterals;

class PgSession : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    if (qEnvironmentVariableIsEmpty("MAT318_PG_CONN")) GTEST_SKIP() << "no PostgreSQL server";
    conn = qEnvironmentVariable("MAT318_PG_CONN");
    admin = open(conn, 0);
  }
  static std::shared_ptr<Connection> open(const QString& connStr, long commandTimeout) {
    auto c = std::make_shared<Connection>();
    c->setConnectionTimeout(5);
    c->setCommandTimeout(commandTimeout);
    c->Open(connStr);
    return c;
  }
  static int backendPid(Connection& c) {
    return c.Execute(u"SELECT pg_backend_pid()"_s)->value(0).toInt();
  }
  // The error number and text of a statement that must fail.
  static RunError failure(Connection& c, const QString& sql) {
    try {
      c.Execute(sql);
    } catch (const RunError& e) {
      return e;
    }
    ADD_FAILURE() << "no error from " << sql.toStdString();
    return RunError(0, {});
  }
  QString conn;
  std::shared_ptr<Connection> admin;
};

TEST_F(PgSession, ALongStatementIsCancelledAndTheConnectionGoesOn) {
  auto c = open(conn, 1);
  const RunError e = failure(*c, u"SELECT pg_sleep(60)"_s);
  EXPECT_NE(e.number(), errConnectionLost);
  EXPECT_EQ(c->Errors().Item(0).SQLState, u"57014"_s) << e.description().toStdString();
  EXPECT_EQ(c->Execute(u"SELECT 7"_s)->value(0).toInt(), 7);
}

TEST_F(PgSession, AFrozenServerEndsTheConnectionAndTheNextStatementReconnects) {
  auto c = open(conn, 1);
  const int pid = backendPid(*c);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  const RunError e = failure(*c, u"SELECT 1"_s);
  ::kill(pid, SIGCONT);
  EXPECT_EQ(e.number(), errConnectionLost) << e.description().toStdString();
  EXPECT_TRUE(e.description().contains(u"cancel"_s)) << e.description().toStdString();
  // The next statement opens a new session on the same string.
  EXPECT_EQ(c->Execute(u"SELECT 8"_s)->value(0).toInt(), 8);
  EXPECT_NE(backendPid(*c), pid);
}

TEST_F(PgSession, ADroppedSessionFailsTheWriteInFlightOnceAndReconnects) {
  auto c = open(conn, 30);
  c->Execute(u"CREATE TEMP TABLE gone (n int)"_s);  // dies with the session
  c->Execute(u"CREATE TABLE IF NOT EXISTS pg_session_kept (n int)"_s);
  c->Execute(u"DELETE FROM pg_session_kept"_s);
  c->BeginTrans();
  c->Execute(u"INSERT INTO pg_session_kept VALUES (1)"_s);
  admin->Execute(u"SELECT pg_terminate_backend(%1)"_s.arg(backendPid(*c)));
  RunError lost(0, {});
  try {
    c->CommitTrans();
  } catch (const RunError& e) {
    lost = e;
  }
  EXPECT_EQ(lost.number(), errConnectionLost) << lost.description().toStdString();
  EXPECT_EQ(c->Errors().Item(0).Number, errConnectionLost);
  c->RollbackTrans();
  EXPECT_FALSE(c->inTransaction());
  // Reconnected: a new session (the temporary table went with the old one), and the
  // write that was in flight is not there.
  failure(*c, u"SELECT * FROM gone"_s);
  EXPECT_EQ(c->Errors().Item(0).SQLState, u"42P01"_s);
  EXPECT_EQ(c->Execute(u"SELECT count(*) FROM pg_session_kept"_s)->value(0).toInt(), 0);
  c->Execute(u"DROP TABLE pg_session_kept"_s);
}

// Through the pooler every statement the program sends, COMMIT included, is bounded by the
// command time-out on the client: a server connection that stops answering under a COMMIT
// is given up (cancel, then the connection) instead of holding the program for ever.
TEST_F(PgSession, ACommitThroughThePoolerIsBoundedAndNoStartupParameterIsRefused) {
  if (!test::onceContexts() || qEnvironmentVariableIsEmpty("MAT318_PG_BOUNCER"))
    GTEST_SKIP() << "no test cluster";
  auto c = open(qEnvironmentVariable("MAT318_PG_BOUNCER"), 2);
  c->Execute(u"CREATE TABLE IF NOT EXISTS pg_session_commit (n int)"_s);
  c->BeginTrans();
  c->Execute(u"INSERT INTO pg_session_commit VALUES (1)"_s);
  const int pid = backendPid(*c);  // the server connection the transaction holds
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  QElapsedTimer t;
  t.start();
  RunError lost(0, {});
  try {
    c->CommitTrans();
  } catch (const RunError& e) {
    lost = e;
  }
  const qint64 took = t.elapsed();
  ::kill(pid, SIGCONT);
  open(qEnvironmentVariable("MAT318_PG_PRIMARY"), 0)
      ->Execute(u"SELECT pg_terminate_backend(%1)"_s.arg(pid));
  EXPECT_EQ(lost.number(), errConnectionLost) << lost.description().toStdString();
  EXPECT_FALSE(lost.description().contains(u'\n')) << lost.description().toStdString();
  EXPECT_LT(took, 2000 + 10000);  // the command time-out, the cancel's wait and the give-up's
  c->RollbackTrans();

  // The pooler refuses startup parameters it does not know: none was ever sent.
  QFile log(qEnvironmentVariable("MAT318_PG_CLUSTER") + u"/bouncer.log"_s);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_FALSE(log.readAll().contains("unsupported startup parameter"));
}

// Several hosts, libpq's own keys and the URI form reach the server the string names; a
// host that does not answer is passed over.
TEST_F(PgSession, StringsNamingSeveralServersGoToLibpqAsWritten) {
  const QString port = connectionStringValue(conn, {"Port"}).value_or(QString());
  const QString user = connectionStringValue(conn, {"User ID"}).value_or(QString());
  const QString pw = connectionStringValue(conn, {"Password"}).value_or(QString());
  const QString db = connectionStringValue(conn, {"Database"}).value_or(QString());
  const QString deadPort = u"1"_s;  // nothing listens on port 1
  const QString strings[] = {
      u"Provider=PostgreSQL;Host=127.0.0.1,127.0.0.1;Port=%1,%2;Database=%3;User ID=%4;Password=%5;"
      "target_session_attrs=read-write"_s.arg(deadPort, port, db, user, pw),
      u"Provider=PostgreSQL;Data Source=postgresql://%4@127.0.0.1:%1,127.0.0.1:%2/%3"
      "?target_session_attrs=any;Password=%5"_s.arg(deadPort, port, db, user, pw),
      u"postgresql://%3:%4@127.0.0.1:%1/%2?application_name=MAT318"_s.arg(port, db, user, pw),
  };
  for (const QString& s : strings) {
    SCOPED_TRACE(maskPasswords(s).toStdString());
    EXPECT_FALSE(maskPasswords(s).contains(pw));
    auto c = open(s, 30);
    EXPECT_EQ(c->Execute(u"SELECT current_database()"_s)->value(0).toString(), db);
    EXPECT_EQ(c->Property(u"Data Source"_s).toString(), u"127.0.0.1"_s);
    EXPECT_FALSE(c->readOnly());
  }
}

}  // namespace
}  // namespace mat
