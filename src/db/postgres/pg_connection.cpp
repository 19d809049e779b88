#include "db/postgres/pg_connection.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

#include "db/connection_string.h"
#include "db/postgres/pg_errors.h"
#include "db/postgres/pg_rowset.h"
#include "db/postgres/pg_types.h"

namespace mat::detail {

namespace {

// A statement with a time-out gets this long beyond it before the client cancels it
// (the server's own time-out normally ends it first), and then this long for the
// cancel to be answered before the connection is given up. Together they stay well
// inside the 5 seconds a wait may run past the command time-out, the program's own
// work included.
constexpr qint64 kCancelAfterMs = 1000;
constexpr qint64 kGiveUpAfterMs = 2000;

// Keep-alives and the unacknowledged-data limit, unless the string sets them: a peer
// that went away is noticed within about a minute even while nothing is asked of it.
const std::pair<const char*, const char*> kSocketDefaults[] = {
    {"keepalives", "1"},       {"keepalives_idle", "30"},     {"keepalives_interval", "10"},
    {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"},  // milliseconds
};

bool isUri(const QString& s) {
  return s.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
         s.startsWith(u"postgres://", Qt::CaseInsensitive);
}

// The keywords libpq accepts, lower case.
const QSet<QString>& libpqKeywords() {
  static const QSet<QString> keys = [] {
    QSet<QString> out;
    if (PQconninfoOption* opts = PQconndefaults()) {
      for (PQconninfoOption* o = opts; o->keyword; ++o) out.insert(QString::fromLatin1(o->keyword));
      PQconninfoFree(opts);
    }
    return out;
  }();
  return keys;
}

// Keys the client sets itself and never takes from the string.
bool ownKeyword(const QString& k) {
  return k == u"client_encoding" || k == u"options" || k == u"replication" ||
         k == u"expand_dbname" || k == u"host" || k == u"port" || k == u"user" ||
         k == u"password" || k == u"dbname";
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

std::shared_ptr<BackendConnection> openPostgres(const ParsedConnectionString& connStr,
                                                const QString& user, const QString& password,
                                                long connectTimeout, long commandTimeout) {
  return std::make_shared<PgConnection>(connStr, user, password, connectTimeout, commandTimeout);
}

PgConnection::PgConnection(const ParsedConnectionString& connStr, const QString& user,
                           const QString& password, long connectTimeout, long commandTimeout)
    : commandTimeout_(commandTimeout) {
  const QString trimmed = connStr.text().trimmed();
  const bool wholeUri = isUri(trimmed);
  const ConnectionStringPairs pairs = wholeUri ? ConnectionStringPairs{} : connStr.pairs();
  auto value = [&](std::initializer_list<const char*> keys) {
    if (wholeUri) return QString();
    return connStr.trimmedValue(keys);
  };
  QString uri = wholeUri ? trimmed : QString();
  QString host = value({"Host", "Server", "Data Source"});
  if (isUri(host)) {
    uri = host;
    host.clear();
  }
  const QString login = user.isEmpty() ? value({"User ID", "UID", "User"}) : user;
  const QString secret = !password.isEmpty() ? password
                         : wholeUri          ? QString()
                                    : connStr.value({"Password", "PWD"}).value_or(QString());
  const QString searchPath = value({"Search Path"});
  if (!searchPath.isEmpty()) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_]+(,[A-Za-z0-9_]+)*$"));
    if (!ok.match(searchPath).hasMatch())
      throwClientError(
          errBadConnectionString,
          QStringLiteral("Search Path may hold only schema names: %1").arg(searchPath));
    searchPath_ = searchPath.toUtf8();
  }

  // Every value goes to libpq as its own parameter: nothing in them can change the
  // meaning of another. Later entries win over earlier ones, so the defaults come before
  // the URI (which may override them) and the session's own settings after it.
  std::vector<std::pair<QByteArray, QByteArray>> params;
  QSet<QString> given;
  for (const auto& [k, v] : pairs) {
    const QString key = k.toLower();
    if (libpqKeywords().contains(key) && !ownKeyword(key)) given.insert(key);
  }
  params.push_back({"application_name", "MAT318"});
  if (connectTimeout > 0)
    params.push_back({"connect_timeout", QByteArray::number(std::max(2L, connectTimeout))});
  for (const auto& [k, v] : kSocketDefaults)
    if (!given.contains(QLatin1String(k))) params.push_back({k, v});
  if (!uri.isEmpty()) params.push_back({"dbname", uri.toUtf8()});  // expanded by libpq
  for (const auto& [k, v] : pairs) {
    const QString key = k.toLower();
    if (given.contains(key)) params.push_back({key.toUtf8(), v.trimmed().toUtf8()});
  }
  params.push_back({"host", host.toUtf8()});
  params.push_back({"port", value({"Port"}).toUtf8()});
  if (uri.isEmpty())
    params.push_back({"dbname", value({"Database", "Initial Catalog", "dbname"}).toUtf8()});
  params.push_back({"user", login.toUtf8()});
  params.push_back({"password", secret.toUtf8()});
  params.push_back({"client_encoding", "UTF8"});

  // Nothing goes in the startup packet that a pooler may refuse or drop (no "options"):
  // every session is taken as possibly shared. The search path and the statement time-out
  // travel with each statement (prelude); the two settings below are kept per client by a
  // pooler and set again on whichever server connection serves it.
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : params) {
    if (v.isEmpty()) continue;
    keys.push_back(k.constData());
    values.push_back(v.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_.reset(PQconnectdbParams(keys.data(), values.data(), uri.isEmpty() ? 0 : 1));
  if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
    throwPgConnectionError(conn_.get(), "08001", {});
  // Server notices (NOTICE: drop cascades ...) are not errors: keep them off stderr.
  PQsetNoticeProcessor(
      conn_.get(), [](void*, const char*) {}, nullptr);
  // The connect-time work is a statement like any other, bounded by the command time-out,
  // and never longer than the connect itself may take: behind a pooler whose server is
  // down the login succeeds and the first statement waits (the pooler's own wait is
  // minutes long).
  const long connectWork = connectTimeout > 0 && commandTimeout_ > 0
                               ? std::min(connectTimeout, commandTimeout_)
                           : connectTimeout > 0 ? connectTimeout
                                                : commandTimeout_;
  const char* scs = PQparameterStatus(conn_.get(), "standard_conforming_strings");
  if (!scs || QByteArray(scs) != "on") run("SET standard_conforming_strings = on", connectWork);
  const char* style = PQparameterStatus(conn_.get(), "DateStyle");
  if (!style || QByteArray(style) != "ISO, YMD") run("SET DateStyle = ISO, YMD", connectWork);
  host_ = QString::fromUtf8(PQhost(conn_.get()));
  // A hot standby (or a server that refuses writes) is known once, here, so that a write
  // can be refused with one clear message.
  auto rows = execute(QStringLiteral("SELECT pg_is_in_recovery() OR "
                                     "current_setting('transaction_read_only')::boolean"),
                      {}, nullptr, connectWork);
  readOnly_ = rows && !rows->atEnd() && rows->value(0).toBool();
}

void PgConnDeleter::operator()(PGconn* conn) const { PQfinish(conn); }

PgConnection::~PgConnection() {
  if (stream_) stream_->detach();
}

std::function<void()> PgConnection::canceller() {
  if (!conn_) return {};
  std::shared_ptr<PGcancel> key(PQgetCancel(conn_.get()), PQfreeCancel);
  if (!key) return {};
  return [key] {
    char err[256];
    PQcancel(key.get(), err, sizeof err);
  };
}

// Transaction control and session settings go alone: in a failed transaction the
// settings before a ROLLBACK would fail, and the ROLLBACK with them. They are bounded on
// the client (cancel, then give up), as a COMMIT waiting for a standby or a pooler
// waiting for its server would otherwise hold the program for ever.
void PgConnection::run(const char* sql, std::optional<long> timeoutSeconds) {
  exec(sql, {}, timeoutSeconds.value_or(commandTimeout_), QString::fromUtf8(sql), false);
}

QByteArray PgConnection::prelude(long timeoutSeconds) const {
  QByteArrayList sets;
  if (!searchPath_.isEmpty()) sets << "set_config('search_path', '" + searchPath_ + "', true)";
  if (timeoutSeconds > 0)
    sets << "set_config('statement_timeout', '" +
                QByteArray::number(qint64(timeoutSeconds) * 1000) + "', true)";
  return sets.isEmpty() ? QByteArray() : "SELECT " + sets.join(", ");
}

bool PgConnection::waitReadable(qint64 deadline) {
  PGconn* c = conn_.get();
  while (PQisBusy(c)) {
    int wait = -1;
    if (deadline) {
      const qint64 left = deadline - nowMs();
      if (left <= 0) return false;
      wait = int(std::min<qint64>(left, 1 << 30));
    }
    pollfd p{PQsocket(c), POLLIN, 0};
    const int n = ::poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;
    if (!PQconsumeInput(c)) return true;  // broken: PQgetResult says so
  }
  return true;
}

void PgConnection::throwLost(const QString& why, const QString& sql) {
  conn_.reset();
  deferred_.clear();
  savepoints_.clear();
  // One line: libpq's first, which says what happened (its later ones add advice, or
  // the "invalid socket" of the calls that followed).
  QString reason;
  for (const QString& line : why.split(u'\n'))
    if (!line.trimmed().isEmpty()) {
      reason = line.simplified();
      break;
    }
  throwDbError(QStringLiteral("PostgreSQL"), QStringLiteral("08006"), errConnectionLost,
               QStringLiteral("The connection to the database server was lost: %1").arg(reason),
               sql, packSqlState(u"08006"));
}

void PgConnection::throwFailed(const PGresult* res, bool cancelled, long timeoutSeconds,
                               const QString& sql) {
  const QByteArray state =
      res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
  if (!res || PQstatus(conn_.get()) == CONNECTION_BAD ||
      sqlStateMeansSessionGone(QString::fromLatin1(state))) {
    const char* msg = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throwLost(QString::fromUtf8(msg ? msg : PQerrorMessage(conn_.get())), sql);
  }
  if (state == "25006" && readOnly_) {
    throwDbError(QStringLiteral("PostgreSQL"), QString::fromLatin1(state), 0,
                 QString::fromLatin1(kReadOnlyReplicaText), sql);
  }
  if (state == "57014" && cancelled) {
    throwDbError(QStringLiteral("PostgreSQL"), QString::fromLatin1(state), 0,
                 QStringLiteral("The command was cancelled after %1 seconds").arg(timeoutSeconds),
                 sql);
  }
  throwPgResultError(conn_.get(), res, sql);
}

ResultPtr PgConnection::exec(const QByteArray& text, const std::vector<const char*>& values,
                             long timeoutSeconds, const QString& sql, bool settings) {
  send(text, values, timeoutSeconds, sql, settings, false);
  return finish(nextResult());
}

void PgConnection::settleStream() {
  if (stream_) stream_->readRest();
}

void PgConnection::send(const QByteArray& text, const std::vector<const char*>& values,
                        long timeoutSeconds, const QString& sql, bool settings, bool singleRow) {
  settleStream();
  if (!conn_) throwLost(QStringLiteral("the connection was closed"), sql);
  PGconn* c = conn_.get();
  QByteArrayList leading;
  leading.swap(deferred_);
  if (const QByteArray before = settings ? prelude(timeoutSeconds) : QByteArray();
      !before.isEmpty())
    leading << before;
  const bool pipeline = !leading.isEmpty();
  const int n = static_cast<int>(values.size());
  bool sent;
  if (pipeline) {
    // The savepoint steps, the settings and the statement travel together and end at one
    // sync: outside a transaction one implicit transaction, so the settings hold for this
    // statement alone.
    sent = PQenterPipelineMode(c);
    for (const QByteArray& command : leading)
      sent = sent &&
             PQsendQueryParams(c, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent &&
           PQsendQueryParams(c, text.constData(), n, nullptr, values.data(), nullptr, nullptr, 0) &&
           PQpipelineSync(c);
  } else {
    sent = PQsendQueryParams(c, text.constData(), n, nullptr, values.data(), nullptr, nullptr, 0);
    // Refused, the rows come whole: read as before.
    if (sent && singleRow) PQsetSingleRowMode(c);
  }
  if (!sent) {
    if (PQstatus(c) == CONNECTION_BAD) throwLost(QString::fromUtf8(PQerrorMessage(c)), sql);
    if (pipeline) PQexitPipelineMode(c);
    throwPgConnectionError(c, "HY000", sql);
  }
  flight_.sql = sql;
  flight_.timeoutSeconds = timeoutSeconds;
  flight_.pipeline = pipeline;
  flight_.singleRow = singleRow;
  flight_.leading = int(leading.size());
  flight_.index = 0;
  flight_.cancelled = false;
  flight_.rowsCame = false;
  flight_.deadline = timeoutSeconds > 0 ? nowMs() + timeoutSeconds * 1000 + kCancelAfterMs : 0;
  flight_.leadingTexts = std::move(leading);
  flight_.leadingResult.reset();
  flight_.leadingSql.clear();
}

ResultPtr PgConnection::nextResult() {
  InFlight& f = flight_;
  if (!conn_) return nullptr;
  PGconn* c = conn_.get();
  // Once rows come the statement is alive: each wait for the next is bounded afresh, as
  // the time the reader spends on a row is not the server's (the server's own time-out
  // bounds the statement as a whole).
  if (f.rowsCame && f.timeoutSeconds > 0 && !f.cancelled)
    f.deadline = nowMs() + f.timeoutSeconds * 1000 + kCancelAfterMs;
  for (;;) {
    if (!waitReadable(f.deadline)) {
      if (f.cancelled)
        throwLost(QStringLiteral("the server answered neither the statement nor its cancel "
                                 "within %1 seconds")
                      .arg(f.timeoutSeconds),
                  f.sql);
      if (PGcancel* k = PQgetCancel(c)) {
        char err[256];
        PQcancel(k, err, sizeof err);
        PQfreeCancel(k);
      }
      f.cancelled = true;
      f.deadline = nowMs() + kGiveUpAfterMs;
      continue;
    }
    PGresult* r = PQgetResult(c);
    if (!r) {
      if (PQstatus(c) == CONNECTION_BAD || !f.pipeline) break;
      // The commands before the statement are read: its rows come next.
      if (++f.index == f.leading && f.singleRow) PQsetSingleRowMode(c);
      continue;
    }
    if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      PQclear(r);
      break;
    }
    if (f.pipeline && f.index < f.leading) {
      // The first failure is the one to report; the commands after it were skipped.
      if (!f.leadingResult || PQresultStatus(f.leadingResult.get()) != PGRES_FATAL_ERROR) {
        f.leadingResult.reset(r);
        // A savepoint step is reported as itself; the settings as part of the statement.
        const QByteArray& command = f.leadingTexts[f.index];
        f.leadingSql = command.startsWith("SELECT ") ? f.sql : QString::fromUtf8(command);
      } else {
        PQclear(r);
      }
      continue;
    }
    if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) f.rowsCame = true;
    return ResultPtr(r);
  }
  if (f.pipeline && PQstatus(c) != CONNECTION_BAD) PQexitPipelineMode(c);
  f.pipeline = false;
  return nullptr;
}

ResultPtr PgConnection::finish(ResultPtr last) {
  // The first failure is the one to report; results after it say less.
  ResultPtr result = std::move(last);
  if (result)
    while (ResultPtr r = nextResult())
      if (PQresultStatus(result.get()) != PGRES_FATAL_ERROR) result = std::move(r);
  const InFlight& f = flight_;
  PGconn* c = conn_.get();
  if (!c || PQstatus(c) == CONNECTION_BAD) {
    const PGresult* err = result ? result.get() : f.leadingResult.get();
    const char* msg = err ? PQresultErrorField(err, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throwLost(QString::fromUtf8(msg ? msg
                                : c ? PQerrorMessage(c)
                                    : "the connection was closed"),
              f.sql);
  }
  if (f.leadingResult && PQresultStatus(f.leadingResult.get()) == PGRES_FATAL_ERROR)
    throwFailed(f.leadingResult.get(), f.cancelled, f.timeoutSeconds, f.leadingSql);
  const auto st = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return result;
  throwFailed(result.get(), f.cancelled, f.timeoutSeconds, f.sql);
}

std::unique_ptr<BackendRows> PgConnection::execute(const QString& sql, const QVariantList& params,
                                                   long* affected, long timeoutSeconds) {
  if (params.isEmpty() && deferSavepointStep(sql)) {
    if (affected) *affected = -1;
    return nullptr;
  }
  const QByteArray text = (params.isEmpty() ? sql : pgNumberMarkers(sql)).toUtf8();
  std::vector<std::optional<QByteArray>> texts;
  std::vector<const char*> values;
  texts.reserve(static_cast<size_t>(params.size()));
  for (const QVariant& p : params) {
    texts.push_back(pgParamText(p));
    // libpq hands values over as C strings: a zero character would cut one short, and the
    // statement would then act on another value. The server stores none in text anyway.
    if (texts.back() && texts.back()->contains('\0'))
      throwDbError(
          QStringLiteral("PostgreSQL"), QStringLiteral("22021"), 0,
          QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00 (a value holds a "
                         "zero character)"),
          sql);
  }
  for (const auto& t : texts) values.push_back(t ? t->constData() : nullptr);
  // Transaction control goes alone, as run() sends it: in a failed transaction the
  // settings before it would fail, and a ROLLBACK TO SAVEPOINT with them. So do the
  // statements that cannot run inside a transaction block; the client's deadline still
  // bounds them.
  static const QRegularExpression control(
      QStringLiteral(
          R"(^\s*(?:(?:begin|start|commit|end|rollback|abort|savepoint|release|vacuum)\b|)"
          R"((?:create|drop|alter)\s+(?:database|tablespace|system)\b|reindex\s+(?:database|system)\b))"),
      QRegularExpression::CaseInsensitiveOption);
  settleStream();
  const bool alone = (conn_ && PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) ||
                     control.match(sql).hasMatch();
  // A transaction begun or ended by the caller's own text: its savepoints are gone.
  static const QRegularExpression ends(
      QStringLiteral(R"(^\s*(?:begin|start|commit|end|abort|rollback(?!\s+to\b))\b)"),
      QRegularExpression::CaseInsensitiveOption);
  if (alone && ends.match(sql).hasMatch()) savepoints_.clear();
  // A query's rows are read as they come. Statements that write are read whole, so
  // that they have ended (and, outside a transaction, committed) when this returns.
  static const QRegularExpression query(QStringLiteral(R"(^\s*\(*\s*(?:select|values|table)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
  const bool stream = !alone && query.match(sql).hasMatch();
  const bool wasInTransaction = inTransaction();
  send(text, values, timeoutSeconds, sql, !alone, stream);
  ResultPtr first = nextResult();
  if (stream && first && PQresultStatus(first.get()) == PGRES_SINGLE_TUPLE) {
    streamInTransaction_ = wasInTransaction;
    auto rows = std::make_unique<PgRows>(std::move(first), static_cast<PgRowSource*>(this));
    stream_ = rows.get();
    return rows;
  }
  ResultPtr res = finish(std::move(first));
  if (PQresultStatus(res.get()) == PGRES_TUPLES_OK)
    return std::make_unique<PgRows>(std::move(res), nullptr);
  if (affected) {
    const char* n = PQcmdTuples(res.get());
    *affected = n && *n ? std::strtol(n, nullptr, 10) : -1;
  }
  return nullptr;
}

bool PgConnection::deferSavepointStep(const QString& sql) {
  static const QRegularExpression step(
      QStringLiteral(R"(^\s*(savepoint|release\s+savepoint|rollback\s+to\s+savepoint)\s+)"
                     R"(([A-Za-z_][A-Za-z0-9_]*)\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = step.match(sql);
  if (!m.hasMatch()) return false;
  if (!conn_ || stream_ || PQtransactionStatus(conn_.get()) != PQTRANS_INTRANS) {
    savepoints_.clear();
    return false;
  }
  const QString verb = m.captured(1).toLower();
  const QString name = m.captured(2).toLower();
  const qsizetype at = savepoints_.lastIndexOf(name);
  if (verb.startsWith(u"rollback")) {
    // Goes at once (after any steps waiting); the savepoint stays, the later ones go.
    if (at >= 0) savepoints_.resize(at + 1);
    return false;
  }
  if (verb == u"savepoint") {
    savepoints_.append(name);
  } else {
    if (at < 0) return false;  // not set here: the server's own answer, now
    savepoints_.resize(at);
  }
  deferred_ << sql.trimmed().toUtf8();
  return true;
}

void PgConnection::beginLocked(long timeoutSeconds) {
  savepoints_.clear();
  run("BEGIN");
  // The lock waits of the transaction are bounded as its statements are; local to the
  // transaction, so nothing of it outlives the COMMIT on a pooled server connection.
  if (timeoutSeconds > 0)
    run(QByteArray("SET LOCAL statement_timeout = " +
                   QByteArray::number(qint64(timeoutSeconds) * 1000))
            .constData());
}

void PgConnection::commit() {
  settleStream();
  // The server answers the COMMIT of a transaction whose statement failed with a rollback,
  // and no error: say it, rather than report the work kept.
  if (conn_ && PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) {
    deferred_.clear();
    savepoints_.clear();
    run("ROLLBACK");
    throwDbError(QStringLiteral("PostgreSQL"), QStringLiteral("25P02"), 0,
                 QStringLiteral("The transaction was rolled back: a statement in it had failed."));
  }
  // Savepoint steps still waiting travel with the COMMIT.
  savepoints_.clear();
  run("COMMIT");
}

bool PgConnection::inTransaction() const {
  // While rows stream the server says "active": the transaction is what it was when the
  // statement began (one statement alone is no transaction of its own).
  if (conn_ && stream_) return streamInTransaction_;
  return conn_ && PQtransactionStatus(conn_.get()) != PQTRANS_IDLE;
}

void PgConnection::rollback() noexcept {
  // Steps waiting for a statement go with the transaction.
  deferred_.clear();
  savepoints_.clear();
  settleStream();
  if (!conn_ || PQstatus(conn_.get()) == CONNECTION_BAD) return;
  if (PQtransactionStatus(conn_.get()) == PQTRANS_IDLE) return;
  try {
    run("ROLLBACK");
  } catch (...) {
    // A connection lost here is broken now; the transaction went with it.
  }
}

}  // namespace mat::detail
