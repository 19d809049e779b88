#pragma once
// The interface each database backend implements for the client, and what the backends
// share. A backend folder (sqlite/, postgres/, odbc/) holds its connection, rows, command,
// types and errors; jet/ reads an Access file into a SQLite snapshot and serves it through
// the SQLite backend. Backends include this file and db/db_values.h, never the client.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/run_error.h"
#include "db/connection_string.h"
#include "db/db_values.h"

namespace mat::detail {

// An SQLSTATE that says the session is gone (class 08, or the server's shutdown or
// restart codes 57P01-57P03): the statement failed because the connection did.
inline bool sqlStateMeansSessionGone(QStringView state) {
  return state.startsWith(u"08") || state == u"57P01" || state == u"57P02" || state == u"57P03";
}

// A database error as a RunError that also carries the error-list entry.
class BackendError : public RunError {
 public:
  BackendError(DbError e, const QString& sql)
      : RunError(e.Number, e.Description, sql, e.Source), entry_(std::move(e)) {}
  const DbError& entry() const { return entry_; }

 private:
  DbError entry_;
};

// Rows of one statement, read forward once. The values of a row stay valid until next().
class BackendRows {
 public:
  virtual ~BackendRows() = default;
  virtual int columnCount() const = 0;
  virtual QString columnName(int index) const = 0;
  // The type code of the column (of the current row's value where the backend has no
  // declared type for it).
  virtual int columnType(int index) const = 0;
  // The value of the current row, read as the column's type says.
  virtual ValueView view(int index) const = 0;
  QVariant value(int index) const { return view(index).toVariant(); }
  virtual bool atEnd() const = 0;
  // Steps to the next row; throws BackendError when the driver fails.
  virtual void next() = 0;
};

class BackendConnection {
 public:
  virtual ~BackendConnection() = default;
  virtual QString name() const = 0;        // "sqlite", "postgres"
  virtual QString provider() const = 0;    // the Provider a connection reports
  virtual QString dataSource() const = 0;  // file path or host
  // Runs one statement (a text holding more than one is refused). params bind to "?"
  // markers in order; none given means the text has no markers. Returns the rows when
  // the statement has a result, else nullptr with *affected set (when given).
  virtual std::unique_ptr<BackendRows> execute(const QString& sql, const QVariantList& params,
                                               long* affected, long timeoutSeconds) = 0;
  // Pessimistic row sets: a transaction that holds the lock until commit or rollback.
  virtual void beginLocked(long timeoutSeconds) = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // Whether a transaction is open on the connection, whoever began it.
  virtual bool inTransaction() const = 0;
  // The connection was lost (a statement threw errConnectionLost): it runs nothing
  // more, and the client opens a new one before its next statement.
  virtual bool broken() const { return false; }
  // The server takes no writes (a hot standby), as found when the connection opened.
  virtual bool readOnly() const { return false; }
  // The hidden column that names a row for UPDATE ("rowid", "ctid") and what follows a
  // locking SELECT (" FOR UPDATE" or nothing).
  virtual QString rowKeyExpression() const = 0;
  virtual QString lockingSuffix() const = 0;
  // Stored procedures. Throw BackendError when the backend has none or the name is
  // unknown.
  virtual std::vector<Parameter> procedureParameters(const QString& name) = 0;
  virtual void callProcedure(const QString& name, std::vector<Parameter*>& params,
                             long timeoutSeconds) = 0;
  // Stops the statement that runs on this connection, from any thread (see
  // Connection::canceller); empty when the backend has no way to.
  virtual std::function<void()> canceller() { return {}; }
  // The database product the driver reports (ODBC's DBMS name), for the dialect of a
  // provider that does not say; empty where the provider says it all.
  virtual QString dbmsName() const { return {}; }
  // The statement of a savepoint step (name: a fixed identifier of the program's own);
  // empty when the server has no such step. The standard form here.
  virtual QString savepointStatement(SavepointStep step, const QString& name) const {
    switch (step) {
      case SavepointStep::Set:
        return QStringLiteral("SAVEPOINT ") + name;
      case SavepointStep::RollBack:
        return QStringLiteral("ROLLBACK TO SAVEPOINT ") + name;
      case SavepointStep::Release:
        return QStringLiteral("RELEASE SAVEPOINT ") + name;
    }
    return {};
  }
};

// The lock of an updatable row set: a locking transaction begun when the guard is made
// (it throws BackendError when the lock cannot be had) and rolled back when the guard
// goes, unless commit() succeeded first.
class LockGuard {
 public:
  LockGuard(std::shared_ptr<BackendConnection> backend, long timeoutSeconds)
      : backend_(std::move(backend)) {
    backend_->beginLocked(timeoutSeconds);
  }
  ~LockGuard() {
    if (backend_) backend_->rollback();
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

  // Commits, which ends the lock. A failed commit throws and leaves the rollback to the
  // destructor.
  void commit() {
    backend_->commit();
    backend_.reset();
  }

 private:
  std::shared_ptr<BackendConnection> backend_;
};

// Opens the backend for the parsed connection string; throws BackendError.
std::shared_ptr<BackendConnection> openSqlite(const QString& path, long timeoutSeconds);
// A database file named by a Jet provider's Data Source, known by its first bytes: a
// SQLite file opens with openSqlite, an Access (Jet) file with openJet.
std::shared_ptr<BackendConnection> openDatabaseFile(const QString& path, long timeoutSeconds);
// An Access (Jet) file, read through a read-only snapshot.
std::shared_ptr<BackendConnection> openJet(const QString& path, long timeoutSeconds);
// An ODBC source (MSDASQL, SQL Server providers through FreeTDS, MSDAORA); provider is the
// string's Provider value, possibly empty.
std::shared_ptr<BackendConnection> openOdbc(const ParsedConnectionString& connStr,
                                            const QString& provider, const QString& user,
                                            const QString& password, long connectTimeout);
// commandTimeout: the statement time-out the session starts with (0 = none).
std::shared_ptr<BackendConnection> openPostgres(const ParsedConnectionString& connStr,
                                                const QString& user, const QString& password,
                                                long connectTimeout, long commandTimeout);

// A Text view of n bytes of UTF-8 at p.
inline ValueView textView(const char* p, qsizetype n) {
  ValueView v;
  v.kind = ValueView::Text;
  v.bytes = QByteArrayView(p, n);
  return v;
}

// A Date view of a day and a time of day.
inline ValueView dateView(const QDate& date, const QTime& time) {
  ValueView v;
  v.kind = ValueView::Date;
  v.date = date;
  v.time = time;
  return v;
}

// The number written by the first n characters of p, all decimal digits (date texts).
inline int decimalDigits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// The number of an SQLSTATE: its five characters packed six bits each, as the error list
// numbers a driver's error that has none of its own.
long packSqlState(QStringView state);

// The one builder of a failure, for every backend and the client: source ("SQLite",
// "PostgreSQL", "ODBC", "Jet", "DBClient"), the SQLSTATE ("HY000" when the driver gives
// none, or not five characters), the number (0: the state packed), the driver's own
// number (none given: the number) and the message, every password in it masked.
[[noreturn]] void throwDbError(const QString& source, QString state, long number,
                               const QString& description, const QString& sql = {},
                               std::optional<long> nativeError = std::nullopt);

// A client-side error (not from a driver) with source "DBClient".
[[noreturn]] void throwClientError(long number, const QString& description,
                                   const QString& sql = {});

}  // namespace mat::detail
