#pragma once
// A libpq connection to the server and login of a client connection string, for the
// benchmarks' raw C API baselines.
#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include "db/connection_string.h"

namespace mat::bench {

// Connects as the connection string says (Host, Port, Database, User ID, Password);
// options are libpq's ("-c search_path=..."), none when empty. Check PQstatus.
inline PGconn* connectRawPostgres(const QString& connStr, const QByteArray& options = {}) {
  const auto v = [&](const char* key) {
    return connectionStringValue(connStr, {key}).value_or(QString()).toUtf8();
  };
  const QByteArray host = v("Host"), port = v("Port"), dbname = v("Database"), user = v("User ID"),
                   pw = v("Password");
  const char* keys[] = {"host", "port", "dbname", "user", "password", "options", nullptr};
  const char* vals[] = {host.constData(), port.constData(), dbname.constData(),
                        user.constData(), pw.constData(),   options.constData(),
                        nullptr};
  return PQconnectdbParams(keys, vals, 0);
}

}  // namespace mat::bench
