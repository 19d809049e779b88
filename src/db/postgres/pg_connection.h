#pragma once
// A PostgreSQL server through libpq. One statement per call (PQexecParams refuses more),
// standard_conforming_strings on, UTF-8, DateStyle ISO; the pessimistic lock through a
// transaction and SELECT ... FOR UPDATE.
//
// Many workstations: the session carries nothing that a pooler in transaction mode
// would lose or pass to another client. Connected directly, the settings go in the
// startup options; through a pooler (which refuses or drops them) DateStyle and
// standard_conforming_strings are set as the pooler tracks them, and the search path and
// the statement time-out travel with each statement as transaction-local settings.
// No named prepared statements are made.
//
// A query's rows are read as they come (see PgRows): at most one statement streams at a
// time, and anything else asked of the connection first reads the rest of its rows.
//
// Savepoint steps inside a sound transaction wait for the next statement and travel
// with it in one pipeline (see deferred_).
//
// Every wait on the server is bounded: a statement with a time-out is cancelled from
// the client (PQcancel) when the server's own time-out has not ended it, and a server
// that answers neither the statement nor the cancel loses its connection; TCP
// keep-alives and tcp_user_timeout end a connection whose peer went silent. A lost
// connection throws errConnectionLost and leaves the connection broken(): the client
// opens a new one with the same string before the next statement.
#include <QByteArray>
#include <QHash>

#include <memory>
#include <optional>

#include "db/backend.h"
#include "db/postgres/pg_rowset.h"

typedef struct pg_conn PGconn;

namespace mat::detail {

struct PgConnDeleter {
  void operator()(PGconn* conn) const;
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnDeleter>;

// The text the server answers a write with on a read-only replica.
inline constexpr const char* kReadOnlyReplicaText = "this connection reaches a read-only replica";

class PgConnection : public BackendConnection, private PgRowSource {
 public:
  // Connection string keys (case-blind): Host/Server/Data Source (several hosts
  // separated by ","), Port (as many, or one for all), Database/Initial Catalog, User
  // ID/UID/User, Password/PWD, Search Path (schema names, letters, digits and "_" only,
  // separated by ","). Any other key that libpq knows (target_session_attrs, sslmode,
  // keepalives_idle, ...) goes to libpq as written. A connection URI
  // (postgresql://...) as the whole string or as the Data Source/Host value goes to
  // libpq whole. Throws BackendError when no server can be reached or the login is
  // refused, and for a malformed Search Path. commandTimeout: the bound of the
  // statements the connection runs on its own (BEGIN, COMMIT, ROLLBACK; seconds, 0 = none).
  PgConnection(const ParsedConnectionString& connStr, const QString& user, const QString& password,
               long connectTimeout, long commandTimeout);
  ~PgConnection() override;

  QString name() const override { return QStringLiteral("postgres"); }
  QString provider() const override { return QStringLiteral("PostgreSQL"); }
  QString dataSource() const override { return host_; }
  std::unique_ptr<BackendRows> execute(const QString& sql, const QVariantList& params,
                                       long* affected, long timeoutSeconds) override;
  void beginLocked(long timeoutSeconds) override;
  void commit() override;
  void rollback() noexcept override;
  bool inTransaction() const override;
  bool broken() const override { return !conn_; }
  // PQcancel with the session's cancel key; the key outlives the connection.
  std::function<void()> canceller() override;
  bool readOnly() const override { return readOnly_; }
  QString rowKeyExpression() const override { return QStringLiteral("ctid"); }
  QString lockingSuffix() const override { return QStringLiteral(" FOR UPDATE"); }
  std::vector<Parameter> procedureParameters(const QString& name) override;
  void callProcedure(const QString& name, std::vector<Parameter*>& params,
                     long timeoutSeconds) override;

 private:
  // Runs one statement with its values (nullptr = NULL), preceded by the settings it
  // needs when `settings`, and returns its successful result; throws BackendError
  // otherwise.
  ResultPtr exec(const QByteArray& text, const std::vector<const char*>& values,
                 long timeoutSeconds, const QString& sql, bool settings);
  // Sends the statement (after its settings when `settings`); its results are then read
  // with nextResult(). singleRow: its rows come one result each.
  void send(const QByteArray& text, const std::vector<const char*>& values, long timeoutSeconds,
            const QString& sql, bool settings, bool singleRow);
  // The next result of the statement sent (the settings' own kept aside); nullptr once
  // all are read. Every wait is bounded: past the deadline the statement is cancelled,
  // and a cancel not answered loses the connection.
  ResultPtr nextResult() override;
  // Reads the rest of the statement's results after `last` and returns its successful
  // result; throws BackendError for a failed one.
  ResultPtr finish(ResultPtr last) override;
  void streamEnded() noexcept override { stream_ = nullptr; }
  // Before anything else is asked of the server: an open row stream reads its rest.
  void settleStream();
  // The transaction-local settings a statement needs before it ("" when none).
  QByteArray prelude(long timeoutSeconds) const;
  // Waits until a result can be read without blocking; false when the deadline (ms
  // since the epoch, 0 = none) passed first.
  bool waitReadable(qint64 deadline);
  [[noreturn]] void throwLost(const QString& why, const QString& sql);
  [[noreturn]] void throwFailed(const PGresult* res, bool cancelled, long timeoutSeconds,
                                const QString& sql);
  // A statement of its own, bounded by timeoutSeconds (none given: the command time-out).
  void run(const char* sql, std::optional<long> timeoutSeconds = std::nullopt);

  PgConnPtr conn_;
  // The statement whose results are being read.
  struct InFlight {
    QString sql;
    long timeoutSeconds = 0;
    bool pipeline = false;  // commands first (leading), then the statement, then a sync
    bool singleRow = false;
    int leading = 0;  // pipeline: the savepoint steps and settings before the statement
    int index = 0;    // pipeline: the command whose results are read
    bool cancelled = false;
    bool rowsCame = false;  // a row of the statement was read
    qint64 deadline = 0;    // ms since the epoch, 0 = none
    QByteArrayList leadingTexts;
    ResultPtr leadingResult;  // the first failed leading command's, else the last one's
    QString leadingSql;       // the text to report a failed leading command with
  } flight_;
  // Savepoint steps of a sound transaction that wait for the next statement, to travel
  // with it in one pipeline: a unit of work (SAVEPOINT, the statement, RELEASE) then costs
  // the server round trips of its statement alone. Steps that could fail on their own
  // (releasing a name this transaction has not set) go at once.
  QByteArrayList deferred_;
  QStringList savepoints_;  // names set in the open transaction, lower case, oldest first
  // Whether sql is a savepoint step that may wait (see deferred_); keeps it when so.
  bool deferSavepointStep(const QString& sql);
  // The row set still reading a statement's rows from the server, if any.
  PgRows* stream_ = nullptr;
  bool streamInTransaction_ = false;  // a transaction was open when it began
  QString host_;
  QByteArray searchPath_;
  bool readOnly_ = false;
  long commandTimeout_ = 0;            // the bound of a statement run alone, seconds
  QHash<QString, QString> procNames_;  // lower-case name -> name in the catalogue
};

}  // namespace mat::detail
