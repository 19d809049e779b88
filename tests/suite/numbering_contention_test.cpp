// Document numbering between workstations: several processes take numbers of the same
// series at once, and a process killed while it holds the counter row.
//
// The workstations are this test executable started again with the filter
// NumberingWorkstation.*: that test does nothing unless MAT318_NUMBERING_CONN is set.
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/system_tables.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"

namespace mat::test {
namespace {

const char* kConnEnv = "MAT318_NUMBERING_CONN";
const char* kCountEnv = "MAT318_NUMBERING_COUNT";
const char* kHoldEnv = "MAT318_NUMBERING_HOLD";

// One workstation: takes MAT318_NUMBERING_COUNT numbers of series K/S and prints each as
// "N:<number>"; with MAT318_NUMBERING_HOLD it prints "LOCKED" while holding the counter
// row of its first take and waits there to be killed.
class NumberingWorkstation : public MatTest {};

TEST_F(NumberingWorkstation, TakesNumbers) {
  if (qEnvironmentVariableIsEmpty(kConnEnv)) GTEST_SKIP() << "started by NumberingContention only";
  ASSERT_TRUE(ConnectADB(qEnvironmentVariable(kConnEnv))) << ui.boxes.value(0).text.toStdString();
  SetDBType();
  // Eight workstations taking numbers back to back on a busy test machine may wait longer
  // for the counter than a user would: this test is about uniqueness, not waiting time.
  gvCnt->setCommandTimeout(300);
  if (!qEnvironmentVariableIsEmpty(kHoldEnv)) {
    setNumberingLockedHookForTest([] {
      std::printf("LOCKED\n");
      std::fflush(stdout);
      QThread::sleep(120);
    });
  }
  const int count = qEnvironmentVariableIntValue(kCountEnv);
  for (int i = 0; i < count; ++i) {
    long next = 0;
    QString text;
    ASSERT_TRUE(getXXNo("K", "S", next, text)) << ui.boxes.value(0).text.toStdString();
    std::printf("N:%ld\n", next);
  }
  std::fflush(stdout);
  gvCnt.reset();
}

class NumberingContention : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
  }
  QProcess* start(int count, bool hold = false) {
    auto* p = new QProcess;
    processes_.emplace_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kConnEnv, db->connectionString());
    env.insert(kCountEnv, QString::number(count));
    if (hold) env.insert(kHoldEnv, "1");
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=NumberingWorkstation.TakesNumbers"});
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // The numbers a finished workstation printed; fails the test when it did not succeed.
  QList<long> numbersOf(QProcess* p) {
    EXPECT_TRUE(p->waitForFinished(600000));
    const QByteArray out = p->readAllStandardOutput();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
    QList<long> numbers;
    for (const QByteArray& line : out.split('\n'))
      if (line.startsWith("N:")) numbers << line.mid(2).toLong();
    return numbers;
  }
  long counter() { return scalar(*cnn, "SELECT NoNext FROM xxNO WHERE NoCode = 'K'").toLong(); }

  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_P(NumberingContention, EightWorkstationsEachNumberHandedOutOnce) {
  // Through the pooler, twice as many workstations as it has server connections, four
  // times over.
  const int kStations = GetParam().name == "PgBouncer" ? 16 : 8, kEach = 500;
  std::vector<QProcess*> stations;
  for (int i = 0; i < kStations; ++i) stations.push_back(start(kEach));
  QList<long> all;
  for (QProcess* p : stations) {
    const QList<long> mine = numbersOf(p);
    EXPECT_EQ(mine.size(), kEach);
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));  // one station's numbers rise
    all += mine;
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), kStations * kEach);
  for (int i = 0; i < all.size(); ++i)
    ASSERT_EQ(all[i], i + 1) << "number handed out twice or skipped";
  EXPECT_EQ(counter(), kStations * kEach + 1);
  EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM xxNO"), "1");
}

TEST_P(NumberingContention, WorkstationKilledWhileHoldingTheCounterLeavesItConsistent) {
  struct Case {
    const char* name;
    int takenBefore;  // numbers of the series taken before the killed workstation
  } cases[] = {{"killed while adding a new series", 0}, {"killed while taking from the series", 3}};
  for (const Case& c : cases) {
    cnn->Execute("DELETE FROM xxNO");
    long next = 0;
    QString text;
    for (int i = 0; i < c.takenBefore; ++i) ASSERT_TRUE(getXXNo("K", "S", next, text)) << c.name;

    QProcess* holder = start(1, true);
    QByteArray said;
    while (!said.contains("LOCKED") && holder->waitForReadyRead(60000))
      said += holder->readAllStandardOutput();
    ASSERT_TRUE(said.contains("LOCKED")) << c.name << said.toStdString();
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(60000)) << c.name;

    ASSERT_TRUE(getXXNo("K", "S", next, text)) << c.name;  // this workstation goes on
    EXPECT_EQ(next, c.takenBefore + 1) << c.name;
    EXPECT_EQ(numbersOf(start(1)), QList<long>({c.takenBefore + 2})) << c.name;  // and the next one
    EXPECT_EQ(counter(), c.takenBefore + 3) << c.name;
    EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM xxNO"), "1") << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Db, NumberingContention, MAT_DB_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Pooler, NumberingContention, MAT_POOLER_BACKENDS);

}  // namespace
}  // namespace mat::test
