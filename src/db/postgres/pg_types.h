#pragma once
// PostgreSQL type OIDs as the client's type codes and values (results in text format):
// date 133 (QDateTime at midnight), timestamp/timestamptz 135 (QDateTime), time 134
// (text), text/name 202, varchar 200, bpchar 129, int2 2, int4 3, int8 20, numeric 131,
// float4/float8 5, money 6, bool 11; anything else 202 with its text.
#include <QByteArray>
#include <QVariant>

#include "db/db_values.h"

#include <optional>

namespace mat::detail {

int pgTypeCode(unsigned oid);

// The value of a non-NULL result text of the given type code (from pgTypeCode).
ValueView pgView(const char* text, int length, int typeCode);

// The text form of a parameter value; nullopt for SQL NULL. Booleans are "1"/"0"
// (accepted by integer and boolean columns alike), dates ISO "yyyy-MM-dd HH:mm:ss".
std::optional<QByteArray> pgParamText(const QVariant& value);

// "?" markers outside quotes and comments become $1, $2 ...
QString pgNumberMarkers(const QString& sql);

}  // namespace mat::detail
