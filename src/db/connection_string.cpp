/*
 * Splits a connection string into key/value pieces with one scanner, pieces, which both the parser
 * and the masker use: parseConnectionString keeps only keys and read values, while maskPasswords
 * uses each piece's raw value span to overwrite text in place. ParsedConnectionString parses its
 * text once when it is built and answers every look-up from the stored pairs;
 * connectionStringValue and withPassword build a temporary one for each call.
 * quoteConnectionStringValue writes a value that the scanner reads back unchanged, which is how
 * withPassword keeps an outside password from adding keys.
 */
#include "db/connection_string.h"

#include <QRegularExpression>

namespace mat {

namespace {

// One "key=value" piece: where its value starts and ends in the text, and the value as
// read (quotes and braces removed).
struct Piece {
  QString key;
  QString value;
  qsizetype valueStart = 0;  // first character of the raw value (after blanks)
  qsizetype valueEnd = 0;    // one past its last character (before blanks)
};

// Scans left to right, one piece per loop: the key runs to the first "=" or ";", and the value's
// form is chosen by its first non-blank character. For a quoted or braced value, any text after
// the closing mark up to ";" is dropped, so "A='x'y;B=1" gives A=x and B=1. A piece with an empty
// key, such as "=v", yields nothing.
std::vector<Piece> pieces(const QString& s) {
  std::vector<Piece> out;
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    const qsizetype keyStart = i;
    while (i < n && s[i] != u'=' && s[i] != u';') ++i;
    if (i >= n || s[i] == u';') {  // a piece without "=": skipped
      ++i;
      continue;
    }
    Piece p;
    p.key = s.mid(keyStart, i - keyStart).trimmed();
    ++i;  // "="
    while (i < n && s[i].isSpace()) ++i;
    // For quoted and braced values the span starts at the opening mark, so masking also replaces
    // the marks.
    p.valueStart = i;
    if (i < n && (s[i] == u'\'' || s[i] == u'"')) {
      const QChar q = s[i++];
      while (i < n) {
        if (s[i] == q) {
          if (i + 1 < n && s[i + 1] == q) {  // doubled quote stands for itself
            p.value += q;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        p.value += s[i++];
      }
      // Ends just past the closing quote, or at the end of the text when the quote is never
      // closed.
      p.valueEnd = i;
      while (i < n && s[i] != u';') ++i;
    } else if (i < n && s[i] == u'{') {
      ++i;
      // "}}" inside braces stands for one "}" (as ODBC writes it).
      while (i < n && (s[i] != u'}' || (i + 1 < n && s[i + 1] == u'}'))) {
        if (s[i] == u'}') ++i;
        p.value += s[i++];
      }
      // Steps over the closing brace; without one, the value runs to the end of the text.
      if (i < n) ++i;
      p.valueEnd = i;
      while (i < n && s[i] != u';') ++i;
    } else {
      while (i < n && s[i] != u';') ++i;
      p.valueEnd = i;
      while (p.valueEnd > p.valueStart && s[p.valueEnd - 1].isSpace()) --p.valueEnd;
      p.value = s.mid(p.valueStart, p.valueEnd - p.valueStart);
    }
    ++i;  // ";"
    if (!p.key.isEmpty()) out.push_back(std::move(p));
  }
  return out;
}

bool isPasswordKey(const QString& key) {
  // simplified collapses inner runs of blanks, so "Jet  OLEDB:Database   Password" still counts.
  QString k = key.simplified();
  return k.compare(u"Password", Qt::CaseInsensitive) == 0 ||
         k.compare(u"PWD", Qt::CaseInsensitive) == 0 ||
         k.compare(u"Jet OLEDB:Database Password", Qt::CaseInsensitive) == 0;
}

}  // namespace

ConnectionStringPairs parseConnectionString(const QString& connStr) {
  ConnectionStringPairs out;
  for (Piece& p : pieces(connStr)) out.emplace_back(std::move(p.key), std::move(p.value));
  return out;
}

ParsedConnectionString::ParsedConnectionString(QString text)
    : text_(std::move(text)), pairs_(parseConnectionString(text_)) {}

std::optional<QString> ParsedConnectionString::value(
    std::initializer_list<const char*> keys) const {
  // The keys are tried in the order given, so an earlier key wins even when it stands later in the
  // string; among repeated keys the first occurrence wins.
  for (const char* key : keys) {
    for (const auto& [k, v] : pairs_)
      if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return v;
  }
  return std::nullopt;
}

QString ParsedConnectionString::trimmedValue(std::initializer_list<const char*> keys) const {
  return value(keys).value_or(QString()).trimmed();
}

bool ParsedConnectionString::hasPassword() const {
  for (const auto& [k, v] : pairs_)
    if (isPasswordKey(k)) return true;
  return false;
}

std::optional<QString> connectionStringValue(const QString& connStr,
                                             std::initializer_list<const char*> keys) {
  return ParsedConnectionString(connStr).value(keys);
}

QString withPassword(const QString& connStr, const QString& password, PasswordKey key) {
  // Any password key already present, even with an empty value, leaves the string exactly as it
  // was.
  if (ParsedConnectionString(connStr).hasPassword()) return connStr;
  const QString value = quoteConnectionStringValue(password);
  // The suite tells a Jet string by ".Jet." after its first character.
  if (key == PasswordKey::ForProvider &&
      connStr.indexOf(QStringLiteral(".Jet."), 0, Qt::CaseInsensitive) >= 1)
    return connStr + QStringLiteral(";Jet OLEDB:Database Password=") + value + u';';
  // For example, "Data Source=a.db" with password p;w gives "Data Source=a.db;Password="p;w";".
  return connStr + QStringLiteral(";Password=") + value + u';';
}

QString maskPasswords(const QString& connStr) {
  QString out = connStr;
  const auto ps = pieces(connStr);
  // Replace from the back so earlier positions stay valid.
  for (auto it = ps.rbegin(); it != ps.rend(); ++it) {
    // An empty value is left as it is, so an empty password still shows as empty.
    if (!isPasswordKey(it->key) || it->valueEnd == it->valueStart) continue;
    // "PWD='x';" becomes "PWD=****;": the quotes are inside the span and go as well.
    out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("****"));
  }
  // A connection URI carries its password after "user:" or as a password parameter.
  static const QRegularExpression userInfo(
      QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^:/?#@;\s]*:)([^@/?#;\s]+)(@))"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression param(QStringLiteral(R"(([?&]password=)([^&#;\s]+))"),
                                        QRegularExpression::CaseInsensitiveOption);
  // Groups 1 and 3 keep the scheme, the user with its ":", and the "@"; only the password between
  // them is replaced.
  out.replace(userInfo, QStringLiteral("\\1****\\3"));
  out.replace(param, QStringLiteral("\\1****"));
  return out;
}

QString quoteConnectionStringValue(const QString& value) {
  static const QString special = QStringLiteral(";'\"{}=");
  // Outer blanks force quoting, because the scanner trims them from unquoted values.
  bool plain = value.trimmed() == value;
  for (QChar c : value)
    if (special.contains(c)) plain = false;
  if (plain) return value;
  QString v = value;
  // Only double quotes are doubled; the scanner reads "" inside double quotes as one quote.
  v.replace(u'"', QStringLiteral("\"\""));
  return u'"' + v + u'"';
}

}  // namespace mat
