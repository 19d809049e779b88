#pragma once
// An Access (Jet) file, read through its SQLite snapshot (jet_snapshot.h), opened
// read-only: every statement that would write is refused with jetReadOnlyMessage.
#include <memory>

#include "db/backend.h"

namespace mat::detail {

class SqliteConnection;

class JetConnection : public BackendConnection {
 public:
  // Throws BackendError when the file cannot be read or its snapshot cannot be made.
  explicit JetConnection(const QString& path);

  QString name() const override { return QStringLiteral("jet"); }
  QString provider() const override { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
  QString dataSource() const override { return path_; }
  std::unique_ptr<BackendRows> execute(const QString& sql, const QVariantList& params,
                                       long* affected, long timeoutSeconds) override;
  void beginLocked(long timeoutSeconds) override;
  void commit() override;
  void rollback() noexcept override;
  bool inTransaction() const override;
  std::function<void()> canceller() override;  // the snapshot's
  QString rowKeyExpression() const override;
  QString lockingSuffix() const override;
  std::vector<Parameter> procedureParameters(const QString& name) override;
  void callProcedure(const QString& name, std::vector<Parameter*>& params,
                     long timeoutSeconds) override;

 private:
  QString path_;
  std::shared_ptr<SqliteConnection> snapshot_;
};

}  // namespace mat::detail
