#pragma once
// Connection strings: "Key=Value;Key=Value;..." with case-blind keys. A value may be
// quoted ('...' or "...", the quote doubled inside) or braced ({...}, "}}" inside standing
// for "}"); a quoted value
// may hold ";". Blanks around keys and values are dropped.
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace mat {

using ConnectionStringPairs = std::vector<std::pair<QString, QString>>;

// The key/value pairs in order, values unquoted. A piece without "=" is ignored; an
// unterminated quote or brace runs to the end of the text. Empty text gives no pairs.
ConnectionStringPairs parseConnectionString(const QString& connStr);

// The value of the first of the keys (case-blind) that the string holds; nullopt when
// none is there.
std::optional<QString> connectionStringValue(const QString& connStr,
                                             std::initializer_list<const char*> keys);

// The connection string with every password value replaced by "****": the keys
// "Password", "PWD" and "Jet OLEDB:Database Password" in any letter case, quoted or
// braced values included, and the password of a connection URI ("postgresql://user:pw@"
// or "?password=pw"). Everything else stays exactly as written. An empty password stays
// empty (so the box shows that none was given).
QString maskPasswords(const QString& connStr);

// A value written so that parseConnectionString reads it back unchanged: as it is when
// it holds none of ; ' " { } = and no outer blanks, else in double quotes.
QString quoteConnectionStringValue(const QString& value);

}  // namespace mat
