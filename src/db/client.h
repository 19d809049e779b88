#pragma once
// The database client: the only operations the program performs on a database.
//
//   Connection  time-outs, provider, connection string, properties, Open, Execute,
//               Errors.
//   Recordset   rows of one query. Forward-only and read once when it comes from
//               Connection::Execute or Command::Execute; updatable with pessimistic
//               locking when opened with Open(sql, cnn, adOpenDynamic, adLockPessimistic).
//   Command     a stored procedure (CommandType adCmdStoredProc) or a prepared query
//               with "?" markers (adCmdText).
//
// The backend is chosen from the connection string when Open runs (db/backend_choice.h):
//   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>"  an existing database file, known
//                                                          by its first bytes: SQLite, or an
//                                                          Access file read through a snapshot
//   a string that names PostgreSQL (Provider=PostgreSQL...)  a PostgreSQL server
//   MSDASQL, SQLOLEDB/SQLNCLI/MSOLEDBSQL, MSDAORA, or no     an ODBC source (SQL Server through
//   provider with a DSN or Driver                            FreeTDS)
//   any other provider                                     Open fails
//
// Errors: every failing operation throws RunError (app/run_error.h). Database errors
// carry the driver's number and message, the statement (RunError::sql()) and the
// backend name as source; the connection's Errors() list then holds the same error with
// its SQL state and native number. No error text ever holds a password in clear.
//
// Values: a field value is a QVariant; SQL NULL is a null QVariant (valueText() gives ""),
// dates are QDateTime, whole numbers qint64/int, numeric and floating columns double,
// booleans bool, text QString. Type() gives the type codes of db/db_values.h. Loops over
// many rows read Recordset::view instead: the same value straight from the driver's
// buffer, with no QVariant, QString or QDateTime made unless the caller asks for one.
//
// None of the objects is thread-safe: a connection and its row sets are used by one
// thread at a time (the window's, or a worker's own connection; see canceller()).
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "app/run_error.h"
#include "db/connection_string.h"
#include "db/db_values.h"

namespace mat {

namespace detail {
class BackendConnection;
class BackendRows;
struct RowSetState;
}  // namespace detail

// The errors of the latest failed operation of a connection (empty after a success).
class ErrorList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Throws RunError errItemNotFound when index is outside 0..Count()-1.
  const DbError& Item(int index) const;
  const DbError& operator[](int index) const { return Item(index); }
  void Clear() { items_.clear(); }
  void add(DbError e) { items_.push_back(std::move(e)); }

 private:
  std::vector<DbError> items_;
};

class Recordset;
class Command;

// Puts a layer of the caller's between every connection opened from now on and its
// backend (an empty function: none). For tests that look at each statement the program
// sends, in whatever dialect it is set to; the program itself never sets one. Set it
// while no other thread opens connections.
using BackendDecorator = std::function<std::shared_ptr<detail::BackendConnection>(
    std::shared_ptr<detail::BackendConnection>)>;
void setBackendDecorator(BackendDecorator decorator);

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Seconds to wait for the server when opening; 0 = no limit. Default 15.
  long ConnectionTimeout() const { return connectionTimeout_; }
  void setConnectionTimeout(long seconds) { connectionTimeout_ = seconds; }
  // Seconds a statement may run (lock waits included); 0 = no limit. Default 30.
  // On SQLite a limit of 0 still bounds a lock wait (kSqliteDefaultLockWaitMs).
  long CommandTimeout() const { return commandTimeout_; }
  void setCommandTimeout(long seconds) { commandTimeout_ = seconds; }

  // Provider name: as set, or once open the one taken from the connection string
  // ("Microsoft.Jet.OLEDB.4.0", "PostgreSQL", ...).
  QString Provider() const { return provider_; }
  void setProvider(const QString& provider) { provider_ = provider; }
  // The connection string as given to Open (password included: show it only through
  // maskPasswords()).
  QString ConnectionString() const { return connectionString_.text(); }
  void setConnectionString(const QString& connStr) {
    connectionString_ = ParsedConnectionString(connStr);
  }

  // Provider properties ("Data Source", "Initial Catalog", "User ID", "Password"),
  // names case-blind. Before Open they build the connection string when Open gets an
  // empty one; once open they read the keys of the connection string ("Data Source" of
  // a PostgreSQL connection is its host). An unknown name reads as an empty QVariant.
  QVariant Property(const QString& name) const;
  void setProperty(const QString& name, const QVariant& value);

  // Opens the connection. An empty connStr uses ConnectionString(), or when that is
  // empty the Provider and the properties. user/password, when not empty, override the
  // string's User ID and Password. Throws RunError when the provider is not available,
  // the file does not exist, or the server refuses; the connection then stays closed.
  void Open(const QString& connStr = {}, const QString& user = {}, const QString& password = {});
  void Close();
  // What an open connection was opened with, so another thread can open its own twin
  // (the same string, login and time-outs) with openLike: a value, nothing shared.
  struct OpenArgs {
    QString connectionString;
    QString user;
    QString password;
    long connectionTimeout = 15;
    long commandTimeout = 30;
  };
  OpenArgs openArgs() const;
  void openLike(const OpenArgs& args);
  // Asks the server to stop the statement running on this connection. Take it on the
  // thread that uses the connection, once open; the function it gives may be called from
  // any thread, at any time, also after the connection is gone (it then does nothing).
  // An empty function when the backend cannot be stopped from outside.
  std::function<void()> canceller() const;
  int State() const;  // adStateClosed / adStateOpen

  // Runs one statement. A statement that gives rows returns an open forward-only row
  // set; any other returns a closed row set and writes the number of rows it changed to
  // *recordsAffected (when given; -1 for statements that change no rows). Throws
  // RunError with the driver's error and the statement on failure, errObjectClosed
  // when the connection is not open.
  std::shared_ptr<Recordset> Execute(const QString& sql, long* recordsAffected = nullptr);
  // The same with values bound to the "?" markers of sql, in order: each value reaches the
  // database as it is (apostrophes, backslashes, any length), never as SQL text.
  std::shared_ptr<Recordset> Execute(const QString& sql, const QVariantList& params,
                                     long* recordsAffected = nullptr);

  const ErrorList& Errors() const { return errors_; }

  // Transactions. BeginTrans starts one (SQLite: BEGIN IMMEDIATE, waiting for another
  // connection's write lock as CommandTimeout allows; PostgreSQL: BEGIN); CommitTrans
  // makes it permanent; RollbackTrans undoes it and does nothing when none is open.
  // inTransaction tells whether one is open, whoever began it ("BEGIN" run through
  // Execute included); false on a closed connection. Failures throw RunError as Execute
  // does. A transaction whose connection was lost stays open (inTransaction true) with
  // its work undone: CommitTrans and every statement fail with errConnectionLost until
  // RollbackTrans, after which the next statement connects again.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans() noexcept;
  bool inTransaction() const;
  // A savepoint step inside the open transaction, in the server's own form (SQL Server
  // has SAVE TRANSACTION and nothing to release). name: a fixed identifier of the
  // program's, never outside text. Failures throw as Execute does.
  void savepoint(SavepointStep step, const QString& name);

  // "ACCESS"-like file database or server: "sqlite", "postgres", empty when closed.
  QString backendName() const;
  // The server takes no writes (a hot standby), as found when the connection opened;
  // every write then fails with one clear message.
  bool readOnly() const;

  // For the client's own objects.
  std::shared_ptr<detail::BackendConnection> backend() const { return backend_; }
  // Records a failure in Errors() and rethrows it as RunError. Never returns.
  [[noreturn]] void fail(const DbError& error, const QString& sql);
  // Checks that the connection is open (errObjectClosed otherwise). A connection that was
  // lost (errConnectionLost) is opened again here with the same string, user and
  // password; when that fails the error is thrown and the next call tries again. A
  // connection lost inside a transaction is not: every call fails with errConnectionLost
  // until RollbackTrans ends the lost unit.
  detail::BackendConnection& openBackend();

 private:
  long connectionTimeout_ = 15;
  long commandTimeout_ = 30;
  QString provider_;
  ParsedConnectionString connectionString_;  // read once, handed to the backend as it is
  std::vector<std::pair<QString, QVariant>> properties_;
  std::shared_ptr<detail::BackendConnection> openBackendFor(const ParsedConnectionString& cs,
                                                            const QString& provider,
                                                            const QString& user,
                                                            const QString& password);
  std::shared_ptr<detail::BackendConnection> openDriverBackend(const ParsedConnectionString& cs,
                                                               const QString& provider,
                                                               const QString& user,
                                                               const QString& password);

  QString openUser_;
  QString openPassword_;
  std::shared_ptr<detail::BackendConnection> backend_;
  ErrorList errors_;
  // Whether the backend had a transaction open when the last statement started.
  bool unitOpen_ = false;
  // The backend was lost inside a transaction: its work is gone, and the caller must
  // RollbackTrans before anything runs again (never half a unit in autocommit).
  bool transactionLost_ = false;
};

// A field of a row set. It shares the row set's rows (as the row set does), so it stays
// usable after the Recordset object that gave it is gone: it then reads the row that was
// current, and no longer writes. Once the row set is closed every member throws
// RunError errObjectClosed (3704); a field of a row set reopened with fewer columns
// throws errItemNotFound.
class Field {
 public:
  Field(std::shared_ptr<detail::RowSetState> rows, int index)
      : rows_(std::move(rows)), index_(index) {}
  // The current row's value; null QVariant for SQL NULL. Throws errObjectClosed on a
  // closed row set, RunError 3021 when there is no current row (EOF).
  QVariant Value() const;
  // Updatable row sets only: sets the value to be written by Update. The first write
  // after Open/Update keeps the row locked until Update (it already is: the lock is
  // taken when the row set opens).
  void setValue(const QVariant& value);
  Field& operator=(const QVariant& value) {
    setValue(value);
    return *this;
  }
  QString Name() const;
  int Type() const;  // DataTypeEnum code

 private:
  std::shared_ptr<detail::RowSetState> rows_;
  int index_;
};

// The fields of a row set; shares the rows as Field does.
class FieldCollection {
 public:
  explicit FieldCollection(std::shared_ptr<detail::RowSetState> rows) : rows_(std::move(rows)) {}
  int Count() const;
  // By position from 0; throws RunError errItemNotFound outside 0..Count()-1.
  Field Item(int index) const;
  // By name, case-blind; throws RunError errItemNotFound (3265) for an unknown name.
  Field Item(const QString& name) const;
  Field operator[](int index) const { return Item(index); }
  Field operator[](const QString& name) const { return Item(name); }

 private:
  std::shared_ptr<detail::RowSetState> rows_;
};

class Recordset {
 public:
  Recordset();  // a closed row set
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Opens the query on the connection. adOpenForwardOnly/adLockReadOnly gives rows read
  // once. adLockPessimistic (with any cursor type) gives an updatable row set of a
  // one-table query "SELECT <columns> FROM <table> [WHERE ...]": the rows are locked
  // against other connections from Open until Update, Close or destruction (SQLite:
  // the database's write lock; PostgreSQL: SELECT ... FOR UPDATE in a transaction).
  // Waiting for a lock held elsewhere is bounded by the connection's CommandTimeout.
  // A forward-only Open of a statement without rows runs it and stays closed.
  // Throws RunError on failure; the row set stays closed.
  void Open(const QString& sql, Connection& cnn, int cursorType = adOpenForwardOnly,
            int lockType = adLockReadOnly);
  void Open(const QString& sql, const std::shared_ptr<Connection>& cnn,
            int cursorType = adOpenForwardOnly, int lockType = adLockReadOnly) {
    Open(sql, *cnn, cursorType, lockType);
  }
  // Closes; an updatable row set with unsaved changes drops them and releases its lock.
  // Closing a closed row set does nothing. Destroying the row set closes it too, except
  // that fields still held keep reading its rows (its lock and unsaved changes go).
  void Close();
  int State() const;  // adStateClosed / adStateOpen

  // True on an empty result or past the last row; also true on a closed row set.
  bool Eof() const;
  // Steps to the next row; throws RunError 3021 when already at EOF.
  void MoveNext();

  FieldCollection Fields() { return FieldCollection(d); }
  Field Fields(int index) { return Fields().Item(index); }
  Field Fields(const QString& name) { return Fields().Item(name); }

  // Updatable row sets: starts a new row (all fields Null) that Update inserts.
  void AddNew();
  // Writes the changed fields of the current or added row and commits, which releases
  // the lock. Update without changes only releases the lock. Throws RunError on failure
  // (the changes are then rolled back and the row set stays at its row).
  void Update();

  // Column access by position, as Field gives it (for loops over many rows).
  int columnCount() const;
  int columnIndex(const QString& name) const;  // -1 when unknown
  QString columnName(int index) const;
  int columnType(int index) const;
  QVariant value(int index) const;
  // The value at index of the current row without a QVariant (see ValueView), for loops
  // over many rows; the same value as value(index). Throws as value() does.
  ValueView view(int index) const;
  void setValue(int index, const QVariant& value);
  // Used by Connection::Execute and Command::Execute.
  void attach(Connection& cnn, std::unique_ptr<detail::BackendRows> rows, const QString& sql);

 private:
  std::shared_ptr<detail::RowSetState> d;
};

class Command;

class ParameterCollection {
 public:
  explicit ParameterCollection(Command* cmd) : cmd_(cmd) {}
  int Count() const { return static_cast<int>(items_.size()); }
  // By position from 0 or by name (case-blind); throws RunError errItemNotFound.
  Parameter& Item(int index);
  Parameter& Item(const QString& name);
  Parameter& operator[](int index) { return Item(index); }
  Parameter& operator[](const QString& name) { return Item(name); }
  void Append(const Parameter& p) { items_.push_back(p); }
  // Asks the server for the stored procedure's parameters (CommandText): position 0 is
  // the return value ("@RETURN_VALUE"), then the inputs in order, then the outputs by
  // their names. Throws RunError when the procedure does not exist or the backend has no
  // stored procedures (SQLite).
  void Refresh();
  void clear() { items_.clear(); }

 private:
  Command* cmd_;
  std::vector<Parameter> items_;
};

class Command {
 public:
  Command() : parameters_(this) {}

  std::shared_ptr<Connection> ActiveConnection;
  QString CommandText;  // procedure name, or SQL text with "?" markers
  int CommandType = adCmdText;
  long CommandTimeout = 30;  // seconds; 0 = no limit

  ParameterCollection& Parameters() { return parameters_; }
  static Parameter CreateParameter(const QString& name = {}, int type = adVarWChar,
                                   int direction = adParamInput, long size = 0,
                                   const QVariant& value = {}) {
    return Parameter(name, type, direction, size, value);
  }

  // adCmdText: runs CommandText with the input parameters bound to the "?" markers in
  // order (as values, never spliced into the text) and returns its rows (a closed row
  // set for a statement without rows). adCmdStoredProc: calls the procedure with the
  // input parameters, fills the output parameters and returns a closed row set.
  // A text value longer than its parameter's Size throws RunError
  // errParameterTooLong. Throws RunError errObjectClosed without an open connection.
  std::shared_ptr<Recordset> Execute(long* recordsAffected = nullptr);

 private:
  ParameterCollection parameters_;
};

}  // namespace mat
