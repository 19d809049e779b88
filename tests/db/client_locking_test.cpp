// The updatable row set with pessimistic locking, as the counter of document numbers
// uses it: read the counter, write it back, and nobody else gets in between.
#include <QElapsedTimer>

#include "app/values.h"
#include "support/db_fixture.h"
#include "text/dates.h"

namespace mat::test {
namespace {

class ClientLocking : public DbTest {
 protected:
  const QString counterSql = "Select * From xxNO Where NoCode = 'PO'   And NoBy = 'S'";

  // Takes the next number of series S the way the numbering routine does.
  long takeNumber(Connection& c) {
    Recordset rs;
    rs.Open(counterSql, c, adOpenDynamic, adLockPessimistic);
    const QDateTime now = QDateTime::currentDateTime();
    long next = 1;
    if (!rs.Eof()) {
      rs.Fields("UpdDate") = now;
      next = rs.Fields("NoNext").Value().toLongLong();
      rs.Fields("NoNext") = qint64(next + 1);
    } else {
      rs.AddNew();
      rs.Fields("NoCode") = QString("PO");
      rs.Fields("NoBy") = QString("S");
      rs.Fields("NoNext") = 2;
      rs.Fields("FileDate") = now;
      rs.Fields("UpdDate") = now;
    }
    rs.Update();
    return next;
  }

  long storedNext() {
    auto rs = cnn->Execute("SELECT NoNext FROM xxNO WHERE NoCode = 'PO'");
    return rs->Eof() ? 0 : rs->Fields(0).Value().toLongLong();
  }
};

TEST_P(ClientLocking, AddNewThenUpdateInPlaceHandsOutConsecutiveNumbers) {
  EXPECT_EQ(takeNumber(*cnn), 1);
  EXPECT_EQ(storedNext(), 2);
  auto other = db->connect();
  EXPECT_EQ(takeNumber(*other), 2);
  EXPECT_EQ(takeNumber(*cnn), 3);
  EXPECT_EQ(storedNext(), 4);
  auto rs = cnn->Execute("SELECT FileDate, UpdDate FROM xxNO");
  EXPECT_TRUE(readAsDate(rs->Fields("UpdDate").Value()).has_value());
}

TEST_P(ClientLocking, SecondConnectionWaitsThenFailsWhileTheRowIsHeld) {
  takeNumber(*cnn);
  Recordset held;
  held.Open(counterSql, *cnn, adOpenDynamic, adLockPessimistic);
  ASSERT_FALSE(held.Eof());
  held.Fields("NoNext") = 10;

  auto other = db->connect();
  other->setCommandTimeout(1);
  QElapsedTimer clock;
  clock.start();
  Recordset second;
  EXPECT_THROW(second.Open(counterSql, *other, adOpenDynamic, adLockPessimistic), RunError);
  EXPECT_GE(clock.elapsed(), 900);  // it waited for the lock before giving up
  EXPECT_EQ(second.State(), adStateClosed);
  EXPECT_EQ(other->Errors().Count(), 1);

  held.Update();  // releases the lock
  second.Open(counterSql, *other, adOpenDynamic, adLockPessimistic);
  EXPECT_EQ(second.Fields("NoNext").Value().toInt(), 10);
  second.Close();
}

TEST_P(ClientLocking, CloseWithoutUpdateDropsTheChangeAndReleasesTheLock) {
  takeNumber(*cnn);
  {
    Recordset rs;
    rs.Open(counterSql, *cnn, adOpenDynamic, adLockPessimistic);
    rs.Fields("NoNext") = 99;
    EXPECT_EQ(rs.Fields("NoNext").Value().toInt(), 99);
  }  // destroyed without Update
  EXPECT_EQ(storedNext(), 2);
  auto other = db->connect();
  other->setCommandTimeout(1);
  EXPECT_EQ(takeNumber(*other), 2);
}

TEST_P(ClientLocking, FailedUpdateRollsBackAndReleases) {
  takeNumber(*cnn);
  Recordset rs;
  rs.Open(counterSql, *cnn, adOpenDynamic, adLockPessimistic);
  rs.Fields("NoNext") = 50;
  rs.Fields("NoCode") = QVariant();  // NOT NULL: the database refuses
  EXPECT_THROW(rs.Update(), RunError);
  EXPECT_EQ(storedNext(), 2);
  auto other = db->connect();
  other->setCommandTimeout(1);
  EXPECT_EQ(takeNumber(*other), 2);
}

// The database may refuse only at the commit (a deferred reference checked there): the
// change is rolled back, the row set must not show it as kept, and the lock is gone.
TEST_P(ClientLocking, RefusedCommitLeavesTheRowSetAsTheDatabaseIs) {
  cnn->Execute("CREATE TABLE LockParent (PID INTEGER PRIMARY KEY)");
  cnn->Execute(
      "CREATE TABLE LockChild (CID INTEGER NOT NULL, PID INTEGER REFERENCES "
      "LockParent (PID) DEFERRABLE INITIALLY DEFERRED)");
  cnn->Execute("INSERT INTO LockParent (PID) VALUES (1)");
  cnn->Execute("INSERT INTO LockChild (CID, PID) VALUES (10, 1)");
  auto stored = [&] {
    QStringList rows;
    auto rs = cnn->Execute("SELECT CID, PID FROM LockChild ORDER BY CID");
    for (; !rs->Eof(); rs->MoveNext())
      rows << valueText(rs->Fields(0).Value()) + ":" + valueText(rs->Fields(1).Value());
    return rows;
  };
  struct Case {
    const char* shows;
    bool add;
  };
  for (const Case c : {Case{"changed row", false}, Case{"added row", true}}) {
    SCOPED_TRACE(c.shows);
    Recordset rs;
    rs.Open("SELECT CID, PID FROM LockChild", *cnn, adOpenDynamic, adLockPessimistic);
    if (c.add) {
      rs.AddNew();
      rs.Fields("CID") = 20;
    }
    rs.Fields("PID") = 99;  // no such parent
    EXPECT_THROW(rs.Update(), RunError);
    EXPECT_EQ(stored(), QStringList({"10:1"}));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(valueText(rs.Fields("CID").Value()), "10");
    EXPECT_EQ(valueText(rs.Fields("PID").Value()), "1");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());

    auto other = db->connect();
    other->setCommandTimeout(1);
    other->Execute("INSERT INTO LockChild (CID, PID) VALUES (30, 1)");
    other->Execute("DELETE FROM LockChild WHERE CID = 30");
  }
}

TEST_P(ClientLocking, OnlyOneTableQueriesAreUpdatable) {
  Recordset rs;
  const char* refused[] = {
      "SELECT * FROM xxNO, xxCODE",
      "SELECT * FROM xxNO JOIN xxCODE ON 1 = 1",
      "DELETE FROM xxNO",
  };
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(rs.Open(sql, *cnn, adOpenDynamic, adLockPessimistic), RunError);
    EXPECT_EQ(rs.State(), adStateClosed);
  }
  // No lock is left behind by the refusals.
  auto other = db->connect();
  other->setCommandTimeout(1);
  EXPECT_EQ(takeNumber(*other), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, ClientLocking, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
