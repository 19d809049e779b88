/*
 * Opens an ODBC connection through the wide (UTF-16) calls and runs statements and transactions on
 * it, adapting to the DBMS name the driver reports. The constructor connects on a detached thread
 * through connectBounded, so a server that never answers can be given up, then sets dbms_ and
 * prepares SQLite or SQL Server sessions. execute sends transaction statements to beginLocked,
 * commit and rollback, binds values through bindInputs into an OdbcParams store, and hands any
 * result set to OdbcRows. Errors pass through fail, which marks the connection lost on a lost
 * link. running_ is shared with the closure from canceller, so another thread can cancel the
 * statement in progress.
 */
#include "db/odbc/odbc_connection.h"

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sqlext.h>

#include "app/values.h"
#include "db/odbc/odbc_errors.h"
#include "db/odbc/odbc_rowset.h"
#include "db/odbc/odbc_types.h"
#include "db/sqlite/access_sql.h"
#include "text/dates.h"

namespace mat::detail {

namespace {

// Copies the UTF-16 code units; the size is in characters, which is the length the W calls take
// for these strings.
std::u16string wide(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

// The pointer is into the string's own buffer, so the string must stay alive and unchanged while
// the driver reads it.
SQLWCHAR* sqlw(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

// The buffer length passed is in bytes (512) and len comes back in bytes, hence the division:
// "PostgreSQL" gives len 20, that is 10 characters. The cap of 255 keeps a truncated answer inside
// buf; on failure the result is empty.
QString infoText(SQLHDBC dbc, SQLUSMALLINT what) {
  SQLWCHAR buf[256] = {};
  SQLSMALLINT len = 0;
  if (!odbcOk(SQLGetInfoW(dbc, what, buf, sizeof buf, &len))) return {};
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf),
                            qMin<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 255));
}

// The names of the installed drivers.
QStringList installedDrivers(SQLHENV env) {
  QStringList names;
  SQLWCHAR name[256], attrs[1024];
  SQLSMALLINT nameLen = 0, attrLen = 0;
  SQLUSMALLINT dir = SQL_FETCH_FIRST;
  // The first call fetches from the start and the rest continue from there, until the driver
  // manager stops answering with success (no more drivers). The attribute text is fetched but not
  // used; name lengths here are characters.
  while (odbcOk(SQLDriversW(env, dir, name, 256, &nameLen, attrs, 1024, &attrLen))) {
    names << QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                qMin<qsizetype>(nameLen, 255));
    dir = SQL_FETCH_NEXT;
  }
  return names;
}

}  // namespace

// Any error from building the connection text or from connecting is thrown out of this call.
std::shared_ptr<BackendConnection> openOdbc(const ParsedConnectionString& connStr,
                                            const QString& provider, const QString& user,
                                            const QString& password, long connectTimeout) {
  return std::make_shared<OdbcConnection>(odbcTarget(connStr, provider, user, password),
                                          connectTimeout);
}

// Each value passed to bindInputs adds one indicator and at most one entry to one of the other
// vectors. Reserving n places up front means push_back never reallocates, so the addresses already
// given to SQLBindParameter stay valid.
OdbcParams::OdbcParams(qsizetype n) {
  texts.reserve(size_t(n));
  bytes.reserve(size_t(n));
  ints.reserve(size_t(n));
  reals.reserve(size_t(n));
  stamps.reserve(size_t(n));
  inds.reserve(size_t(n));
}

namespace {

// A driver's connect on a thread of its own, so that it can be abandoned: the handles and
// the text go with it, and whoever is last (the waiting connection or the thread) frees them.
struct PendingConnect {
  OdbcHandle env, dbc;
  std::u16string text;
  // rc and done are written by the connecting thread under m; done is the predicate the waiting
  // connection checks.
  SQLRETURN rc = SQL_ERROR;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

}  // namespace

SQLRETURN OdbcConnection::connectBounded(const OdbcTarget& target, long connectTimeout) {
  auto pending = std::make_shared<PendingConnect>();
  // The handles leave the connection before the thread starts; when the wait times out they are
  // never moved back.
  pending->env = std::move(env_);
  pending->dbc = std::move(dbc_);
  pending->text = wide(target.odbc);
  std::thread([pending] {
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT means the driver never asks for missing details and fails instead; the
    // completed connection text in out is not used.
    const SQLRETURN rc = SQLDriverConnectW(pending->dbc.get(), nullptr, sqlw(pending->text),
                                           SQLSMALLINT(pending->text.size()), out, 1024, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    std::lock_guard lock(pending->m);
    pending->rc = rc;
    pending->done = true;
    pending->cv.notify_all();
  }).detach();
  std::unique_lock lock(pending->m);
  // A driver that bounds its own login answers within the time-out; one that does not
  // (a server that accepts and never answers an old login packet) is given up a little
  // later, and its thread ends whenever the driver returns.
  const auto bound = std::chrono::seconds(connectTimeout + kConnectMarginSeconds);
  // With a time-out, wait_for returns false if done is still unset after the bound: a 15-second
  // time-out waits 18 seconds. With 0 the wait has no limit, and the comma expression yields
  // false, so nothing is thrown.
  if (connectTimeout > 0 ? !pending->cv.wait_for(lock, bound, [&] { return pending->done; })
                         : (pending->cv.wait(lock, [&] { return pending->done; }), false))
    throwDbError(
        QStringLiteral("ODBC"), QStringLiteral("HYT00"), 0,
        QStringLiteral("The database server %1 did not answer the login within %2 seconds.")
            .arg(target.dataSource)
            .arg(connectTimeout + kConnectMarginSeconds));
  // Reached only after the thread has set done, so it no longer uses the handles.
  env_ = std::move(pending->env);
  dbc_ = std::move(pending->dbc);
  return pending->rc;
}

OdbcConnection::OdbcConnection(const OdbcTarget& target, long connectTimeout)
    : dataSource_(target.dataSource) {
  env_ = OdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // The ODBC 3 behaviour must be set on the environment before a connection handle is allocated
  // from it.
  SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  dbc_ = OdbcHandle(SQL_HANDLE_DBC, env_.get());
  // A zero time-out leaves the driver's own login time-out in place.
  if (connectTimeout > 0)
    SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connectTimeout)), 0);
  const SQLRETURN rc = connectBounded(target, connectTimeout);
  // A failed Oracle connect is reported as a missing driver only when the driver manager says
  // IM002 and no installed driver name contains "oracle"; otherwise the driver's own diagnostics
  // are used.
  if (!odbcOk(rc)) {
    // An Oracle source needs a driver of the user's own: say so when none is installed.
    if (target.route == OdbcRoute::Oracle && odbcSqlState(SQL_HANDLE_DBC, dbc_.get()) == u"IM002" &&
        installedDrivers(env_.get())
            .filter(QStringLiteral("oracle"), Qt::CaseInsensitive)
            .isEmpty()) {
      throwDbError(QStringLiteral("ODBC"), QStringLiteral("IM002"), errProviderNotAvailable,
                   QStringLiteral("No Oracle ODBC driver is installed: install the Oracle ODBC "
                                  "driver and define the data source %1 in odbc.ini.")
                       .arg(target.dataSource),
                   {}, 0);
    }
    // The driver's reason, with the server it could not reach.
    try {
      // The diagnostics are thrown and caught here only to put the data source before the message,
      // as "db1: <driver text>"; with no data source the error passes on unchanged.
      throwOdbcError(SQL_HANDLE_DBC, dbc_.get(), {}, {}, "08001");
    } catch (const BackendError& e) {
      const DbError& d = e.entry();
      if (target.dataSource.isEmpty()) throw;
      throwDbError(d.Source, d.SQLState, d.Number,
                   QStringLiteral("%1: %2").arg(target.dataSource, d.Description), {},
                   d.NativeError);
    }
  }
  // SQLite and PostgreSQL are recognised by name first; the SQL Server route counts as SQL Server
  // even when the reported name does not say so; every other product stays Other.
  dbmsName_ = infoText(dbc_.get(), SQL_DBMS_NAME);
  if (dbmsName_.contains(u"SQLite", Qt::CaseInsensitive))
    dbms_ = Dbms::Sqlite;
  else if (dbmsName_.contains(u"PostgreSQL", Qt::CaseInsensitive))
    dbms_ = Dbms::Postgres;
  else if (target.route == OdbcRoute::SqlServer ||
           dbmsName_.contains(u"SQL Server", Qt::CaseInsensitive))
    dbms_ = Dbms::SqlServer;
  // boundReads_ is set only when the driver allows SQLGetData on bound columns and in any order;
  // if SQLGetInfo fails it stays false.
  SQLUINTEGER getData = 0;
  if (odbcOk(SQLGetInfoW(dbc_.get(), SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr)))
    boundReads_ = (getData & SQL_GD_BOUND) && (getData & SQL_GD_ANY_ORDER);
  if (dbms_ == Dbms::Sqlite) {
    // As the native SQLite backend: the stand-in for Access files keeps its rules.
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    setLockWait(0);
  }
  // The suite writes its date literals 'yyyy/MM/dd HH:mm:ss': read as year, month, day
  // whatever the login's language would make of them.
  if (dbms_ == Dbms::SqlServer) run(QStringLiteral("SET DATEFORMAT ymd"));
}

QString OdbcConnection::savepointStatement(SavepointStep step, const QString& name) const {
  if (dbms_ != Dbms::SqlServer) return BackendConnection::savepointStatement(step, name);
  switch (step) {
    case SavepointStep::Set:
      return QStringLiteral("SAVE TRANSACTION ") + name;
    case SavepointStep::RollBack:
      return QStringLiteral("ROLLBACK TRANSACTION ") + name;
    case SavepointStep::Release:
      return {};
  }
  // Reached only for a step value outside the enumeration.
  return {};
}

void OdbcConnection::fail(const OdbcHandle& h, const QString& sql) {
  OdbcConnection::fail(h.type(), h.get(), sql);
}

// Always throws. A lost link also clears inTransaction_, since the transaction cannot go on over a
// lost connection.
void OdbcConnection::fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& sql) {
  try {
    throwOdbcError(handleType, handle, dbmsName_, sql);
  } catch (const BackendError& e) {
    if (e.number() == errConnectionLost) {
      lost_ = true;
      inTransaction_ = false;
    }
    throw;
  }
}

// Unlike fail, marks the connection lost whatever the diagnostics say.
void OdbcConnection::failBroken(SQLSMALLINT handleType, SQLHANDLE handle, const QString& sql) {
  lost_ = true;
  inTransaction_ = false;
  throwOdbcError(handleType, handle, dbmsName_, sql);
}

SQLSMALLINT OdbcConnection::resultColumns(const OdbcHandle& stmt, const QString& sql) {
  SQLSMALLINT cols = 0;
  if (!odbcOk(SQLNumResultCols(stmt.get(), &cols))) failBroken(SQL_HANDLE_STMT, stmt.get(), sql);
  return cols;
}

bool OdbcConnection::restoreAutocommit() noexcept {
  if (odbcOk(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
    return true;
  lost_ = true;
  return false;
}

// A time-out of 0 or less leaves the driver's default; a failure to set the attribute is not
// checked.
OdbcHandle OdbcConnection::statement(long timeoutSeconds) {
  OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
  if (timeoutSeconds > 0)
    SQLSetStmtAttrW(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
  return stmt;
}

// The closure holds its own reference to running_, so it stays usable after the connection is
// gone. It takes the lock that Running in execute takes, so SQLCancel only ever sees a handle that
// is still registered.
std::function<void()> OdbcConnection::canceller() {
  return [running = running_] {
    std::lock_guard g(running->lock);
    if (running->handle) SQLCancel(running->handle);
  };
}

// SQL_NO_DATA counts as success, as a statement that touched no rows may return it.
void OdbcConnection::run(const QString& sql) {
  OdbcHandle stmt = statement(0);
  std::u16string text = wide(sql);
  const SQLRETURN rc = SQLExecDirectW(stmt.get(), sqlw(text), SQLINTEGER(text.size()));
  if (!odbcOk(rc) && rc != SQL_NO_DATA) fail(stmt, sql);
}

void OdbcConnection::setLockWait(long timeoutSeconds) {
  if (dbms_ != Dbms::Sqlite) return;
  const int ms = timeoutSeconds > 0 ? static_cast<int>(std::min(timeoutSeconds, 86400L) * 1000)
                                    : kSqliteDefaultLockWaitMs;
  if (ms == lockWaitMs_) return;
  run(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
  lockWaitMs_ = ms;
}

// Markers are numbered from 1 in the order of values. Each value pushes one indicator and binds
// its address, which OdbcParams' reserve keeps stable until the statement has run.
void OdbcConnection::bindInputs(SQLHSTMT stmt, const QVariantList& values, OdbcParams& s,
                                const QString& sql) {
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QVariant& v = values[i];
    const auto n = SQLUSMALLINT(i + 1);
    s.inds.push_back(0);
    SQLLEN* ind = &s.inds.back();
    SQLRETURN rc;
    // The indicator is the length in bytes and the column size the length in characters, at least
    // 1: "abc" gives 6 and 3. Text over 4000 characters is bound as the long type.
    auto bindText = [&](const QString& text) {
      s.texts.push_back(wide(text));
      std::u16string& t = s.texts.back();
      *ind = SQLLEN(t.size() * sizeof(char16_t));
      return SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR,
                              t.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                              std::max<SQLULEN>(t.size(), 1), 0, t.data(), *ind, ind);
    };
    // A null is bound as wide text with SQL_NULL_DATA and no buffer.
    if (!v.isValid() || v.isNull()) {
      *ind = SQL_NULL_DATA;
      rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                            ind);
    } else {
      switch (v.typeId()) {
        // Every integer type, bool included, goes as a 64-bit integer: true is sent as 1.
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
          s.ints.push_back(v.toLongLong());
          rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                &s.ints.back(), 0, ind);
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          s.reals.push_back(v.toDouble());
          rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                &s.reals.back(), 0, ind);
          break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
          // On SQLite the date goes as its storage text. Elsewhere it is a timestamp of precision
          // 23 and scale 3, the milliseconds turned into nanoseconds: 250 ms becomes a fraction of
          // 250000000.
          const QDateTime d = *readAsDate(v);
          if (dbms_ == Dbms::Sqlite) {  // dates of the SQLite files are their storage text
            rc = bindText(accessDateText(d));
            break;
          }
          SQL_TIMESTAMP_STRUCT ts{};
          ts.year = SQLSMALLINT(d.date().year());
          ts.month = SQLUSMALLINT(d.date().month());
          ts.day = SQLUSMALLINT(d.date().day());
          ts.hour = SQLUSMALLINT(d.time().hour());
          ts.minute = SQLUSMALLINT(d.time().minute());
          ts.second = SQLUSMALLINT(d.time().second());
          ts.fraction = SQLUINTEGER(d.time().msec()) * 1000000u;
          s.stamps.push_back(ts);
          rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                23, 3, &s.stamps.back(), 0, ind);
          break;
        }
        case QMetaType::QByteArray:
          // The indicator is the byte count; the column size is at least 1, so an empty array
          // still has a valid size.
          s.bytes.push_back(v.toByteArray());
          *ind = SQLLEN(s.bytes.back().size());
          rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                std::max<SQLULEN>(SQLULEN(*ind), 1), 0, s.bytes.back().data(), *ind,
                                ind);
          break;
        default:
          // Any other type is sent as its text.
          rc = bindText(v.toString());
          break;
      }
    }
    if (!odbcOk(rc)) fail(SQL_HANDLE_STMT, stmt, sql);
  }
}

std::unique_ptr<BackendRows> OdbcConnection::execute(const QString& sql, const QVariantList& params,
                                                     long* affected, long timeoutSeconds) {
  // The driver would run every statement of the text: one per call, as on the other
  // backends, so a value spliced into a statement cannot add one of its own.
  if (holdsSecondStatement(sql))
    throwClientError(errInvalidCall, QStringLiteral("Only one statement may be run at a time."),
                     sql);
  // Transaction statements go through the driver's own transaction calls, so that the
  // driver knows the transaction as well.
  if (const TxStatement tx = params.isEmpty() ? transactionStatement(sql) : TxStatement::None;
      tx != TxStatement::None) {
    // Transaction statements are recognised only when no values are given. A rollback with no
    // transaction active is an error here, while rollback() itself returns quietly.
    if (tx == TxStatement::Begin)
      beginLocked(timeoutSeconds);
    else if (tx == TxStatement::Commit)
      commit();
    else if (!inTransaction_)
      throwClientError(errInvalidCall, QStringLiteral("No transaction is active."), sql);
    else
      rollback();
    // -1 and no rows: a transaction statement has no row count.
    if (affected) *affected = -1;
    return nullptr;
  }
  // On SQLite the busy wait follows each statement's time-out.
  setLockWait(timeoutSeconds);
  OdbcHandle stmt = statement(timeoutSeconds);
  // The rewritten SQLite text is what runs; errors report the text as given.
  std::u16string text = wide(dbms_ == Dbms::Sqlite ? sqliteOdbcSql(sql) : sql);
  OdbcParams store(params.size());
  SQLRETURN rc;
  // canceller() may stop the statement while it runs; never once its handle is gone.
  struct Running {
    RunningStatement& r;
    // running is declared after stmt, so it is destroyed first and the handle is unregistered
    // before the statement handle can be freed, including on a throw.
    Running(RunningStatement& running, SQLHSTMT h) : r(running) {
      std::lock_guard g(r.lock);
      r.handle = h;
    }
    ~Running() {
      std::lock_guard g(r.lock);
      r.handle = nullptr;
    }
  } running(*running_, stmt.get());
  if (params.isEmpty()) {
    rc = SQLExecDirectW(stmt.get(), sqlw(text), SQLINTEGER(text.size()));
  } else {
    rc = SQLPrepareW(stmt.get(), sqlw(text), SQLINTEGER(text.size()));
    if (!odbcOk(rc)) fail(stmt, sql);
    SQLSMALLINT markers = 0;
    // The marker count is checked only when the driver can report it: 2 markers with 3 values is
    // refused before anything runs.
    if (odbcOk(SQLNumParams(stmt.get(), &markers)) && markers != params.size())
      throwClientError(errInvalidCall,
                       QStringLiteral("The statement has %1 parameter markers; %2 values given.")
                           .arg(markers)
                           .arg(params.size()),
                       sql);
    bindInputs(stmt.get(), params, store, sql);
    rc = SQLExecute(stmt.get());
  }
  if (!odbcOk(rc) && rc != SQL_NO_DATA) fail(stmt, sql);
  const SQLSMALLINT cols = resultColumns(stmt, sql);
  // The statement handle moves into the rows object; affected is left untouched when rows are
  // returned.
  if (cols > 0)
    return std::make_unique<OdbcRows>(shared_from_this(), std::move(stmt), sql, boundReads_,
                                      dbms_ == Dbms::Sqlite);
  if (affected) {
    SQLLEN n = -1;
    // SQL_NO_DATA means no row was touched, so 0; a failed SQLRowCount gives -1.
    if (rc == SQL_NO_DATA)
      n = 0;
    else if (!odbcOk(SQLRowCount(stmt.get(), &n)))
      n = -1;
    *affected = static_cast<long>(n);
  }
  return nullptr;
}

void OdbcConnection::beginLocked(long timeoutSeconds) {
  // Outside SQLite a transaction is only autocommit switched off; a driver that refuses marks the
  // connection broken.
  if (dbms_ != Dbms::Sqlite) {
    if (!odbcOk(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
      failBroken(SQL_HANDLE_DBC, dbc_.get(), QStringLiteral("BEGIN"));
    inTransaction_ = true;
    return;
  }
  // The database's write lock up front, waiting for another connection's as the native
  // SQLite backend does: SQLite may answer "busy" at once, so retry until the time-out.
  setLockWait(timeoutSeconds);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    try {
      run(QStringLiteral("BEGIN IMMEDIATE"));
      inTransaction_ = true;
      return;
    } catch (const BackendError& e) {
      // 5 is SQLite's SQLITE_BUSY, which extended result codes keep in their low byte; a message
      // mentioning "locked" counts too. Retries run every 20 ms until lockWaitMs_ has passed,
      // about 1500 tries for 30 seconds.
      const bool busy = (e.entry().NativeError & 0xff) == 5 ||
                        e.entry().Description.contains(u"locked", Qt::CaseInsensitive);
      if (!busy || clock.elapsed() >= lockWaitMs_) throw;
    }
    QThread::msleep(20);
  }
}

void OdbcConnection::commit() {
  // On SQLite a failed COMMIT throws before inTransaction_ is cleared.
  if (dbms_ == Dbms::Sqlite) {
    run(QStringLiteral("COMMIT"));
    inTransaction_ = false;
    return;
  }
  // A refused commit throws through fail, leaving inTransaction_ set unless the link was lost.
  if (!odbcOk(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT)))
    fail(dbc_, QStringLiteral("COMMIT"));
  inTransaction_ = false;
  // The unit is committed: a session left in manual commit is given up, not reported as a
  // failed commit.
  restoreAutocommit();
}

void OdbcConnection::rollback() noexcept {
  // Cleared before any work, so no path out of this noexcept call still reports a transaction;
  // errors of a SQLite ROLLBACK are swallowed.
  if (!inTransaction_) return;
  inTransaction_ = false;
  if (dbms_ == Dbms::Sqlite) {
    try {
      run(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    return;
  }
  // A rollback the driver refused may leave the unit open on the session: it is given up,
  // and the server rolls the unit back when the session ends.
  if (!odbcOk(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK))) lost_ = true;
  restoreAutocommit();
}

// An empty expression means the DBMS offers no row key here.
QString OdbcConnection::rowKeyExpression() const {
  switch (dbms_) {
    case Dbms::Sqlite:
      return QStringLiteral("rowid");
    case Dbms::Postgres:
      return QStringLiteral("ctid");
    default:
      return {};
  }
}

// The text is appended to a SELECT to lock the rows it reads.
QString OdbcConnection::lockingSuffix() const {
  return dbms_ == Dbms::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
}

}  // namespace mat::detail
