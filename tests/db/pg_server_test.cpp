// The test command starts a PostgreSQL server and asks for its cases: without a server
// that answers, the run fails here instead of quietly testing SQLite alone.
#include <algorithm>

#include "support/db_fixture.h"

namespace mat::test {
namespace {

TEST(PostgreSQLServer, AnswersWhenTheRunAsksForIt) {
  if (!postgresRequired()) GTEST_SKIP() << "MAT318_REQUIRE_PG is not set";
  const QString connStr = qEnvironmentVariable("MAT318_PG_CONN");
  ASSERT_FALSE(connStr.isEmpty()) << "MAT318_PG_CONN is not set";
  Connection cnn;
  cnn.setConnectionTimeout(10);
  try {
    cnn.Open(connStr);
  } catch (const RunError& e) {
    FAIL() << "the PostgreSQL server does not answer: " << e.description().toStdString();
  }
  EXPECT_EQ(cnn.backendName(), "postgres");
  const auto backends = availableBackends();
  EXPECT_TRUE(std::any_of(backends.begin(), backends.end(),
                          [](const DbBackend& b) { return b.kind == DbKind::Postgres; }));
}

}  // namespace
}  // namespace mat::test
