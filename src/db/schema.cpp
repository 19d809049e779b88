/*
 * Finds the schema SQL files and applies them. schemaFolder picks the base folder, and applySchema
 * chooses the backend's subfolder, reads the file as UTF-8, splits it with splitSqlStatements and
 * runs each statement in order through Connection::Execute. createDatabaseFile makes a new, empty
 * SQLite file that Open can then use.
 */
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "app/run_error.h"
#include "db/backend.h"
#include "db/client.h"
#include "db/sqlite/sqlite_connection.h"

namespace mat {

QString schemaFolder() {
  QStringList candidates;
  const QString env = qEnvironmentVariable("MAT318_SCHEMA_DIR");
  if (!env.isEmpty()) candidates << env;
  // applicationDirPath needs an application object, so folders relative to the program are tried
  // only when one exists.
  if (QCoreApplication::instance()) {
    const QString app = QCoreApplication::applicationDirPath();
    candidates << app + QStringLiteral("/../db/schema")
               << app + QStringLiteral("/../share/mat318/schema");
  }
  // A build run from the source tree.
  candidates << QStringLiteral(MAT318_SOURCE_TREE "/db/schema");
  for (const QString& c : candidates)
    if (QFileInfo(c + QStringLiteral("/sqlite")).isDir()) return QDir::cleanPath(c);
  return {};
}

QStringList splitSqlStatements(const QString& text) {
  QStringList out;
  QString cur;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // The loop stops on the line break, and the continue steps past it. Adding '\n' keeps the
    // lines on either side of the comment apart.
    if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {  // comment to the end of the line
      while (i < n && text[i] != u'\n') ++i;
      cur += u'\n';
      continue;
    }
    // A doubled quote such as 'it''s' is read as two quoted runs in a row, so the text comes
    // through unchanged.
    if (c == u'\'' || c == u'"') {
      const qsizetype j = text.indexOf(c, i + 1);
      const qsizetype end = j < 0 ? n : j + 1;
      cur += QStringView(text).mid(i, end - i);
      i = end - 1;
      continue;
    }
    // The tag runs from this "$" to the next one, with only letters, digits or "_" between them.
    // "$$" counts as a tag. A lone "$1" with no later "$" gives no tag and is copied as one
    // character. Semicolons inside a $tag$ body do not split the statement.
    if (c == u'$') {  // $tag$ ... $tag$ body
      const qsizetype close = text.indexOf(u'$', i + 1);
      const QString tag = close > i ? text.mid(i, close - i + 1) : QString();
      bool isTag = !tag.isEmpty();
      for (qsizetype k = 1; isTag && k + 1 < tag.size(); ++k)
        isTag = tag[k].isLetterOrNumber() || tag[k] == u'_';
      if (isTag) {
        const qsizetype endTag = text.indexOf(tag, close + 1);
        // An unclosed body runs to the end of the text.
        const qsizetype end = endTag < 0 ? n : endTag + tag.size();
        cur += QStringView(text).mid(i, end - i);
        i = end - 1;
        continue;
      }
    }
    // The semicolon itself is dropped, and a statement that is blank after trimming is skipped.
    if (c == u';') {
      if (!cur.trimmed().isEmpty()) out << cur.trimmed();
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.trimmed().isEmpty()) out << cur.trimmed();
  return out;
}

void applySchema(Connection& cnn, const QString& schemaName, const QString& folder) {
  const QString base = folder.isEmpty() ? schemaFolder() : folder;
  QString kind = cnn.backendName();
  // An ODBC dbms name that is neither SQLite nor PostgreSQL is used as the folder name itself.
  if (kind == u"odbc") {  // the schema of the product behind the driver
    const QString dbms = cnn.backend()->dbmsName();
    kind = dbms.contains(u"SQLite", Qt::CaseInsensitive)       ? QStringLiteral("sqlite")
           : dbms.contains(u"PostgreSQL", Qt::CaseInsensitive) ? QStringLiteral("postgres")
                                                               : dbms;
  }
  // Example: base "/opt/s", kind "postgres" and schema "menu" give "/opt/s/postgres/menu.sql".
  const QString path = base + u'/' + kind + u'/' + schemaName + QStringLiteral(".sql");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw RunError(errFileNotFound, QStringLiteral("File not found: %1").arg(path));
  // Statements run in file order, and a throw stops the ones after it.
  for (const QString& statement : splitSqlStatements(QString::fromUtf8(file.readAll())))
    cnn.Execute(statement);
}

void createDatabaseFile(const QString& path) {
  // An existing path is refused up front, because SQLITE_OPEN_CREATE would also open an existing
  // file.
  if (QFileInfo::exists(path))
    throw RunError(errInvalidCall, QStringLiteral("Database file exists already: %1").arg(path));
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // sqlite3_open_v2 can return a handle even when it fails, so db takes ownership of it either
  // way.
  const detail::SqliteDbPtr db(raw);
  // An empty file is not yet a database: write its header now.
  const int rc2 = rc == SQLITE_OK ? sqlite3_exec(db.get(), "PRAGMA user_version = 0; VACUUM",
                                                 nullptr, nullptr, nullptr)
                                  : rc;
  // The message comes from the handle when there is one, or otherwise from the result code.
  const QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
  // The RunError carries SQLite's own result code.
  if (rc2 != SQLITE_OK)
    throw RunError(rc2, QStringLiteral("Cannot create database file %1: %2").arg(path, msg), {},
                   QStringLiteral("SQLite"));
}

}  // namespace mat
