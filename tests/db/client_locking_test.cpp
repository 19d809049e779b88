// The updatable row set with pessimistic locking, as the counter of document numbers
// uses it: read the counter, write it back, and nobody else gets in between.
#include <QElapsedTimer>

#include "app/values.h"
#include "support/db_fixture.h"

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
