/*
 * Picks the backend by testing the provider's prefixes case-blind, in a fixed order where the
 * first match wins. ODBC and Jet providers are checked before any mention of PostgreSQL in the
 * string.
 */
#include "db/backend_choice.h"

#include "db/connection_string.h"

namespace mat {

namespace {

// True when s begins with any of the prefixes, ignoring case; an empty list gives false.
bool startsWithAny(const QString& s, std::initializer_list<const char16_t*> prefixes) {
  for (const char16_t* p : prefixes)
    if (s.startsWith(QStringView(p), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

std::optional<BackendKind> chooseBackend(const ParsedConnectionString& connStr,
                                         const QString& provider) {
  // An ODBC provider wins over "PostgreSQL" in the string: a driver may be named so.
  if (startsWithAny(provider, {u"MSDASQL", u"SQLOLEDB", u"SQLNCLI", u"MSOLEDBSQL", u"MSDAORA"}))
    return BackendKind::Odbc;
  if (startsWithAny(provider, {u"Microsoft.Jet.OLEDB", u"Microsoft.ACE.OLEDB"}))
    return BackendKind::File;
  if (connStr.text().contains(u"postgresql", Qt::CaseInsensitive) ||
      provider.startsWith(u"postgres", Qt::CaseInsensitive))
    return BackendKind::Postgres;
  // With no provider, a DSN, Driver or FileDSN key sends the string to ODBC. An unmatched
  // non-empty provider falls through to nullopt.
  if (provider.isEmpty() && connStr.value({"DSN", "Driver", "FileDSN"})) return BackendKind::Odbc;
  return std::nullopt;
}

}  // namespace mat
