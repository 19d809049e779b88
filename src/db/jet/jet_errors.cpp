/*
 * Raises errors whose source is "Jet" through the shared database error path, and words the
 * refusal of writes to an Access file's read-only snapshot.
 */
#include "db/jet/jet_errors.h"

#include "db/backend.h"

namespace mat::detail {

void throwJetError(long number, const QString& description, const QString& sql) {
  throwDbError(QStringLiteral("Jet"), {}, number, description, sql);
}

QString jetReadOnlyMessage(const QString& path) {
  return QStringLiteral(
             "Access 資料庫 %1 以唯讀方式開啟，不能寫入。"
             "請先以 mat318-convert 轉成 SQLite 或 PostgreSQL 資料庫再修改資料。")
      .arg(path);
}

}  // namespace mat::detail
