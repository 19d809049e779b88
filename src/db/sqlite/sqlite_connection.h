#pragma once
// A SQLite database file in the role of an Access file. The file must exist; it is
// written with full synchronisation; SQL passes through translateAccessSql.
#include <memory>

#include "db/backend.h"

struct sqlite3;

namespace mat::detail {

// Owns a database handle: rolls back a transaction left open, then closes it.
struct SqliteDbDeleter {
  void operator()(sqlite3* db) const;
};
using SqliteDbPtr = std::unique_ptr<sqlite3, SqliteDbDeleter>;

class SqliteConnection : public BackendConnection,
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

 private:
  // How long to wait for another connection's lock: the statement time-out, or
  // kSqliteDefaultLockWaitMs when that is 0 (no limit).
  void setLockWait(long timeoutSeconds);
  void run(const char* sql);

  SqliteDbPtr db_;
  QString path_;
  QString readOnlyRefusal_;
  int lockWaitMs_ = -1;
};

}  // namespace mat::detail
