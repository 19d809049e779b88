// Transactions on a client connection: begun, committed, rolled back, and seen whoever
// began them.
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

class ClientTransactions : public DbTest {};

TEST_P(ClientTransactions, CommitKeepsRollbackUndoes) {
  EXPECT_FALSE(cnn->inTransaction());
  cnn->BeginTrans();
  EXPECT_TRUE(cnn->inTransaction());
  cnn->Execute("INSERT INTO Acct (AcctNo) VALUES ('A')");
  cnn->RollbackTrans();
  EXPECT_FALSE(cnn->inTransaction());
  EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM Acct"), "0");

  cnn->BeginTrans();
  cnn->Execute("INSERT INTO Acct (AcctNo) VALUES ('B')");
  // Another connection does not see it before the commit.
  auto other = db->connect();
  EXPECT_EQ(scalar(*other, "SELECT count(*) FROM Acct"), "0");
  cnn->CommitTrans();
  EXPECT_FALSE(cnn->inTransaction());
  EXPECT_EQ(scalar(*other, "SELECT AcctNo FROM Acct"), "B");

  cnn->RollbackTrans();  // none open: nothing happens
  cnn->Execute("BEGIN");
  EXPECT_TRUE(cnn->inTransaction());
  cnn->Execute("COMMIT");
  EXPECT_FALSE(cnn->inTransaction());

  Connection closed;
  EXPECT_FALSE(closed.inTransaction());
  EXPECT_THROW(closed.BeginTrans(), RunError);
}

TEST_P(ClientTransactions, CommitWithoutTransactionFailsIntoTheErrorList) {
  if (!isPostgres()) {
    EXPECT_THROW(cnn->CommitTrans(), RunError);
    EXPECT_EQ(cnn->Errors().Count(), 1);
  } else {
    // PostgreSQL answers a COMMIT outside a transaction with a warning only.
    EXPECT_NO_THROW(cnn->CommitTrans());
  }
}

// Savepoint steps take effect in their order among the statements, whenever the server
// hears of them: a unit undone leaves the rest, steps of a transaction rolled back or
// committed do not reach the next one, and a step that cannot succeed fails at once.
TEST_P(ClientTransactions, SavepointStepsKeepTheirPlaceAmongTheStatements) {
  struct Case {
    const char* shows;
    QStringList steps;  // after BEGIN and the row "A"; "!" marks a step that must fail
    const char* kept;   // AcctNo of the rows kept, in order
  };
  const Case cases[] = {
      {"a unit kept", {"set U", "insert B", "release U", "commit"}, "A,B"},
      {"a unit undone",
       {"set U", "insert B", "!fail", "rollback U", "release U", "insert C", "commit"},
       "A,C"},
      {"nested units",
       {"set U", "set V", "insert B", "rollback V", "release V", "insert C", "release U", "commit"},
       "A,C"},
      {"steps with no statement between, then the commit", {"set U", "release U", "commit"}, "A"},
      {"the transaction rolled back with steps waiting",
       {"set U", "set V", "release V", "rollbackTrans", "begin", "insert D", "commit"},
       "D"},
      {"the next unit after a commit",
       {"set U", "commit", "begin", "set U", "insert E", "release U", "commit"},
       "A,E"},
      {"a name never set", {"insert B", "!release X", "rollbackTrans"}, ""},
  };
  for (const Case& k : cases) {
    cnn->Execute("DELETE FROM Acct");
    cnn->BeginTrans();
    cnn->Execute("INSERT INTO Acct (AcctNo) VALUES ('A')");
    for (QString step : k.steps) {
      const bool fails = step.startsWith(u'!');
      if (fails) step.remove(0, 1);
      const QString verb = step.section(u' ', 0, 0), name = step.section(u' ', 1);
      auto run = [&] {
        if (verb == u"set") cnn->savepoint(SavepointStep::Set, name);
        if (verb == u"release") cnn->savepoint(SavepointStep::Release, name);
        if (verb == u"rollback") cnn->savepoint(SavepointStep::RollBack, name);
        if (verb == u"insert") cnn->Execute("INSERT INTO Acct (AcctNo) VALUES ('" + name + "')");
        if (verb == u"fail") cnn->Execute("INSERT INTO Acct (NoSuchColumn) VALUES (1)");
        if (verb == u"commit") cnn->CommitTrans();
        if (verb == u"rollbackTrans") cnn->RollbackTrans();
        if (verb == u"begin") cnn->BeginTrans();
      };
      if (fails)
        EXPECT_THROW(run(), RunError) << k.shows << ": " << qPrintable(step);
      else
        EXPECT_NO_THROW(run()) << k.shows << ": " << qPrintable(step);
    }
    EXPECT_FALSE(cnn->inTransaction()) << k.shows;
    QStringList kept;
    for (auto rs = cnn->Execute("SELECT AcctNo FROM Acct ORDER BY AcctNo"); !rs->Eof();
         rs->MoveNext())
      kept << valueText(rs->Fields(0).Value());
    EXPECT_EQ(kept.join(u','), QLatin1String(k.kept)) << k.shows;
  }
}

INSTANTIATE_TEST_SUITE_P(Db, ClientTransactions, MAT_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Pooler, ClientTransactions, MAT_POOLER_BACKENDS);

// A unit of work whose server session ends in its middle is never half kept: what follows
// the loss must not run in autocommit on a new session, and the commit must not say yes.
class LostTransaction : public DbTest {};

TEST_P(LostTransaction, KeepsNoneOfTheUnitAndFailsUntilRolledBack) {
  if (!isPostgres()) GTEST_SKIP() << "only a server session can be lost";
  auto admin = db->connect();
  cnn->Execute("CREATE TABLE lost_unit (n int)");
  cnn->BeginTrans();
  cnn->Execute("INSERT INTO lost_unit VALUES (1)");
  admin->Execute("SELECT pg_terminate_backend(" + scalar(*cnn, "SELECT pg_backend_pid()") + ")");
  const auto errorOf = [](auto&& step) -> long {
    try {
      step();
    } catch (const RunError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(errorOf([&] { cnn->Execute("INSERT INTO lost_unit VALUES (2)"); }), errConnectionLost);
  EXPECT_EQ(errorOf([&] { cnn->Execute("INSERT INTO lost_unit VALUES (3)"); }), errConnectionLost);
  EXPECT_EQ(errorOf([&] { cnn->CommitTrans(); }), errConnectionLost);
  EXPECT_EQ(cnn->Errors().Item(0).Number, errConnectionLost);
  EXPECT_TRUE(cnn->inTransaction());
  EXPECT_EQ(scalar(*admin, "SELECT count(*) FROM lost_unit"), "0");

  cnn->RollbackTrans();
  EXPECT_FALSE(cnn->inTransaction());
  cnn->BeginTrans();
  cnn->Execute("INSERT INTO lost_unit VALUES (4)");
  cnn->CommitTrans();
  EXPECT_EQ(scalar(*admin, "SELECT n FROM lost_unit"), "4");
}

INSTANTIATE_TEST_SUITE_P(Db, LostTransaction, MAT_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Pooler, LostTransaction, MAT_POOLER_BACKENDS);

}  // namespace
}  // namespace mat::test
