#pragma once
// A PostgreSQL server through libpq. One statement per call (PQexecParams refuses more),
// standard_conforming_strings on, UTF-8, DateStyle ISO; statement time-outs through
// statement_timeout; the pessimistic lock through a transaction and SELECT ... FOR UPDATE.
#include <QHash>

#include <memory>

#include "db/backend.h"

typedef struct pg_conn PGconn;

namespace mat::detail {

struct PgConnDeleter {
  void operator()(PGconn* conn) const;
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnDeleter>;

class PgConnection : public BackendConnection {
 public:
  // Connection string keys (case-blind): Host/Server/Data Source, Port,
  // Database/Initial Catalog, User ID/UID/User, Password/PWD, Search Path (schema names,
  // letters, digits and "_" only, separated by ","). Throws BackendError when the server
  // cannot be reached or refuses the login, and for a malformed Search Path.
  PgConnection(const QString& connStr, const QString& user, const QString& password,
               long connectTimeout);

  QString name() const override { return QStringLiteral("postgres"); }
  QString provider() const override { return QStringLiteral("PostgreSQL"); }
  QString dataSource() const override { return host_; }
  std::unique_ptr<BackendRows> execute(const QString& sql, const QVariantList& params,
                                       long* affected, long timeoutSeconds) override;
  void beginLocked(long timeoutSeconds) override;
  void commit() override;
  void rollback() noexcept override;
  bool inTransaction() const override;
  QString rowKeyExpression() const override { return QStringLiteral("ctid"); }
  QString lockingSuffix() const override { return QStringLiteral(" FOR UPDATE"); }
  std::vector<Parameter> procedureParameters(const QString& name) override;
  void callProcedure(const QString& name, std::vector<Parameter*>& params,
                     long timeoutSeconds) override;

 private:
  void setTimeout(long timeoutSeconds);
  void run(const char* sql);

  PgConnPtr conn_;
  QString host_;
  long timeout_ = -1;                   // statement_timeout in force, seconds
  QHash<QString, QString> procNames_;   // lower-case name -> name in the catalogue
};

}  // namespace mat::detail
