// A driver call that fails where its answer decides what the session does next (how many
// columns a result has, whether the session commits by itself, the functions the program's
// SQL calls): the failure is the driver's error, never taken for a good answer, and the
// connection is given up, so the next statement runs on a new session.
#include <functional>

#include "driver_faults.h"
#include "support/db_fixture.h"

namespace mat::test {
namespace {

class DriverFailures : public DbTest {
 protected:
  // A temporary table lives as long as its session: gone once the connection is new.
  void markSession() { cnn->Execute("CREATE TEMP TABLE IF NOT EXISTS t_session (n INTEGER)"); }
  bool sameSession() {
    try {
      cnn->Execute("SELECT count(*) FROM t_session");
      return true;
    } catch (const RunError&) {
      return false;
    }
  }
  long rowsSeenByAnother() {
    auto other = db->connect();
    return other->Execute("SELECT count(*) FROM t_rows")->value(0).toInt();
  }
  void addRow(int n) { cnn->Execute(QStringLiteral("INSERT INTO t_rows (n) VALUES (%1)").arg(n)); }
  DriverFaultsCleared cleared;
};

TEST_P(DriverFailures, AFailedOdbcCallFailsTheStatementAndTheNextRunsOnANewSession) {
  if (!isOdbc()) GTEST_SKIP() << "ODBC calls";
  struct Case {
    const char* name;
    DriverCall call;
    int nth;          // 0: the action asks for the failure itself
    bool serverOnly;  // the SQLite driver's units are BEGIN IMMEDIATE ... COMMIT statements
    std::function<void()> action;
    bool throws;
    long rowsAfter;  // rows of the unit another connection sees after the next statement's row
  };
  auto select = [&] { cnn->Execute("SELECT MsgID FROM Msg"); };
  auto procedure = [&] {
    Command cmd;
    cmd.ActiveConnection = cnn;
    cmd.CommandText = "getNoNext";
    cmd.CommandType = adCmdStoredProc;
    cmd.Parameters().Refresh();
    cmd.Parameters()[1].Value = QString("PO");
    cmd.Parameters()[2].Value = QString("S");
    failDriverCall(DriverCall::NumResultCols);
    cmd.Execute();
  };
  const Case cases[] = {
      {"the columns of a query", DriverCall::NumResultCols, 1, false, select, true, 1},
      {"the columns of its row set", DriverCall::NumResultCols, 2, false, select, true, 1},
      {"the columns of a procedure's result", DriverCall::NumResultCols, 0, true, procedure, true,
       1},
      {"manual commit for a unit", DriverCall::SetAutocommit, 1, true, [&] { cnn->BeginTrans(); },
       true, 1},
      {"autocommit after a committed unit", DriverCall::SetAutocommit, 0, true,
       [&] {
         cnn->BeginTrans();
         addRow(1);
         failDriverCall(DriverCall::SetAutocommit);
         cnn->CommitTrans();  // the unit is committed: no failure to report
       },
       false, 2},
      {"autocommit after a rolled back unit", DriverCall::SetAutocommit, 0, true,
       [&] {
         cnn->BeginTrans();
         addRow(1);
         failDriverCall(DriverCall::SetAutocommit);
         cnn->RollbackTrans();
       },
       false, 1},
  };
  cnn->Execute("CREATE TABLE t_rows (n INTEGER)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.serverOnly && !isPostgres()) continue;
    cnn->Execute("DELETE FROM t_rows");
    markSession();
    ASSERT_TRUE(sameSession());
    if (c.nth > 0) failDriverCall(c.call, c.nth);
    if (c.throws) {
      EXPECT_THROW(c.action(), RunError);
    } else {
      EXPECT_NO_THROW(c.action());
    }
    clearDriverFaults();
    EXPECT_FALSE(sameSession());
    // The next statement commits by itself on the new session.
    addRow(2);
    EXPECT_EQ(rowsSeenByAnother(), c.rowsAfter);
  }
}

TEST_P(DriverFailures, ASqliteFunctionThatCannotBeRegisteredFailsTheOpenWithSqlitesMessage) {
  if (GetParam().kind != DbKind::Sqlite) GTEST_SKIP() << "the SQLite library";
  for (int nth : {1, 3}) {  // now(), lastval()
    SCOPED_TRACE(nth);
    failDriverCall(DriverCall::CreateFunction, nth);
    Connection c;
    try {
      c.Open(db->connectionString());
      ADD_FAILURE() << "opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), 5) << e.description().toStdString();  // SQLITE_BUSY
      EXPECT_EQ(e.description(), u"database is locked");
    }
    clearDriverFaults();
  }
  Connection c;
  c.Open(db->connectionString());
  EXPECT_EQ(c.Execute("SELECT lastval()")->value(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, DriverFailures, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
