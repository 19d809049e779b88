/*
 * Builds and throws the database errors that every backend and the client share.
 */
#include "db/backend.h"

namespace mat::detail {

// Each character minus '0', kept to six bits, fills six bits per position: "HY000" gives 24 + 41 ×
// 64 = 2648.
long packSqlState(QStringView state) {
  long code = 0;
  for (int i = 0; i < 5 && i < state.size(); ++i)
    code += long((state[i].unicode() - '0') & 0x3F) << (6 * i);
  return code;
}

void throwDbError(const QString& source, QString state, long number, const QString& description,
                  const QString& sql, std::optional<long> nativeError) {
  // Normalised before packing, so the number and SQLState describe the same state.
  if (state.size() != 5) state = QStringLiteral("HY000");
  DbError e;
  e.Source = source;
  e.Number = number ? number : packSqlState(state);
  e.NativeError = nativeError.value_or(e.Number);
  e.SQLState = std::move(state);
  e.Description = maskPasswords(description);
  throw BackendError(std::move(e), sql);
}

void throwClientError(long number, const QString& description, const QString& sql) {
  // With no state this becomes HY000, so number 0 is reported as 2648.
  throwDbError(QStringLiteral("DBClient"), {}, number, description, sql);
}

}  // namespace mat::detail
