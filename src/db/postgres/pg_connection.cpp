#include "db/postgres/pg_connection.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include "db/connection_string.h"
#include "db/postgres/pg_errors.h"
#include "db/postgres/pg_rowset.h"
#include "db/postgres/pg_types.h"

namespace mat::detail {

std::shared_ptr<BackendConnection> openPostgres(const QString& connStr, const QString& user,
                                                const QString& password, long connectTimeout) {
  return std::make_shared<PgConnection>(connStr, user, password, connectTimeout);
}

PgConnection::PgConnection(const QString& connStr, const QString& user,
                           const QString& password, long connectTimeout) {
  auto value = [&](std::initializer_list<const char*> keys) {
    return connectionStringValue(connStr, keys).value_or(QString()).trimmed();
  };
  host_ = value({"Host", "Server", "Data Source"});
  const QString login = user.isEmpty() ? value({"User ID", "UID", "User"}) : user;
  const QString secret = password.isEmpty()
                             ? connectionStringValue(connStr, {"Password", "PWD"}).value_or(QString())
                             : password;
  QString options = QStringLiteral("-c standard_conforming_strings=on -c DateStyle=ISO,YMD");
  const QString searchPath = value({"Search Path"});
  if (!searchPath.isEmpty()) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_]+(,[A-Za-z0-9_]+)*$"));
    if (!ok.match(searchPath).hasMatch())
      throwClientError(errBadConnectionString,
                       QStringLiteral("Search Path may hold only schema names: %1").arg(searchPath));
    options += QStringLiteral(" -c search_path=") + searchPath;
  }
  // Every value goes to libpq as its own parameter: nothing in them can change the
  // meaning of another.
  std::vector<std::pair<QByteArray, QByteArray>> params = {
      {"host", host_.toUtf8()},
      {"port", value({"Port"}).toUtf8()},
      {"dbname", value({"Database", "Initial Catalog"}).toUtf8()},
      {"user", login.toUtf8()},
      {"password", secret.toUtf8()},
      {"client_encoding", "UTF8"},
      {"options", options.toUtf8()},
      {"application_name", "MAT318"},
  };
  if (connectTimeout > 0)
    params.push_back({"connect_timeout", QByteArray::number(std::max(2L, connectTimeout))});
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : params) {
    if (v.isEmpty()) continue;
    keys.push_back(k.constData());
    values.push_back(v.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_.reset(PQconnectdbParams(keys.data(), values.data(), 0));
  if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
    throwPgConnectionError(conn_.get(), "08001", {});
  // Server notices (NOTICE: drop cascades ...) are not errors: keep them off stderr.
  PQsetNoticeProcessor(conn_.get(), [](void*, const char*) {}, nullptr);
}

void PgConnDeleter::operator()(PGconn* conn) const { PQfinish(conn); }

void PgConnection::run(const char* sql) {
  ResultPtr res(PQexec(conn_.get(), sql));
  const auto st = PQresultStatus(res.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throwPgResultError(conn_.get(), res.get(), QString::fromUtf8(sql));
}

void PgConnection::setTimeout(long timeoutSeconds) {
  if (timeoutSeconds == timeout_) return;
  run(QByteArray("SET statement_timeout = " + QByteArray::number(qint64(timeoutSeconds) * 1000))
          .constData());
  timeout_ = timeoutSeconds;
}

std::unique_ptr<BackendRows> PgConnection::execute(const QString& sql, const QVariantList& params,
                                                   long* affected, long timeoutSeconds) {
  setTimeout(timeoutSeconds);
  const QByteArray text = (params.isEmpty() ? sql : pgNumberMarkers(sql)).toUtf8();
  std::vector<std::optional<QByteArray>> texts;
  std::vector<const char*> values;
  texts.reserve(static_cast<size_t>(params.size()));
  for (const QVariant& p : params) texts.push_back(pgParamText(p));
  for (const auto& t : texts) values.push_back(t ? t->constData() : nullptr);
  ResultPtr res(PQexecParams(conn_.get(), text.constData(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0));
  switch (PQresultStatus(res.get())) {
    case PGRES_TUPLES_OK: return std::make_unique<PgRows>(std::move(res));
    case PGRES_COMMAND_OK:
      if (affected) {
        const char* n = PQcmdTuples(res.get());
        *affected = n && *n ? std::strtol(n, nullptr, 10) : -1;
      }
      return nullptr;
    default:
      if (PQstatus(conn_.get()) == CONNECTION_BAD) throwPgConnectionError(conn_.get(), "08006", sql);
      throwPgResultError(conn_.get(), res.get(), sql);
  }
}

void PgConnection::beginLocked(long timeoutSeconds) {
  setTimeout(timeoutSeconds);
  run("BEGIN");
}

void PgConnection::commit() { run("COMMIT"); }

bool PgConnection::inTransaction() const { return PQtransactionStatus(conn_.get()) != PQTRANS_IDLE; }

void PgConnection::rollback() noexcept {
  if (PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) PQclear(PQexec(conn_.get(), "ROLLBACK"));
}

}  // namespace mat::detail
