#pragma once
// Failures of reading an Access file, and the refusal of writes to its snapshot, as client
// errors with source "Jet".
#include <QString>

namespace mat::detail {

// Throws BackendError with the number and description (SQL state "HY000").
[[noreturn]] void throwJetError(long number, const QString& description, const QString& sql = {});

// The message of a write refused on the snapshot of the Access file at path.
QString jetReadOnlyMessage(const QString& path);

}  // namespace mat::detail
