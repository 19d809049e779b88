// Transactions on a client connection: begun, committed, rolled back, and seen whoever
// began them.
#include "routines_support.h"
#include "support/db_fixture.h"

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

}  // namespace
}  // namespace mat::test
