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

INSTANTIATE_TEST_SUITE_P(Db, ClientTransactions, MAT_DB_BACKENDS);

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
