#pragma once
// A SQLite database file in the role of an Access file. The file must exist; it is
// written with full synchronisation; SQL passes through translateAccessSql.
#include <array>
#include <memory>
#include <vector>

#include "db/backend.h"
#include "db/sqlite/sqlite_rowset.h"

struct sqlite3;

namespace mat::detail {

// Owns a database handle: rolls back a transaction left open, then closes it.
struct SqliteDbDeleter {
  void operator()(sqlite3* db) const;
};
using SqliteDbPtr = std::unique_ptr<sqlite3, SqliteDbDeleter>;

class SqliteConnection : public BackendConnection,
                         public SqliteStatementKeeper,
                         public std::enable_shared_from_this<SqliteConnection> {
 public:
  // Throws BackendError (SQLITE_CANTOPEN) when the file does not exist or is not a
  // database. With a readOnlyRefusal the file is opened read-only and every statement
  // that would write (and every locked transaction) fails with that text as
  // errNotUpdatable, before anything runs.
  explicit SqliteConnection(const QString& path, const QString& readOnlyRefusal = {});

  QString name() const override { return QStringLiteral("sqlite"); }
  QString provider() const override { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
  QString dataSource() const override { return path_; }
  std::unique_ptr<BackendRows> execute(const QString& sql, const QVariantList& params,
                                       long* affected, long timeoutSeconds) override;
  void beginLocked(long timeoutSeconds) override;
  void commit() override;
  void rollback() noexcept override;
  bool inTransaction() const override;
  // sqlite3_interrupt, while the connection lives.
  std::function<void()> canceller() override;
  QString rowKeyExpression() const override { return QStringLiteral("rowid"); }
  QString lockingSuffix() const override { return {}; }
  std::vector<Parameter> procedureParameters(const QString& name) override;
  void callProcedure(const QString& name, std::vector<Parameter*>& params,
                     long timeoutSeconds) override;

  // Keeps a statement that ran without failing for the next execute of the same sql
  // (as the caller wrote it): reset, its values unbound. The few most recent are kept.
  void keepStatement(const QString& sql, StmtPtr stmt) noexcept override;

 private:
  // A kept statement of sql, taken out of the cache (so a second run of the same text
  // while the first one's rows are read prepares its own); null when none is kept.
  StmtPtr takeStatement(const QString& sql);
  StmtPtr prepare(const QString& sql);

  // How long to wait for another connection's lock: the statement time-out, or
  // kSqliteDefaultLockWaitMs when that is 0 (no limit).
  void setLockWait(long timeoutSeconds);
  void run(const char* sql);

  SqliteDbPtr db_;
  // Statements ready to run again, oldest first; finalized before db_ closes. A schema
  // change is SQLite's to handle: a kept statement is prepared again on its next step.
  struct KeptStatement {
    QString sql;
    StmtPtr stmt;
  };
  std::vector<KeptStatement> kept_;
  // Hashes of the texts run lately whose statements were not kept.
  std::array<size_t, 32> recentTexts_{};
  size_t nextRecentText_ = 0;
  QString path_;
  QString readOnlyRefusal_;
  int lockWaitMs_ = -1;
};

}  // namespace mat::detail
