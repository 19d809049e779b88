#pragma once
// Connection strings: "Key=Value;Key=Value;..." with case-blind keys. A value may be
// quoted ('...' or "...", the quote doubled inside) or braced ({...}, "}}" inside standing
// for "}"); a quoted or braced value may hold ";". Blanks around keys and values are
// dropped. A string is read once into a ParsedConnectionString, which goes down to the
// backend that serves it.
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

// A connection string and its pairs, read once.
class ParsedConnectionString {
 public:
  ParsedConnectionString() = default;
  explicit ParsedConnectionString(QString text);

  const QString& text() const { return text_; }
  const ConnectionStringPairs& pairs() const { return pairs_; }
  bool isEmpty() const { return text_.isEmpty(); }

  // The value of the first of the keys (case-blind) that the string holds; nullopt when
  // none is there.
  std::optional<QString> value(std::initializer_list<const char*> keys) const;
  // The same trimmed, empty when none is there.
  QString trimmedValue(std::initializer_list<const char*> keys) const;
  // Whether the string holds a password key: "Password", "PWD" or "Jet OLEDB:Database
  // Password", any letter case, even with an empty value.
  bool hasPassword() const;

 private:
  QString text_;
  ConnectionStringPairs pairs_;
};

// The value of the first of the keys (case-blind) that connStr holds; nullopt when none
// is there. For one look-up; a string asked more than once is parsed once instead.
std::optional<QString> connectionStringValue(const QString& connStr,
                                             std::initializer_list<const char*> keys);

// Which key carries an added password: the provider's (a Jet string's is "Jet OLEDB:Database
// Password") or always "Password" (the settings file's strings, asked at start).
enum class PasswordKey { ForProvider, Plain };

// connStr with the database password added, the one place that does it: unchanged when
// the string holds a password key already (hasPassword); else ";<key>=<pwd>;" appended.
// The password comes from outside: quoted when it holds ";", quotes or braces, so it
// cannot add keys of its own. An empty password still adds the key (so nothing asks for
// it again).
QString withPassword(const QString& connStr, const QString& password,
                     PasswordKey key = PasswordKey::ForProvider);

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
