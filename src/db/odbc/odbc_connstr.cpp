/*
 * Turns a parsed connection string and its provider name into ODBC connection text and a data
 * source name used in messages. odbcTarget chooses by provider prefix: SQL Server providers get
 * FreeTDS with host, port and instance split out, MSDAORA a DSN, and any other provider a
 * pass-through with some keys renamed. A user or password given apart from the string wins over
 * those inside it, and every value is quoted by odbcValue so separators inside it survive.
 */
#include "db/odbc/odbc_connstr.h"

#include "db/backend.h"
#include "db/connection_string.h"

namespace mat::detail {

namespace {

// Matches the key against each alias, ignoring case.
bool isKey(const QString& key, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (key.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Only "SSPI", "true" and "yes", trimmed and in any case, count; "false", "no" or empty do not.
bool truthy(const QString& v) {
  const QString t = v.trimmed();
  return t.compare(u"SSPI", Qt::CaseInsensitive) == 0 ||
         t.compare(u"true", Qt::CaseInsensitive) == 0 ||
         t.compare(u"yes", Qt::CaseInsensitive) == 0;
}

// Gives "Server=db1;", with the value braced when odbcValue finds it needs it.
QString pair(const QString& key, const QString& value) {
  return key + u'=' + odbcValue(value) + u';';
}

OdbcTarget sqlServer(const ConnectionStringPairs& pairs, const QString& user,
                     const QString& password) {
  QString source, database, uid, pwd, tdsVersion;
  // A key given twice keeps its last value; any truthy integrated-security key is refused at once.
  for (const auto& [k, v] : pairs) {
    if (isKey(k, {"TDS_Version", "TDS Version"})) tdsVersion = v.trimmed();
    if (isKey(k, {"Integrated Security", "Trusted_Connection"}) && truthy(v))
      throwClientError(
          errBadConnectionString,
          QStringLiteral("Integrated Security (a Windows login) cannot be used on this "
                         "system: give the User ID and Password of a SQL Server login "
                         "instead."));
    if (isKey(k, {"Data Source", "Server", "Address", "Addr"}))
      source = v.trimmed();
    else if (isKey(k, {"Initial Catalog", "Database"}))
      database = v.trimmed();
    else if (isKey(k, {"User ID", "UID"}))
      uid = v;
    else if (isKey(k, {"Password", "PWD"}))
      pwd = v;
  }
  // Non-empty user and password arguments replace those of the string.
  if (!user.isEmpty()) uid = user;
  if (!password.isEmpty()) pwd = password;
  if (source.isEmpty())
    throwClientError(errBadConnectionString,
                     QStringLiteral("The SQL Server connection string names no Data Source."));
  // "tcp:host,port", "host\instance", "host,port"; "(local)" and "." are this machine.
  QString host = source, port, instance;
  // "tcp:db1,1433" gives host db1 and port 1433; "db1\inst" gives host db1 and instance inst; ".",
  // "(local)" or an empty host become 127.0.0.1.
  if (host.startsWith(u"tcp:", Qt::CaseInsensitive)) host = host.mid(4);
  if (const qsizetype comma = host.indexOf(u','); comma >= 0) {
    port = host.mid(comma + 1).trimmed();
    host = host.left(comma).trimmed();
  }
  if (const qsizetype slash = host.indexOf(u'\\'); slash >= 0) {
    instance = host.mid(slash + 1).trimmed();
    host = host.left(slash).trimmed();
  }
  if (host == u"." || host.compare(u"(local)", Qt::CaseInsensitive) == 0 || host.isEmpty())
    host = QStringLiteral("127.0.0.1");
  OdbcTarget t;
  t.route = OdbcRoute::SqlServer;
  t.dataSource = source;
  t.odbc = pair(QStringLiteral("Driver"), QStringLiteral("FreeTDS"));
  // A port names the server's listener; an instance is looked up on the server (its
  // browser service) only when no port is given.
  t.odbc += pair(QStringLiteral("Server"),
                 instance.isEmpty() || !port.isEmpty() ? host : host + u'\\' + instance);
  // Port, database, user and password are written only when non-empty.
  if (!port.isEmpty()) t.odbc += pair(QStringLiteral("Port"), port);
  if (!database.isEmpty()) t.odbc += pair(QStringLiteral("Database"), database);
  if (!uid.isEmpty()) t.odbc += pair(QStringLiteral("UID"), uid);
  if (!pwd.isEmpty()) t.odbc += pair(QStringLiteral("PWD"), pwd);
  t.odbc += pair(QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
  // A protocol version of its own: the system's "auto" falls back to an old login packet
  // that has no time-out, against a server that accepts and never answers.
  t.odbc += pair(QStringLiteral("TDS_Version"),
                 tdsVersion.isEmpty() ? QStringLiteral("7.4") : tdsVersion);
  return t;
}

// The Data Source is taken as an ODBC data source name, so it must be defined for the driver
// manager.
OdbcTarget oracle(const ConnectionStringPairs& pairs, const QString& user,
                  const QString& password) {
  QString source, uid, pwd;
  for (const auto& [k, v] : pairs) {
    if (isKey(k, {"Data Source", "DSN"}))
      source = v.trimmed();
    else if (isKey(k, {"User ID", "UID"}))
      uid = v;
    else if (isKey(k, {"Password", "PWD"}))
      pwd = v;
  }
  if (!user.isEmpty()) uid = user;
  if (!password.isEmpty()) pwd = password;
  if (source.isEmpty())
    throwClientError(errBadConnectionString,
                     QStringLiteral("The Oracle connection string names no Data Source."));
  OdbcTarget t;
  t.route = OdbcRoute::Oracle;
  t.dataSource = source;
  t.odbc = pair(QStringLiteral("DSN"), source);
  if (!uid.isEmpty()) t.odbc += pair(QStringLiteral("UID"), uid);
  if (!pwd.isEmpty()) t.odbc += pair(QStringLiteral("PWD"), pwd);
  return t;
}

OdbcTarget passthrough(const ConnectionStringPairs& pairs, const QString& user,
                       const QString& password) {
  bool named = false;
  // named is set when any DSN, Driver or FileDSN key appears; only then is Data Source kept as
  // written, otherwise it is renamed DSN.
  for (const auto& [k, v] : pairs) named = named || isKey(k, {"DSN", "Driver", "FileDSN"});
  OdbcTarget t;
  for (const auto& [k, v] : pairs) {
    if (isKey(k, {"Provider"})) continue;
    QString key = k;
    if (isKey(k, {"User ID", "UID"})) {
      // Credentials in the string are dropped when separate ones are given, and those are appended
      // at the end: "Data Source=sales;User ID=a" with user b gives "DSN=sales;UID=b;".
      if (!user.isEmpty()) continue;
      key = QStringLiteral("UID");
    } else if (isKey(k, {"Password", "PWD"})) {
      if (!password.isEmpty()) continue;
      key = QStringLiteral("PWD");
    } else if (isKey(k, {"Data Source"}) && !named) {
      key = QStringLiteral("DSN");
    }
    // The first DSN, Server, Servername or Database value, after renaming, names the data source
    // in messages.
    if (t.dataSource.isEmpty() && isKey(key, {"DSN", "Server", "Servername", "Database"}))
      t.dataSource = v.trimmed();
    t.odbc += pair(key, v);
  }
  if (!user.isEmpty()) t.odbc += pair(QStringLiteral("UID"), user);
  if (!password.isEmpty()) t.odbc += pair(QStringLiteral("PWD"), password);
  return t;
}

}  // namespace

// A value is plain when it has no leading or trailing space and none of ; { } =. Otherwise it is
// wrapped in braces with each } doubled: "a;b}" becomes "{a;b}}}".
QString odbcValue(const QString& value) {
  static const QString special = QStringLiteral(";{}=");
  bool plain = value == value.trimmed();
  for (QChar c : value) plain = plain && !special.contains(c);
  if (plain) return value;
  QString v = value;
  v.replace(u'}', QStringLiteral("}}"));
  return u'{' + v + u'}';
}

OdbcTarget odbcTarget(const ParsedConnectionString& connStr, const QString& provider,
                      const QString& user, const QString& password) {
  const ConnectionStringPairs& pairs = connStr.pairs();
  auto starts = [&](const char16_t* p) {
    return provider.startsWith(QStringView(p), Qt::CaseInsensitive);
  };
  // Prefixes match without regard to case, so "SQLOLEDB.1" counts as SQL Server.
  if (starts(u"SQLOLEDB") || starts(u"SQLNCLI") || starts(u"MSOLEDBSQL"))
    return sqlServer(pairs, user, password);
  if (starts(u"MSDAORA")) return oracle(pairs, user, password);
  return passthrough(pairs, user, password);
}

}  // namespace mat::detail
