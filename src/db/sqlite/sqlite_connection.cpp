#include "db/sqlite/sqlite_connection.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <sqlite3.h>

#include "db/sqlite/access_sql.h"
#include "db/sqlite/decimal_text.h"
#include "db/sqlite/sqlite_errors.h"
#include "db/sqlite/sqlite_rowset.h"
#include "db/sqlite/sqlite_types.h"

namespace mat::detail {

std::shared_ptr<BackendConnection> openSqlite(const QString& path, long timeoutSeconds) {
  auto c = std::make_shared<SqliteConnection>(path);
  (void)timeoutSeconds;  // opening a local file does not wait
  return c;
}

void SqliteDbDeleter::operator()(sqlite3* db) const {
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection(const QString& path, const QString& readOnlyRefusal)
    : path_(path), readOnlyRefusal_(readOnlyRefusal) {
  // Never create a file here: a mistyped path must fail, not give an empty database.
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    throwDbError(QStringLiteral("SQLite"), QStringLiteral("08001"), SQLITE_CANTOPEN,
                 QStringLiteral("Could not find file '%1'.").arg(path));
  }
  // Client objects are used from one thread only (client.h): no per-call mutex.
  sqlite3* raw = nullptr;
  const int mode = readOnlyRefusal_.isEmpty() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  const int rc =
      sqlite3_open_v2(path.toUtf8().constData(), &raw, mode | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(raw);  // a handle comes back even when opening fails: closed either way
  if (rc != SQLITE_OK) throwSqliteError(db_.get(), rc, {});
  sqlite3_extended_result_codes(db_.get(), 1);
  registerAccessFunctions(db_.get());
  registerDecimalCollation(db_.get());
  // Another connection may be writing right now: opening waits for it like any statement.
  setLockWait(0);
  // Reading the schema also proves that the file is a database.
  run("PRAGMA synchronous = FULL");
  run("PRAGMA foreign_keys = ON");
  run("SELECT count(*) FROM sqlite_master");
}

std::function<void()> SqliteConnection::canceller() {
  return [weak = weak_from_this()] {
    if (const auto self = weak.lock()) sqlite3_interrupt(self->db_.get());
  };
}

void SqliteConnection::run(const char* sql) {
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throwSqliteError(db_.get(), rc, QString::fromUtf8(sql));
}

void SqliteConnection::setLockWait(long timeoutSeconds) {
  const int ms = timeoutSeconds > 0 ? static_cast<int>(std::min(timeoutSeconds, 86400L) * 1000)
                                    : kSqliteDefaultLockWaitMs;
  if (ms != lockWaitMs_) {
    sqlite3_busy_timeout(db_.get(), ms);
    lockWaitMs_ = ms;
  }
}

namespace {
// Enough for the statements a unit of work repeats (a savepoint, its insert, the number
// read back) without holding every statement a long session ever ran.
constexpr size_t kKeptStatements = 16;
}  // namespace

StmtPtr SqliteConnection::takeStatement(const QString& sql) {
  for (auto it = kept_.end(); it != kept_.begin();) {
    --it;
    if (it->sql == sql) {
      StmtPtr stmt = std::move(it->stmt);
      kept_.erase(it);
      return stmt;
    }
  }
  return nullptr;
}

void SqliteConnection::keepStatement(const QString& sql, StmtPtr stmt) noexcept {
  if (!stmt) return;
  // Kept once its text comes back: a run of one-off statements (inserts with their values
  // written in) would only hold SQLite's memory, and its next prepare would pay for that.
  const size_t hash = qHash(sql);
  if (std::find(recentTexts_.begin(), recentTexts_.end(), hash) == recentTexts_.end()) {
    recentTexts_[nextRecentText_++ % recentTexts_.size()] = hash;
    return;
  }
  sqlite3_reset(stmt.get());
  sqlite3_clear_bindings(stmt.get());
  for (const KeptStatement& k : kept_)
    if (k.sql == sql) return;  // a twin that ran at the same time is kept already
  if (kept_.size() >= kKeptStatements) kept_.erase(kept_.begin());
  kept_.push_back({sql, std::move(stmt)});
}

StmtPtr SqliteConnection::prepare(const QString& sql) {
  const QByteArray text = translateAccessSql(sql).toUtf8();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_.get(), text.constData(), static_cast<int>(text.size()), &raw, &tail);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) throwSqliteError(db_.get(), rc, sql);
  if (!stmt) throwClientError(errInvalidCall, QStringLiteral("Empty statement."), sql);
  if (!readOnlyRefusal_.isEmpty() && !sqlite3_stmt_readonly(stmt.get()))
    throwClientError(errNotUpdatable, readOnlyRefusal_, sql);
  // One statement per call: what follows may only be blanks and semicolons.
  for (const char* p = tail; p && *p; ++p) {
    if (*p != ';' && !QChar::isSpace(static_cast<uchar>(*p)))
      throwClientError(errInvalidCall, QStringLiteral("Only one statement may be run at a time."),
                       sql);
  }
  return stmt;
}

std::unique_ptr<BackendRows> SqliteConnection::execute(const QString& sql,
                                                       const QVariantList& params, long* affected,
                                                       long timeoutSeconds) {
  setLockWait(timeoutSeconds);
  StmtPtr stmt = takeStatement(sql);
  if (!stmt) stmt = prepare(sql);
  if (sqlite3_bind_parameter_count(stmt.get()) != params.size())
    throwClientError(errInvalidCall,
                     QStringLiteral("The statement has %1 parameter markers; %2 values given.")
                         .arg(sqlite3_bind_parameter_count(stmt.get()))
                         .arg(params.size()),
                     sql);
  for (int i = 0; i < params.size(); ++i) {
    const int rc = sqliteBind(stmt.get(), i + 1, params[i]);
    if (rc != SQLITE_OK) throwSqliteError(db_.get(), rc, sql);
  }
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    stmt.reset();  // a failed statement is not kept; finalizing leaves its message
    throwSqliteError(db_.get(), rc, sql);
  }
  if (sqlite3_column_count(stmt.get()) > 0)
    return std::make_unique<SqliteRows>(shared_from_this(), db_.get(), std::move(stmt),
                                        rc == SQLITE_ROW, sql);
  if (affected) {
    const bool changesRows = !sqlite3_stmt_readonly(stmt.get());
    *affected = changesRows ? static_cast<long>(sqlite3_changes(db_.get())) : -1;
  }
  keepStatement(sql, std::move(stmt));
  return nullptr;
}

void SqliteConnection::beginLocked(long timeoutSeconds) {
  if (!readOnlyRefusal_.isEmpty()) throwClientError(errNotUpdatable, readOnlyRefusal_);
  setLockWait(timeoutSeconds);
  // The busy handler waits inside each attempt; SQLite may still answer BUSY at once
  // (to avoid a deadlock), so retry until the same time-out has passed.
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xff) != SQLITE_BUSY || clock.elapsed() >= lockWaitMs_)
      throwSqliteError(db_.get(), rc, QStringLiteral("BEGIN IMMEDIATE"));
    QThread::msleep(20);
  }
}

void SqliteConnection::commit() { run("COMMIT"); }

bool SqliteConnection::inTransaction() const { return !sqlite3_get_autocommit(db_.get()); }

void SqliteConnection::rollback() noexcept {
  if (!sqlite3_get_autocommit(db_.get()))
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace mat::detail
