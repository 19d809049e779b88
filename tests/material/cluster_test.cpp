// Many workstations on the test cluster of the test command (a primary, a hot standby and
// a pooler in transaction mode, scripts/pg-test-cluster): the report on the standby,
// writes refused there, a string that prefers the standby, the command time-out through
// the pooler, and fail-over to a promoted standby. Run once, not under the sanitizers.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include "app/settings.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "db/postgres/pg_connection.h"
#include "material/batch_report.h"
#include "support/cups_queue.h"
#include "support/db_fixture.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

#if defined(MAT318_DEMO_PATH) && defined(MAT318_EXE_PATH)

const QString kReplicaText = QString::fromLatin1(detail::kReadOnlyReplicaText);

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::onceContexts() || qEnvironmentVariableIsEmpty("MAT318_PG_PRIMARY"))
      GTEST_SKIP() << "the test cluster runs with MAT318_ONCE_CONTEXTS";
    primary = qEnvironmentVariable("MAT318_PG_PRIMARY");
    standby = qEnvironmentVariable("MAT318_PG_STANDBY");
    bouncer = qEnvironmentVariable("MAT318_PG_BOUNCER");
    clusterDir = qEnvironmentVariable("MAT318_PG_CLUSTER");
  }
  static int run(const QString& program, const QStringList& args, QString* err = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(180000)) return -1;
    if (err)
      *err = QString::fromUtf8(p.readAllStandardError()) +
             QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  static int cluster(const QString& command, const QString& dir, QString* out = nullptr) {
    return run(u"bash"_s,
               {QStringLiteral(MAT318_SOURCE_TREE "/scripts/pg-test-cluster"), command, dir}, out);
  }
  static std::shared_ptr<Connection> open(const QString& s, long commandTimeout = 30) {
    auto c = std::make_shared<Connection>();
    c->setConnectionTimeout(5);
    c->setCommandTimeout(commandTimeout);
    c->Open(s);
    return c;
  }
  static QString port(const QString& s) {
    return connectionStringValue(s, {"Port"}).value_or(QString());
  }
  // The first server of s with the second added: "Host=h,h;Port=p1,p2".
  static QString twoHosts(const QString& first, const QString& second, const QString& attrs) {
    QString s = first;
    s.replace(u"Host=127.0.0.1"_s, u"Host=127.0.0.1,127.0.0.1"_s);
    s.replace(u"Port="_s + port(first), u"Port="_s + port(first) + u',' + port(second));
    return s + u";target_session_attrs="_s + attrs;
  }
  // The message of the statement's failure, empty when it ran.
  static QString failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const RunError& e) {
      return e.description();
    }
    return {};
  }

  QString primary, standby, bouncer, clusterDir;
  QTemporaryDir tmp;
};

// The material list as text, apart from the print time.
QString reportText(const QString& pdf) {
  return test::pdfText(pdf).replace(QRegularExpression(u"\\d{1,2}:\\d{2}(:\\d{2})?"_s), u"hh:mm"_s);
}

TEST_F(Cluster, StandbyServesTheReportRefusesWritesAndIsPreferredWhileItIsUp) {
  const QString tree = tmp.filePath(u"suite"_s);
  const QString demo = QString::fromUtf8(MAT318_DEMO_PATH);
  QString err;
  ASSERT_EQ(
      run(demo, {u"--pg"_s, primary, u"--materials"_s, u"300"_s, u"--no-start"_s, tree}, &err), 0)
      << err.toStdString();

  // The same report from the primary and, once it has replayed the demo, the standby.
  ASSERT_EQ(cluster(u"wait-replay"_s, clusterDir, &err), 0) << err.toStdString();
  QString texts[2];
  const QString mains[2] = {primary, standby};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(run(demo, {u"--pg"_s, primary, u"--cnt"_s, mains[i] + u";Search Path=mat318demo"_s,
                         u"--handover-only"_s, u"--no-start"_s, tree}),
              0);
    const QString pdf = tmp.filePath(u"list%1.pdf"_s.arg(i));
    ASSERT_EQ(run(tree + u"/EXE/MAT318"_s, {u"--report"_s, pdf}, &err), batchOk)
        << err.toStdString();
    texts[i] = reportText(pdf);
  }
  EXPECT_TRUE(texts[0].contains(u"物料資料列印"_s));
  EXPECT_EQ(texts[1], texts[0]);

  // Writes on the standby: one clear message, nothing written.
  auto onStandby = open(standby + u";Search Path=mat318demo"_s);
  EXPECT_TRUE(onStandby->readOnly());
  const std::function<void()> writes[] = {
      [&] { onStandby->Execute(u"INSERT INTO Supp (SuppNo, SuppName) VALUES ('X1', 'x')"_s); },
      [&] { onStandby->Execute(u"UPDATE STK SET ReMark = 'x'"_s); },
      [&] {
        Recordset rs;
        rs.Open(u"SELECT * FROM xxNO"_s, *onStandby, adOpenDynamic, adLockPessimistic);
      },
  };
  for (const auto& write : writes) EXPECT_EQ(failure(write), kReplicaText);
  auto onPrimary = open(primary + u";Search Path=mat318demo"_s);
  EXPECT_FALSE(onPrimary->readOnly());
  EXPECT_EQ(
      onPrimary->Execute(u"SELECT count(*) FROM Supp WHERE SuppNo = 'X1'"_s)->value(0).toInt(), 0);
  EXPECT_EQ(onPrimary->Execute(u"SELECT count(*) FROM STK WHERE ReMark = 'x'"_s)->value(0).toInt(),
            0);

  // A string that prefers the standby reaches it while it is up, the primary otherwise.
  const QString prefer = twoHosts(primary, standby, u"prefer-standby"_s);
  EXPECT_TRUE(open(prefer)->readOnly());
  ASSERT_EQ(cluster(u"stop-standby"_s, clusterDir, &err), 0) << err.toStdString();
  const bool onPrimaryNow = !open(prefer)->readOnly();
  ASSERT_EQ(cluster(u"start-standby"_s, clusterDir, &err), 0) << err.toStdString();
  EXPECT_TRUE(onPrimaryNow);
}

TEST_F(Cluster, ThePoolerCancelsALongQueryAndKeepsNoSessionState) {
  auto slow = open(bouncer + u";Search Path=public"_s, 1);
  EXPECT_FALSE(failure([&] { slow->Execute(u"SELECT pg_sleep(30)"_s); }).isEmpty());
  EXPECT_EQ(slow->Errors().Item(0).SQLState, u"57014"_s);
  EXPECT_EQ(slow->Execute(u"SELECT current_setting('search_path')"_s)->value(0).toString(),
            u"public"_s);
  // Neither the time-out nor the search path stayed on the server connections the pool
  // hands to the next client (a pool of four: ask more times than that).
  auto other = open(bouncer, 0);
  for (int i = 0; i < 8; ++i) {
    auto rs = other->Execute(
        u"SELECT current_setting('statement_timeout'), current_setting('search_path')"_s);
    EXPECT_EQ(rs->value(0).toString(), u"0"_s);
    EXPECT_NE(rs->value(1).toString(), u"public"_s);
  }
}

// The primary stopped behind the pooler, on a cluster of its own (the shared one serves
// the tests running beside this one): the pooler takes the login and waits for a server
// that does not come, but the batch gives up after the command time-out, ends with exit
// 4 and one ERR record, and writes no file.
TEST_F(Cluster, ThePrimaryStoppedBehindThePoolerEndsTheBatchWithinTheCommandTimeOut) {
  QTemporaryDir own(QDir::tempPath() + u"/mat318-stopped-XXXXXX"_s);
  const QString dir = own.path();
  QString env, err;
  ASSERT_EQ(cluster(u"start"_s, dir, &env), 0) << env.toStdString();
  auto exported = [&](const char* name) {
    const QRegularExpression re(u"export %1='([^']*)'"_s.arg(QLatin1String(name)));
    return re.match(env).captured(1);
  };
  const QString p = exported("MAT318_PG_PRIMARY"), pooler = exported("MAT318_PG_BOUNCER");
  const QString tree = tmp.filePath(u"suite"_s);
  const QString demo = QString::fromUtf8(MAT318_DEMO_PATH);
  ASSERT_EQ(run(demo, {u"--pg"_s, p, u"--materials"_s, u"300"_s, u"--no-start"_s, tree}, &err), 0)
      << err.toStdString();
  constexpr int kCmdTimeout = 3;
  WriteIni(tree + u"/DAT/OXPARAM.INI"_s, u"PARAM"_s, u"CmdTimeout"_s, QString::number(kCmdTimeout));
  ASSERT_EQ(run(demo,
                {u"--pg"_s, pooler, u"--cnt"_s, pooler + u";Search Path=mat318demo"_s,
                 u"--handover-only"_s, u"--no-start"_s, tree},
                &err),
            0)
      << err.toStdString();
  // Through the pooler while the primary is up: the run itself is sound, and how long a
  // whole run takes here (start, report, file), the allowance for the program's own work
  // on a loaded machine.
  const QString pdf = tmp.filePath(u"list.pdf"_s);
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(run(tree + u"/EXE/MAT318"_s, {u"--report"_s, pdf}, &err), batchOk) << err.toStdString();
  const qint64 wholeRunMs = clock.elapsed();
  QFile::remove(pdf);
  ASSERT_EQ(run(demo,
                {u"--pg"_s, pooler, u"--cnt"_s, pooler + u";Search Path=mat318demo"_s,
                 u"--handover-only"_s, u"--no-start"_s, tree},
                &err),
            0)
      << err.toStdString();
  const QString errFile = tree + u"/LOG/MAT318.ERR"_s;
  QFile::remove(errFile);

  ASSERT_EQ(cluster(u"stop-primary"_s, dir), 0);
  clock.restart();
  const int exit = run(tree + u"/EXE/MAT318"_s, {u"--report"_s, pdf}, &err);
  const qint64 ms = clock.elapsed();
  cluster(u"stop"_s, dir);

  EXPECT_EQ(exit, batchFailed) << err.toStdString();
  // The wait for the server ends within the command time-out and 5 seconds (a cancel,
  // then giving up); the pooler alone would hold the start for minutes.
  EXPECT_LT(ms, wholeRunMs + (kCmdTimeout + 5) * 1000)
      << "a whole run took " << wholeRunMs << " ms\n"
      << err.toStdString();
  EXPECT_TRUE(err.contains(u"within %1 seconds"_s.arg(kCmdTimeout))) << err.toStdString();
  QFile f(errFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray records = f.readAll();
  EXPECT_EQ(records.count("\r\n**") + (records.startsWith("**") ? 1 : 0), 1)
      << records.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

// A COMMIT that waits for a synchronous standby which does not exist (on a cluster of its
// own): the client gives the wait up after the command time-out (cancel, then the
// connection), and what it says matches what the server kept: a commit reported as done
// is there, one reported as failed is not.
TEST_F(Cluster, ACommitHeldForAMissingSynchronousStandbyIsBounded) {
  QTemporaryDir own(QDir::tempPath() + u"/mat318-syncrep-XXXXXX"_s);
  const QString dir = own.path();
  QString env;
  ASSERT_EQ(cluster(u"start"_s, dir, &env), 0) << env.toStdString();
  const QString p =
      QRegularExpression(u"export MAT318_PG_PRIMARY='([^']*)'"_s).match(env).captured(1);
  auto admin = open(p, 0);
  admin->Execute(u"CREATE TABLE held (n int)"_s);
  admin->Execute(u"ALTER SYSTEM SET synchronous_standby_names = 'nowhere'"_s);
  admin->Execute(u"SELECT pg_reload_conf()"_s);
  QThread::msleep(500);  // the reload reaches the other backends

  constexpr long kCmdTimeout = 2;
  auto c = open(p, kCmdTimeout);
  c->BeginTrans();
  c->Execute(u"INSERT INTO held VALUES (1)"_s);
  QElapsedTimer clock;
  clock.start();
  const QString failed = failure([&] { c->CommitTrans(); });
  const qint64 ms = clock.elapsed();
  if (!failed.isEmpty()) c->RollbackTrans();
  admin->Execute(u"ALTER SYSTEM RESET synchronous_standby_names"_s);
  admin->Execute(u"SELECT pg_reload_conf()"_s);
  const int kept = open(p, 0)->Execute(u"SELECT count(*) FROM held"_s)->value(0).toInt();
  cluster(u"stop"_s, dir);

  EXPECT_LT(ms, (kCmdTimeout + 5) * 1000) << failed.toStdString();
  EXPECT_FALSE(failed.contains(u'\n')) << failed.toStdString();
  EXPECT_EQ(kept, failed.isEmpty() ? 1 : 0) << failed.toStdString();
}

// Fail-over on a cluster of its own, so that the shared one stays whole for the others:
// the primary stops in the middle of a series of writes on a read-write string naming
// both servers; the write in flight fails; once the standby is promoted the next write
// lands on it, with every write before the stop there.
TEST_F(Cluster, FailOverToThePromotedStandbyLosesNothingWritten) {
  // A folder the server's own user may enter (the script hands it over).
  QTemporaryDir own(QDir::tempPath() + u"/mat318-failover-XXXXXX"_s);
  const QString dir = own.path();
  QString env;
  ASSERT_EQ(cluster(u"start"_s, dir, &env), 0) << env.toStdString();
  auto exported = [&](const char* name) {
    const QRegularExpression re(u"export %1='([^']*)'"_s.arg(QLatin1String(name)));
    return re.match(env).captured(1);
  };
  const QString p = exported("MAT318_PG_PRIMARY"), s = exported("MAT318_PG_STANDBY");
  const QString rw = twoHosts(p, s, u"read-write"_s);
  auto c = open(rw);
  c->Execute(u"CREATE TABLE series (n int)"_s);
  for (int i = 1; i <= 5; ++i) c->Execute(u"INSERT INTO series VALUES (%1)"_s.arg(i));
  ASSERT_EQ(cluster(u"stop-primary"_s, dir), 0);
  const QString lost = failure([&] { c->Execute(u"INSERT INTO series VALUES (6)"_s); });
  EXPECT_TRUE(lost.contains(u"lost"_s)) << lost.toStdString();
  ASSERT_EQ(cluster(u"promote"_s, dir), 0);
  // The next write reconnects with the same string and finds the new primary.
  QString after;
  for (int i = 0; i < 50; ++i) {
    after = failure([&] { c->Execute(u"INSERT INTO series VALUES (6)"_s); });
    if (after.isEmpty()) break;
    QThread::msleep(200);  // the promoted server may still be leaving recovery
  }
  EXPECT_TRUE(after.isEmpty()) << after.toStdString();
  EXPECT_EQ(c->Property(u"Data Source"_s).toString(), u"127.0.0.1"_s);
  EXPECT_FALSE(c->readOnly());
  auto check = open(s);
  EXPECT_EQ(check->Execute(u"SELECT string_agg(n::text, ',' ORDER BY n) FROM series"_s)
                ->value(0)
                .toString(),
            u"1,2,3,4,5,6"_s);
  cluster(u"stop"_s, dir);
}

#endif

}  // namespace
}  // namespace mat
