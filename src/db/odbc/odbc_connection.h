#pragma once
// An ODBC data source through the unixODBC driver manager, with the wide (UTF-16) calls.
// What the database product needs beyond plain ODBC is decided by the DBMS name the
// driver reports:
//   SQLite      the SQL the program writes for Access files is adapted as for the native
//               SQLite backend (functions inlined, the driver cannot register any);
//               transactions and the pessimistic lock by BEGIN IMMEDIATE, the lock wait
//               by PRAGMA busy_timeout; row key rowid.
//   PostgreSQL  row key ctid with SELECT ... FOR UPDATE; stored procedures as functions
//               whose output arguments come back as result columns.
//   any other   transactions through the driver's autocommit switch; stored procedures
//               with output parameters; no updatable row sets.
// A statement time-out is SQL_ATTR_QUERY_TIMEOUT, the connection time-out
// SQL_ATTR_LOGIN_TIMEOUT.
#include <QHash>

#include <memory>
#include <mutex>

#include <sql.h>

#include "db/backend.h"
#include "db/odbc/odbc_connstr.h"
#include "db/odbc/odbc_handle.h"

namespace mat::detail {

// Parameter values kept alive, at fixed places, until the statement has run.
struct OdbcParams {
  explicit OdbcParams(qsizetype n);
  std::vector<std::u16string> texts;
  std::vector<QByteArray> bytes;
  std::vector<SQLBIGINT> ints;
  std::vector<double> reals;
  std::vector<SQL_TIMESTAMP_STRUCT> stamps;
  std::vector<SQLLEN> inds;
};

class OdbcConnection : public BackendConnection,
                       public OdbcSession,
                       public std::enable_shared_from_this<OdbcConnection> {
 public:
  enum class Dbms { Other, Sqlite, Postgres, SqlServer };

  // Throws BackendError (SQLSTATE from the driver manager or the driver: 08001 when the
  // server cannot be reached, IM002 for an unknown data source or driver).
  OdbcConnection(const OdbcTarget& target, long connectTimeout);

  QString name() const override { return QStringLiteral("odbc"); }
  QString provider() const override { return QStringLiteral("MSDASQL"); }
  QString dataSource() const override { return dataSource_; }
  std::unique_ptr<BackendRows> execute(const QString& sql, const QVariantList& params,
                                       long* affected, long timeoutSeconds) override;
  void beginLocked(long timeoutSeconds) override;
  void commit() override;
  void rollback() noexcept override;
  bool inTransaction() const override { return inTransaction_; }
  QString rowKeyExpression() const override;
  QString lockingSuffix() const override;
  std::vector<Parameter> procedureParameters(const QString& name) override;
  void callProcedure(const QString& name, std::vector<Parameter*>& params,
                     long timeoutSeconds) override;
  QString dbmsName() const override { return dbmsName_; }
  // SQL Server: SAVE TRANSACTION and ROLLBACK TRANSACTION, and nothing to release.
  QString savepointStatement(SavepointStep step, const QString& name) const override;

  // The error source of this connection: the DBMS name.
  const QString& source() const { return dbmsName_; }
  // Throws the handle's diagnostics as a BackendError; a lost link marks the connection
  // broken, so the client opens it again for the next statement.
  [[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& sql) override;
  [[noreturn]] void failBroken(SQLSMALLINT handleType, SQLHANDLE handle,
                               const QString& sql) override;
  bool broken() const override { return lost_; }

  // SQLCancel on the statement being executed.
  std::function<void()> canceller() override;

 private:
  // Connects dbc_ as the target says, within connectTimeout (0: no limit) and a margin;
  // a driver that does not answer by then is abandoned with a clear error.
  SQLRETURN connectBounded(const OdbcTarget& target, long connectTimeout);
  static constexpr long kConnectMarginSeconds = 3;
  // The statement handle while SQLExecDirect / SQLExecute runs, for canceller().
  struct RunningStatement {
    std::mutex lock;
    SQLHSTMT handle = nullptr;
  };
  // A new statement handle with the time-out set.
  OdbcHandle statement(long timeoutSeconds);
  // Binds values to the statement's markers, from 1, as input parameters.
  void bindInputs(SQLHSTMT stmt, const QVariantList& values, OdbcParams& store, const QString& sql);
  // Runs sql with no result wanted (the SQLite transaction statements, PRAGMAs).
  void run(const QString& sql);
  void setLockWait(long timeoutSeconds);
  [[noreturn]] void fail(const OdbcHandle& h, const QString& sql);
  // The number of result columns of an executed statement; failBroken when the driver
  // cannot say (taking none would end a query as if it had no rows).
  SQLSMALLINT resultColumns(const OdbcHandle& stmt, const QString& sql);
  // Back to committing each statement after a transaction. A driver that refuses leaves
  // the session in manual commit, where later statements would never be committed: the
  // connection is marked broken and opened anew for the next statement.
  bool restoreAutocommit() noexcept;

  OdbcHandle env_;
  OdbcHandle dbc_;
  QString dataSource_;
  QString dbmsName_;
  Dbms dbms_ = Dbms::Other;
  bool boundReads_ = false;  // the driver reads a bound column again through SQLGetData
  bool inTransaction_ = false;
  bool lost_ = false;
  int lockWaitMs_ = -1;
  std::shared_ptr<RunningStatement> running_ = std::make_shared<RunningStatement>();
  QHash<QString, std::pair<QString, std::vector<Parameter>>> procs_;  // lower name -> name, list
};

}  // namespace mat::detail
