/*
 * Opens an Access file while holding the process-wide Jet read lock, building or reusing its
 * SQLite snapshot. The snapshot is opened through a SqliteConnection that is given the read-only
 * refusal message. Every other call forwards unchanged to that connection.
 */
#include "db/jet/jet_connection.h"

#include "db/jet/jet_apart.h"
#include "db/jet/jet_errors.h"
#include "db/jet/jet_snapshot.h"
#include "db/sqlite/sqlite_connection.h"

namespace mat::detail {

// The second argument is ignored; construction may throw BackendError.
std::shared_ptr<BackendConnection> openJet(const QString& path, long) {
  return std::make_shared<JetConnection>(path);
}

JetConnection::JetConnection(const QString& path) : path_(path) {
  // Covers the refusal message, the snapshot and the open. Being recursive, the lock can be taken
  // again by reads nested inside these calls.
  const auto oneAtATime = jetReadLock();
  const QString refusal = jetReadOnlyMessage(path);
  const QString snapshot = jetSnapshot(path);
  try {
    // A snapshot that fails to open is rebuilt and opened once more; an error from that second
    // attempt reaches the caller.
    snapshot_ = std::make_shared<SqliteConnection>(snapshot, refusal);
  } catch (const BackendError&) {
    // A cached copy that does not open (damaged since it was made) is made again once.
    snapshot_ = std::make_shared<SqliteConnection>(rebuildJetSnapshot(path), refusal);
  }
}

// Cancelling stops work on the snapshot's SQLite connection.
std::function<void()> JetConnection::canceller() { return snapshot_->canceller(); }

std::unique_ptr<BackendRows> JetConnection::execute(const QString& sql, const QVariantList& params,
                                                    long* affected, long timeoutSeconds) {
  return snapshot_->execute(sql, params, affected, timeoutSeconds);
}

void JetConnection::beginLocked(long timeoutSeconds) { snapshot_->beginLocked(timeoutSeconds); }
void JetConnection::commit() { snapshot_->commit(); }
void JetConnection::rollback() noexcept { snapshot_->rollback(); }
bool JetConnection::inTransaction() const { return snapshot_->inTransaction(); }
QString JetConnection::rowKeyExpression() const { return snapshot_->rowKeyExpression(); }
QString JetConnection::lockingSuffix() const { return snapshot_->lockingSuffix(); }

std::vector<Parameter> JetConnection::procedureParameters(const QString& name) {
  return snapshot_->procedureParameters(name);
}

void JetConnection::callProcedure(const QString& name, std::vector<Parameter*>& params,
                                  long timeoutSeconds) {
  snapshot_->callProcedure(name, params, timeoutSeconds);
}

}  // namespace mat::detail
