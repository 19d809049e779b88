// Rows of a PostgreSQL query read as the server sends them: the reader gets the first
// rows before the statement has ended, an error that ends the rows is thrown to it as the
// error, and the connection runs other statements while a row set is still open. Each
// case runs with and without a command time-out (the statement then travels with its
// settings in one pipeline), and through the pooler when the test cluster runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/client.h"
#include "support/db_fixture.h"

namespace mat {
namespace {

using namespace Qt::Literals::StringLiterals;

struct Server {
  const char* name;
  const char* env;       // the variable holding its connection string
  const char* adminEnv;  // the server behind it, directly
  long commandTimeout;
};

void PrintTo(const Server& s, std::ostream* os) { *os << s.name; }

class PgStream : public test::MatTest, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    if (qEnvironmentVariableIsEmpty("MAT318_PG_CONN")) GTEST_SKIP() << "no PostgreSQL server";
    if (qEnvironmentVariableIsEmpty(GetParam().env) ||
        (GetParam().env != std::string("MAT318_PG_CONN") && !test::onceContexts()))
      GTEST_SKIP() << "no test cluster";
    conn = qEnvironmentVariable(GetParam().env);
    direct = qEnvironmentVariable(GetParam().adminEnv);
    admin = open(direct, 0);
    c = open(conn, GetParam().commandTimeout);
  }
  static std::shared_ptr<Connection> open(const QString& connStr, long commandTimeout) {
    auto cnn = std::make_shared<Connection>();
    cnn->setConnectionTimeout(5);
    cnn->setCommandTimeout(commandTimeout);
    cnn->Open(connStr);
    return cnn;
  }
  // Reads rows until the end or an error; returns the rows read and the error's SQLSTATE
  // (empty when the rows ended without one). `each` runs after every row read.
  static std::pair<int, QString> readAll(Recordset& rs, Connection& cnn,
                                         const std::function<void(int)>& each = {}) {
    int n = 0;
    try {
      for (; !rs.Eof(); rs.MoveNext()) {
        EXPECT_EQ(rs.value(0).toInt(), n + 1) << "rows out of order or lost";
        ++n;
        if (each) each(n);
      }
    } catch (const RunError&) {
      return {n, cnn.Errors().Count() ? cnn.Errors().Item(0).SQLState : u"?"_s};
    }
    return {n, {}};
  }
  QString conn, direct;
  std::shared_ptr<Connection> admin, c;
};

// The first rows are there while the statement still waits: a whole read would wait
// with it, until the lock is let go.
TEST_P(PgStream, TheFirstRowsArriveBeforeTheStatementEnds) {
  auto holder = open(direct, 0);
  holder->Execute(u"SELECT pg_advisory_lock(318)"_s);
  std::atomic<bool> released = false;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    released = true;
    holder->Execute(u"SELECT pg_advisory_unlock(318)"_s);
  });
  // 20,000 rows fill the server's send buffer before row 20,001 waits for the lock.
  auto rs = c->Execute(
      u"SELECT n, repeat('x', 50) FROM generate_series(1, 20002) n "
      "WHERE n <= 20000 OR pg_advisory_lock_shared(318) IS NOT NULL"_s);
  EXPECT_FALSE(released) << "the rows came only once the statement had ended";
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->value(0).toInt(), 1);
  const auto [n, error] = readAll(*rs, *c);
  release.join();
  EXPECT_EQ(n, 20002);
  EXPECT_EQ(error, QString());
}

// An error after some rows reaches the reader as the error, never as an early end; the
// connection then goes on (or, when it was lost, the next statement opens a new one).
TEST_P(PgStream, AnErrorAfterRowsIsThrownToTheReader) {
  enum class Action { None, Cancel, Kill };
  struct Case {
    const char* what;
    QString sql;
    long commandTimeout;
    Action action;  // done after the 1,000th row
    QString state;
  };
  const QString many = u"SELECT n, repeat('x', 50) FROM generate_series(1, 1000000) n"_s;
  const Case cases[] = {
      {"division by zero on row 50,000",
       u"SELECT n, 1 / (50000 - n) FROM generate_series(1, 100000) n"_s, 0, Action::None,
       u"22012"_s},
      {"the server's statement time-out",
       u"SELECT n, repeat('x', 50), CASE WHEN n = 20000 THEN pg_sleep(30) END "
       "FROM generate_series(1, 30000) n"_s,
       1, Action::None, u"57014"_s},
      {"a cancel from another thread", many, 0, Action::Cancel, u"57014"_s},
      {"the server connection ended", many, 0, Action::Kill, u"08006"_s},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto cnn = open(conn, k.commandTimeout);
    const int pid = cnn->Execute(u"SELECT pg_backend_pid()"_s)->value(0).toInt();
    auto rs = cnn->Execute(k.sql);
    const auto [n, state] = readAll(*rs, *cnn, [&](int row) {
      if (row != 1000) return;
      if (k.action == Action::Cancel) cnn->canceller()();
      if (k.action == Action::Kill) admin->Execute(u"SELECT pg_terminate_backend(%1)"_s.arg(pid));
    });
    EXPECT_EQ(state, k.state) << "after " << n << " rows";
    EXPECT_GE(n, 1000);
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(cnn->Execute(u"SELECT 7"_s)->value(0).toInt(), 7);
  }
}

// Another statement on the connection while rows are still coming: the rest of them is
// read into memory first, and the reader gets every row and the error that ended them.
TEST_P(PgStream, OtherStatementsRunWhileARowSetIsOpen) {
  // A table of this instance's own: the instances on one server may run at the same time.
  const QString kept = u"pg_stream_kept_"_s + QString::fromLatin1(GetParam().name).toLower();
  c->Execute(u"CREATE TABLE IF NOT EXISTS "_s + kept + u" (n int)"_s);
  c->Execute(u"DELETE FROM "_s + kept);
  struct Case {
    const char* what;
    std::function<void()> step;
  };
  const Case cases[] = {
      {"a query", [&] { EXPECT_EQ(c->Execute(u"SELECT 7"_s)->value(0).toInt(), 7); }},
      {"a parameter lookup",
       [&] { EXPECT_EQ(c->Execute(u"SELECT ?"_s, {u"x"_s})->value(0).toString(), u"x"_s); }},
      {"a transaction",
       [&] {
         c->BeginTrans();
         EXPECT_TRUE(c->inTransaction());
         c->Execute(u"INSERT INTO "_s + kept + u" VALUES (1)"_s);
         c->CommitTrans();
       }},
      {"a row set half read and dropped",
       [&] {
         auto other = c->Execute(u"SELECT n FROM generate_series(1, 100000) n"_s);
         other->MoveNext();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto rs = c->Execute(u"SELECT n, repeat('y', 40) FROM generate_series(1, 100000) n"_s);
    EXPECT_FALSE(c->inTransaction());
    const auto [n, state] = readAll(*rs, *c, [&](int row) {
      if (row == 10) k.step();
    });
    EXPECT_EQ(n, 100000);
    EXPECT_EQ(state, QString());
  }
  EXPECT_EQ(admin->Execute(u"SELECT count(*) FROM "_s + kept)->value(0).toInt(), 1);

  // A stream that fails after the other statement: its rows, then its error.
  auto failing = c->Execute(u"SELECT n, 1 / (50000 - n) FROM generate_series(1, 100000) n"_s);
  const auto [n, state] = readAll(*failing, *c, [&](int row) {
    if (row == 10) {
      EXPECT_EQ(c->Execute(u"SELECT 8"_s)->value(0).toInt(), 8);
    }
  });
  EXPECT_EQ(n, 49999);
  EXPECT_EQ(state, u"22012"_s);

  // Inside a transaction, a row set read into memory leaves the transaction as it was.
  c->BeginTrans();
  auto inside = c->Execute(u"SELECT n FROM generate_series(1, 50000) n"_s);
  EXPECT_TRUE(c->inTransaction());
  c->Execute(u"INSERT INTO "_s + kept + u" VALUES (2)"_s);
  c->RollbackTrans();
  EXPECT_EQ(readAll(*inside, *c).first, 50000);
  EXPECT_EQ(admin->Execute(u"SELECT count(*) FROM "_s + kept)->value(0).toInt(), 1);
  c->Execute(u"DROP TABLE "_s + kept);
}

INSTANTIATE_TEST_SUITE_P(
    Pg, PgStream,
    ::testing::Values(Server{"Direct", "MAT318_PG_CONN", "MAT318_PG_CONN", 0},
                      Server{"WithTimeOut", "MAT318_PG_CONN", "MAT318_PG_CONN", 30},
                      Server{"Pooler", "MAT318_PG_BOUNCER", "MAT318_PG_PRIMARY", 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mat
