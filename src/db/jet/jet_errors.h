#pragma once
// Failures of reading an Access file, and the refusal of writes to its snapshot, as client
// errors with source "Jet".
#include <QString>

namespace mat::detail {

// Error number of a file that is not a readable Access database (or a damaged one).
inline constexpr long errBadFileFormat = 3343;  // "Unrecognized database format"

// The error number of a table whose rows read differ from the count it should hold.
inline constexpr long errRowCountDiffers = 3999;

// Throws BackendError with the number and description (SQL state "HY000").
[[noreturn]] void throwJetError(long number, const QString& description, const QString& sql = {});

// The message of a write refused on the snapshot of the Access file at path.
QString jetReadOnlyMessage(const QString& path);

}  // namespace mat::detail
