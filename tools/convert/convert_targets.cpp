/*
 * Converts Access databases into SQLite files, PostgreSQL tables, or an in-place SQLite suite
 * folder, and reports every failure as a Failure that carries an exit code. Each path checks the
 * source's leading signature, then has copyJetFileApart read it into a SQLite file in a child
 * process through copyInto, which maps backend errors to exit codes. toSqlite writes that copy at
 * a FileReplacement's temporary path and commits it. toPostgres copies into a scratch SQLite file,
 * reads it back with CopyRows and inserts the rows in one transaction. convertSuite converts every
 * file to a temporary, records the swaps in a journal, then renames; finishJournal completes swaps
 * that a killed run left behind.
 */
#include "convert_targets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/backend.h"
#include "db/backend_choice.h"
#include "db/client.h"
#include "db/connection_string.h"
#include "db/jet/jet_apart.h"
#include "db/jet/jet_signature.h"
#include "db/jet/jet_types.h"
#include "db/sqlite/decimal_text.h"
#include "platform/file_replace.h"

namespace mat::convert {

namespace {

using detail::BackendError;
using detail::JetApartCopy;
using detail::JetTable;
using detail::JetValue;

// Reads errno, so it must run right after the failing call; renameOrFail and the rename loop call
// it before anything else.
QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Syncs the directory itself so renames and removals in it reach disk; a folder that cannot be
// opened is skipped silently.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Failure kBadSource unless source is an Access file by its first bytes. Its content is
// read only in the child process of copyJetFileApart.
void checkSource(const QString& source) {
  QFile f(source);
  if (!QFileInfo(source).isFile())
    throw Failure(kBadSource, QStringLiteral("找不到來源檔 %1").arg(source));
  if (!f.open(QIODevice::ReadOnly))
    throw Failure(kBadSource, QStringLiteral("無法讀取來源檔 %1：%2").arg(source, f.errorString()));
  // Only the first kDatabaseSignatureBytes are read. Jet3, Jet4 and Ace pass; anything else, a
  // SQLite file included, fails with kBadSource and names the kind found.
  const auto kind = detail::databaseFileKind(f.read(detail::kDatabaseSignatureBytes));
  if (kind != detail::DatabaseFileKind::Jet3 && kind != detail::DatabaseFileKind::Jet4 &&
      kind != detail::DatabaseFileKind::Ace)
    throw Failure(kBadSource, QStringLiteral("%1 不是 Access 資料庫（它是 %2）")
                                  .arg(source, detail::databaseFileKindText(kind)));
}

// A failure of the copy as the cause it has.
[[noreturn]] void rethrowCopyFailure(const BackendError& e) {
  // Checked in order: a row-count mismatch first, then errors whose source entry is "Jet" (counted
  // as the source's fault), and every other error as a write failure.
  if (e.number() == detail::errRowCountDiffers)
    throw Failure(kCountDiffers, QStringLiteral("筆數不符：%1").arg(e.description()));
  if (e.entry().Source == QLatin1String("Jet"))
    throw Failure(kBadSource, QStringLiteral("無法讀取 Access 資料庫：%1").arg(e.description()));
  throw Failure(kWriteFailed, QStringLiteral("無法寫入目的資料庫：%1").arg(e.description()));
}

// The SQLite copy of source written to path (an empty file of the caller's), read in a
// child process. Throws Failure; path is then removed.
JetApartCopy copyInto(const QString& source, const QString& path, const Progress& progress) {
  try {
    return detail::copyJetFileApart(source, path, progress);
  } catch (const BackendError& e) {
    // On a BackendError the partial file at path is removed before rethrowing, so the caller never
    // finds a half-written copy there; other exception types pass through without removal.
    QFile::remove(path);
    rethrowCopyFailure(e);
  }
}

}  // namespace

std::vector<TableCopy> toSqlite(const QString& source, const QString& target, bool replace,
                                const Progress& progress) {
  const QFileInfo to(target);
  if (to.isDir()) throw Failure(kWriteFailed, QStringLiteral("目的 %1 是資料夾").arg(target));
  // exists() follows links, so isSymLink also counts a dangling link at the target as an existing
  // target.
  if (to.exists() || to.isSymLink()) {
    if (!replace)
      throw Failure(kTargetExists,
                    QStringLiteral("目的檔 %1 已存在（要覆蓋請加 --replace）").arg(target));
    // Only reached with --replace. Canonical paths resolve links, so a target that is the source
    // under another name, or through a link, is refused with kUsage before anything is written.
    if (QFileInfo(source).exists() && to.exists() &&
        QFileInfo(source).canonicalFilePath() == to.canonicalFilePath())
      throw Failure(kUsage, QStringLiteral("來源與目的是同一個檔案：%1").arg(target));
  }
  // Runs after the target checks, so an existing target without --replace gives kTargetExists even
  // if the source is bad.
  checkSource(source);
  const QString folder = to.absolutePath();
  if (!QFileInfo(folder).isDir())
    throw Failure(kWriteFailed, QStringLiteral("找不到目的資料夾 %1").arg(folder));
  // The program's one way of replacing a file: the permissions of a new file follow the
  // creation mask, a link at the target is replaced, not followed.
  FileReplacement out(target);
  if (!out.open())
    throw Failure(kWriteFailed, QStringLiteral("無法寫入目的檔 %1").arg(out.errorString()));
  out.file().close();  // SQLite writes it by name
  const JetApartCopy copy = copyInto(source, out.temporaryPath(), progress);
  // Commit runs only after copyInto returned, so a failed copy leaves the target as it was.
  if (!out.commit())
    throw Failure(kWriteFailed, QStringLiteral("無法寫入目的檔 %1").arg(out.errorString()));
  return copy.copies;
}

namespace {

// The progress total: the sum of the counts declared by the tables, such as 100 + 0 + 50 = 150 for
// three tables.
qint64 declaredRows(const std::vector<JetTable>& tables) {
  qint64 n = 0;
  for (const JetTable& t : tables) n += t.declaredRows;
  return n;
}

// The rows of a table of a SQLite copy, as the values the Access file gave them.
class CopyRows {
 public:
  // Opens the copy read-only and registers the decimal collation on it; a failure in either step
  // becomes Failure kWriteFailed carrying SQLite's message.
  explicit CopyRows(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
      fail(path);
    try {
      detail::registerDecimalCollation(db_);
    } catch (const BackendError&) {
      fail(path);
    }
  }
  ~CopyRows() { sqlite3_close_v2(db_); }
  CopyRows(const CopyRows&) = delete;
  CopyRows& operator=(const CopyRows&) = delete;

  // Runs SELECT * on the table and hands the callback one vector per row, reusing the same vector
  // for each row; returns the number of rows handed over. Text and blob values are views into
  // SQLite's buffers, valid only until the next step, so the callback must copy what it keeps.
  qint64 read(const JetTable& table, const std::function<void(const std::vector<JetValue>&)>& row) {
    QString name = table.name;
    // Doubling embedded quotes keeps the name one identifier: a"b becomes "a""b".
    name.replace(u'"', QStringLiteral("\"\""));
    const QByteArray sql = "SELECT * FROM \"" + name.toUtf8() + '"';
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
      fail(table.name);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(st, sqlite3_finalize);
    // Columns are matched by position: only the first columns.size() result columns are read, in
    // the copy's column order.
    std::vector<JetValue> values(table.columns.size());
    qint64 n = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      for (int i = 0; i < int(values.size()); ++i) {
        JetValue& v = values[size_t(i)];
        // Resetting each value first means a NULL column, which matches no case below, carries
        // nothing over from the previous row.
        v = JetValue();
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER:
            v.kind = JetValue::Integer;
            v.integer = sqlite3_column_int64(st, i);
            break;
          case SQLITE_FLOAT:
            v.kind = JetValue::Real;
            v.real = sqlite3_column_double(st, i);
            break;
          case SQLITE_TEXT:
            v.kind = JetValue::Text;
            v.bytes = QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
            break;
          case SQLITE_BLOB:
            v.kind = JetValue::Blob;
            v.bytes = QByteArrayView(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                     sqlite3_column_bytes(st, i));
            break;
          default:
            break;
        }
      }
      row(values);
      ++n;
    }
    // Any step result other than a row or done throws, after the rows before it were already
    // handed over.
    if (rc != SQLITE_DONE) fail(table.name);
    return n;
  }

 private:
  [[noreturn]] void fail(const QString& what) {
    throw Failure(kWriteFailed, QStringLiteral("無法讀取暫存副本（%1）：%2")
                                    .arg(what, QString::fromUtf8(sqlite3_errmsg(db_))));
  }
  sqlite3* db_ = nullptr;
};

// The longest start of text that takes at most bytes bytes in UTF-8, whole characters
// only (as PostgreSQL cuts a name).
QString cutToBytes(const QString& text, qsizetype bytes) {
  QString out;
  qsizetype used = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const qsizetype size = text.mid(i, n).toUtf8().size();
    if (used + size > bytes) break;
    out += text.mid(i, n);
    used += size;
    i += n;
  }
  return out;
}

}  // namespace

// Returns one name per input, in the same order: each is lowered and cut to kPostgresNameBytes. A
// cut that is whole or unique is kept. Names whose cuts collide are cut 9 bytes shorter and given
// "_" plus the first 8 hex digits of the SHA-1 of the lowered full name, so they stay within the
// limit.
QStringList postgresNames(const QStringList& names) {
  QStringList lowered, cut;
  for (const QString& n : names) {
    lowered << n.toLower();
    cut << cutToBytes(lowered.back(), kPostgresNameBytes);
  }
  QStringList out;
  for (qsizetype i = 0; i < names.size(); ++i) {
    // Worked case: a short name equal to X and a long name cut to X. The short one keeps X because
    // nothing was cut from it; the long one has X counted twice, so it takes the hash form.
    if (cut[i] == lowered[i] || cut.count(cut[i]) == 1) {
      out << cut[i];
      continue;
    }
    // Names that share their cut: neither keeps it, so SQL that writes either whole name
    // (cut by the server to the shared start) finds no column rather than the wrong one.
    const QByteArray mark =
        QCryptographicHash::hash(lowered[i].toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    out << cutToBytes(lowered[i], kPostgresNameBytes - 9) + u'_' + QString::fromLatin1(mark);
  }
  // Catches any clash left over, such as "ID" and "id", which both lower to "id", or a hash form
  // that equals another name; the result must hold no duplicates.
  for (qsizetype i = 0; i < out.size(); ++i)
    if (out.count(out[i]) > 1)
      throw Failure(kWriteFailed,
                    QStringLiteral("名稱 %1 在 PostgreSQL 與另一個名稱相同（名稱最多 %2 位元組）")
                        .arg(names[i])
                        .arg(kPostgresNameBytes));
  return out;
}

namespace {

// Double-quoting keeps the lowered names exactly as given, and embedded quotes are doubled.
QString quotedPgName(QString name) {
  name.replace(u'"', QStringLiteral("\"\""));
  return u'"' + name + u'"';
}

}  // namespace

std::vector<TableCopy> toPostgres(const QString& source, const QString& connStr, bool replace,
                                  const Progress& progress,
                                  const std::function<std::optional<QString>()>& askPassword,
                                  const std::function<void(const QString&)>& note) {
  // A string for another backend would fail only after the whole source was read.
  const ParsedConnectionString parsed(connStr);
  // A connection string for another backend is refused with kUsage before the source is read;
  // passwords in it are masked in the message.
  if (chooseBackend(parsed, parsed.trimmedValue({"Provider"})) != BackendKind::Postgres)
    throw Failure(kUsage, QStringLiteral(
                              "--pg 的值不是 PostgreSQL 的連線字串（要有 Provider=PostgreSQL）：%1")
                              .arg(maskPasswords(connStr)));
  checkSource(source);
  // The source is read into a private SQLite copy first (in a child process, as every
  // Access file is); the rows go to the server from there.
  QTemporaryDir scratch;
  if (!scratch.isValid())
    throw Failure(kWriteFailed,
                  QStringLiteral("無法建立暫存資料夾：%1").arg(scratch.errorString()));
  const QString copyPath = scratch.filePath(QStringLiteral("source.sqlite"));
  // An empty Progress is passed here, so the bar follows only the inserts to the server, sized by
  // declaredRows.
  const JetApartCopy jet = copyInto(source, copyPath, {});
  CopyRows rows(copyPath);
  Connection cnn;
  cnn.setCommandTimeout(0);
  try {
    try {
      // The first attempt uses the string as given. Only an error whose text says that no password
      // was supplied leads to one prompt; any failure of the retry becomes Failure kWriteFailed
      // through the outer catch.
      cnn.Open(connStr);
    } catch (const RunError& e) {
      // No password in the string, none in PGPASSWORD or ~/.pgpass: asked, once.
      if (!askPassword || !e.description().contains(QLatin1String("no password supplied"))) throw;
      const std::optional<QString> typed = askPassword();
      if (!typed) throw;
      cnn.Open(connStr, {}, *typed);
    }
  } catch (const RunError& e) {
    throw Failure(kWriteFailed,
                  QStringLiteral("無法連線 %1：%2").arg(maskPasswords(connStr), e.description()));
  }
  QStringList sourceTables;
  for (const JetTable& table : jet.tables) sourceTables << table.name;
  const QStringList tableNames = postgresNames(sourceTables);
  for (int t = 0; t < int(tableNames.size()); ++t)
    if (tableNames[t] != sourceTables[t].toLower() && note)
      note(QStringLiteral("資料表 %1 超過 PostgreSQL 名稱的 %2 位元組，改名為 %3")
               .arg(sourceTables[t])
               .arg(kPostgresNameBytes)
               .arg(tableNames[t]));
  std::vector<TableCopy> copies;
  try {
    // All tables are created and filled in one transaction; every catch below rolls it back, so a
    // failed run leaves no new or dropped tables on the server.
    cnn.BeginTrans();
    if (progress.start) progress.start(declaredRows(jet.tables));
    qint64 allRows = 0;
    for (int t = 0; t < int(jet.tables.size()); ++t) {
      const JetTable& table = jet.tables[size_t(t)];
      const QString name = quotedPgName(tableNames[t]);
      // Looks only in current_schema(), with single quotes in the name doubled inside the literal.
      auto exists =
          cnn.Execute(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                     "table_schema = current_schema() "
                                     "AND table_name = '") +
                      QString(tableNames[t]).replace(u'\'', QStringLiteral("''")) + u'\'');
      if (exists->value(0).toLongLong() > 0) {
        if (!replace)
          throw Failure(kTargetExists,
                        QStringLiteral("資料表 %1 已存在（要覆蓋請加 --replace）").arg(table.name));
        // CASCADE also drops objects that depend on the old table, such as views.
        cnn.Execute(QStringLiteral("DROP TABLE ") + name + QStringLiteral(" CASCADE"));
      }
      QStringList columnNames;
      for (const auto& c : table.columns) columnNames << c.name;
      const QStringList pgColumns = postgresNames(columnNames);
      QStringList defs;
      QString autoColumn;
      for (int c = 0; c < int(table.columns.size()); ++c) {
        defs << quotedPgName(pgColumns[c]) + u' ' +
                    detail::postgresColumnType(table.columns[size_t(c)].kind);
        // If several columns are auto-numbered, the last one is the one whose sequence is set
        // later.
        if (table.columns[size_t(c)].kind.autoNumber) autoColumn = pgColumns[c];
        if (pgColumns[c] != columnNames[c].toLower() && note)
          note(QStringLiteral("資料表 %1 的欄位 %2 超過 PostgreSQL 名稱的 %3 位元組，改名為 %4")
                   .arg(table.name, columnNames[c])
                   .arg(kPostgresNameBytes)
                   .arg(pgColumns[c]));
      }
      cnn.Execute(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") +
                  defs.join(QStringLiteral(", ")) + u')');
      // A step with tableRows 0 always draws, so each table shows up even while the bar is
      // throttled.
      if (progress.step) progress.step(table.name, 0, allRows);

      // Rows go in batches of one statement each (at most 60000 values a statement).
      const int ncols = int(table.columns.size());
      // Rows per INSERT: 60000 values divided by the column count, capped at 200. For example, 12
      // columns gives 5000, capped to 200; 500 columns gives 120; zero columns is treated as one
      // column.
      const int batch = std::max(1, std::min(200, 60000 / std::max(1, ncols)));
      QString rowMarks = QStringLiteral("(");
      // One parenthesised group of markers per row, such as "(?,?,?)" for three columns.
      for (int i = 0; i < ncols; ++i) rowMarks += i ? QStringLiteral(",?") : QStringLiteral("?");
      rowMarks += u')';
      const QString insertHead = QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES ");
      Command cmd;
      // The no-op deleter lets cmd use cnn without owning it; cnn is a local that outlives cmd.
      cmd.ActiveConnection = std::shared_ptr<Connection>(&cnn, [](Connection*) {});
      cmd.CommandTimeout = 0;
      int pending = 0;
      // Builds one INSERT with one marker group per pending row; the parameters were appended in
      // row order and column order, and they are cleared once the statement has run.
      const auto flush = [&] {
        if (!pending) return;
        QStringList marks;
        for (int i = 0; i < pending; ++i) marks << rowMarks;
        cmd.CommandText = insertHead + marks.join(u',');
        cmd.Execute();
        cmd.Parameters().clear();
        pending = 0;
      };
      TableCopy copy;
      copy.name = table.name;
      copy.rowsRead = rows.read(table, [&](const std::vector<JetValue>& values) {
        for (int i = 0; i < ncols; ++i) {
          const JetValue& v = values[size_t(i)];
          QVariant value;
          switch (v.kind) {
            case JetValue::Null:
              break;
            case JetValue::Integer:
              value = table.columns[size_t(i)].kind.kind == detail::JetKind::Boolean
                          ? QVariant(v.integer != 0)
                          : QVariant(v.integer);
              break;
            case JetValue::Real:
              value = v.real;
              break;
            case JetValue::Text:
              value = QString::fromUtf8(v.bytes);
              break;
            case JetValue::Blob:
              // Blobs go as text in PostgreSQL's bytea hex input form, "\x" followed by two hex
              // digits per byte.
              value =
                  QString::fromLatin1("\\x" + QByteArray(v.bytes.data(), v.bytes.size()).toHex());
              break;
          }
          cmd.Parameters().Append(Command::CreateParameter({}, adVarWChar, adParamInput, 0, value));
        }
        ++allRows;
        if (++pending == batch) flush();
        if (progress.step) progress.step(table.name, ++copy.rowsWritten, allRows);
      });
      flush();
      // Sets the column's sequence so that its next value is MAX + 1 (the false argument means
      // that value has not been used yet): 1 for an empty table, and 43 when the largest copied
      // value is 42.
      if (!autoColumn.isEmpty())
        cnn.Execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('") +
                    name.mid(1, name.size() - 2).replace(u'\'', QStringLiteral("''")) +
                    QStringLiteral("', '") +
                    QString(autoColumn).replace(u'\'', QStringLiteral("''")) +
                    QStringLiteral("'), (SELECT COALESCE(MAX(") + quotedPgName(autoColumn) +
                    QStringLiteral("), 0) + 1 FROM ") + name + QStringLiteral("), false)"));
      copy.rowsWritten =
          cnn.Execute(QStringLiteral("SELECT count(*) FROM ") + name)->value(0).toLongLong();
      // Compares the count the server holds with the rows read from the copy; a difference fails
      // with kCountDiffers and rolls back.
      if (copy.rowsWritten != copy.rowsRead)
        throw Failure(kCountDiffers, QStringLiteral("筆數不符：資料表 %1 讀出 %2 筆，寫入 %3 筆")
                                         .arg(table.name)
                                         .arg(copy.rowsRead)
                                         .arg(copy.rowsWritten));
      copies.push_back(copy);
    }
    cnn.CommitTrans();
  } catch (const Failure&) {
    cnn.RollbackTrans();
    throw;
  } catch (const BackendError& e) {
    cnn.RollbackTrans();
    rethrowCopyFailure(e);
  } catch (const RunError& e) {
    cnn.RollbackTrans();
    throw Failure(kWriteFailed, QStringLiteral("無法寫入 PostgreSQL：%1").arg(e.description()));
  }
  return copies;
}

namespace {

// A process-wide hook, set by setSuiteRenameHook and called by convertSuite between moving an
// original aside and moving its copy in.
std::function<void(const QString&)>& renameHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

// The journal of a suite conversion: one line per file, its name and the name of its
// finished temporary copy, written (synced) before the first rename and removed after
// the last. A run that finds it finishes what the killed run began.
QString journalPath(const QDir& dir) {
  return dir.absoluteFilePath(QStringLiteral(".mat318-convert.journal"));
}

// False when the file cannot be opened or its signature is not SQLite.
bool isSqliteFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) &&
         detail::databaseFileKind(f.read(detail::kDatabaseSignatureBytes)) ==
             detail::DatabaseFileKind::Sqlite;
}

void renameOrFail(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw Failure(kWriteFailed, QStringLiteral("無法更名 %1：%2").arg(from, systemReason()));
}

// Finishes the renames a killed run left half done: every copy in the journal was whole
// before the first rename, so each file is taken forward to its copy; a file whose copy
// is gone gets its original back.
void finishJournal(const QDir& dir, const std::function<void(const QString&)>& note) {
  QFile journal(journalPath(dir));
  if (!journal.exists()) return;
  if (!journal.open(QIODevice::ReadOnly))
    throw Failure(kWriteFailed,
                  QStringLiteral("無法讀取 %1：%2").arg(journal.fileName(), journal.errorString()));
  // Lines that do not have exactly two tab-separated parts, such as the empty piece after the
  // final newline, are skipped.
  const QList<QByteArray> lines = journal.readAll().split('\n');
  journal.close();
  for (const QByteArray& line : lines) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() != 2) continue;
    const QString name = QString::fromUtf8(parts[0]), tmpName = QString::fromUtf8(parts[1]);
    // Only names of this folder, as this program wrote them.
    if (name.contains(u'/') || tmpName.contains(u'/') ||
        !tmpName.startsWith(QLatin1String(".mat318-")))
      continue;
    const QString path = dir.absoluteFilePath(name), kept = path + QStringLiteral(".jet"),
                  tmp = dir.absoluteFilePath(tmpName);
    const bool hasPath = QFileInfo::exists(path), hasKept = QFileInfo::exists(kept),
               hasTmp = QFileInfo::exists(tmp);
    // A file that is already SQLite had its swap completed, so only its leftover copy is removed.
    if (hasPath && isSqliteFile(path)) {
      if (hasTmp) QFile::remove(tmp);
      continue;
    }
    if (hasTmp) {
      // The copy takes the permissions of the file it replaces, or of the kept original when the
      // name is empty.
      QFile::setPermissions(tmp, QFile::permissions(hasPath ? path : kept));
      // A non-SQLite file still at the name is the original: it is moved to .jet before the copy
      // takes the name.
      if (hasPath) renameOrFail(path, kept);
      renameOrFail(tmp, path);
      note(QStringLiteral("%1：完成上次中斷的轉換（原檔保留為 %1.jet）").arg(path));
    } else if (!hasPath && hasKept) {
      renameOrFail(kept, path);
      note(QStringLiteral("%1：上次中斷的轉換已復原為原檔").arg(path));
    }
  }
  // Syncs before removing the journal so the renames reach disk before the record of them goes;
  // the second sync does the same for the removal.
  syncFolder(dir.absolutePath());
  QFile::remove(journal.fileName());
  syncFolder(dir.absolutePath());
}

}  // namespace

void setSuiteRenameHook(std::function<void(const QString& file)> hook) {
  renameHook() = std::move(hook);
}

void convertSuite(const QString& datFolder, bool replace, const Progress& progress,
                  const std::function<void(const QString&, const std::vector<TableCopy>&)>& report,
                  const std::function<void(const QString&)>& note) {
  const QDir dir(datFolder);
  if (!QFileInfo(datFolder).isDir())
    throw Failure(kBadSource, QStringLiteral("找不到資料夾 %1").arg(datFolder));
  struct Planned {
    QString path, kept, tmp;
    std::shared_ptr<QTemporaryFile> tmpFile;  // open and locked while it is ours
    std::vector<TableCopy> copies;
  };
  finishJournal(dir, note);  // before the stale temporary files go: its copies are among them
  removeStaleTemporaries(dir.absolutePath());
  std::vector<Planned> plan;
  const QStringList present = dir.entryList(QDir::Files);
  // Names match case-insensitively, so "mat318.mdb" is found; when several entries match, the last
  // one listed wins.
  for (const char* suiteName : {"MAT318.MDB", "OXMENU.MDB", "OXMSG.MDB"}) {
    QString found;
    for (const QString& f : present)
      if (f.compare(QLatin1String(suiteName), Qt::CaseInsensitive) == 0) found = dir.filePath(f);
    if (found.isEmpty()) {
      // Its original kept beside a missing file: the folder lost a database.
      if (QFileInfo::exists(dir.filePath(QLatin1String(suiteName) + QStringLiteral(".jet"))))
        throw Failure(kBadSource,
                      QStringLiteral("%1 不見了，只有 %2：請把原檔改回原名後再執行")
                          .arg(dir.filePath(QLatin1String(suiteName)),
                               dir.filePath(QLatin1String(suiteName) + QStringLiteral(".jet"))));
      note(QStringLiteral("%1：沒有這個檔案，略過").arg(QLatin1String(suiteName)));
      continue;
    }
    QFile f(found);
    if (!f.open(QIODevice::ReadOnly))
      throw Failure(kBadSource, QStringLiteral("無法讀取 %1：%2").arg(found, f.errorString()));
    const auto kind = detail::databaseFileKind(f.read(detail::kDatabaseSignatureBytes));
    // Already-converted files are skipped, so running it again after a full conversion changes
    // nothing.
    if (kind == detail::DatabaseFileKind::Sqlite) {
      note(QStringLiteral("%1：已是 SQLite 資料庫，略過").arg(found));
      continue;
    }
    Planned p;
    p.path = found;
    p.kept = found + QStringLiteral(".jet");
    // With --replace, an existing .jet is later overwritten by the rename.
    if (QFileInfo::exists(p.kept) && !replace)
      throw Failure(kTargetExists, QStringLiteral("%1 已存在（要覆蓋請加 --replace）").arg(p.kept));
    plan.push_back(p);
  }
  // Every file is converted before any is renamed: a failure leaves the folder as it was.
  try {
    for (Planned& p : plan) {
      checkSource(p.path);
      // The temporary files sit in the same folder so each rename stays on one filesystem, and
      // their ".mat318-" prefix is the one finishJournal accepts.
      p.tmpFile = std::make_shared<QTemporaryFile>(dir.absolutePath() +
                                                   QStringLiteral("/.mat318-XXXXXX.tmp"));
      // The file must outlive the QTemporaryFile to become the database, so removal on failure is
      // done explicitly.
      p.tmpFile->setAutoRemove(false);
      if (!p.tmpFile->open())
        throw Failure(
            kWriteFailed,
            QStringLiteral("無法在 %1 建立檔案：%2").arg(datFolder, p.tmpFile->errorString()));
      ::flock(p.tmpFile->handle(), LOCK_EX | LOCK_NB);
      p.tmp = p.tmpFile->fileName();
      p.copies = copyInto(p.path, p.tmp, progress).copies;
    }
  } catch (...) {
    for (const Planned& p : plan)
      if (!p.tmp.isEmpty()) QFile::remove(p.tmp);
    throw;
  }
  // With nothing to convert, no journal is written.
  if (plan.empty()) return;
  {
    QByteArray lines;
    // One line per file, with names only, such as "MAT318.MDB" and the temporary's name separated
    // by a tab.
    for (const Planned& p : plan)
      lines += QFileInfo(p.path).fileName().toUtf8() + '\t' + QFileInfo(p.tmp).fileName().toUtf8() +
               '\n';
    FileReplacement journal(journalPath(dir));
    // If the journal cannot be written whole, the copies are deleted and nothing is renamed.
    if (!journal.open() || journal.file().write(lines) != lines.size() || !journal.commit()) {
      for (const Planned& p : plan) QFile::remove(p.tmp);
      throw Failure(kWriteFailed, QStringLiteral("無法寫入 %1").arg(journal.errorString()));
    }
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    const Planned& p = plan[i];
    QFile::setPermissions(p.tmp, QFile::permissions(p.path));
    const QByteArray path = QFile::encodeName(p.path), kept = QFile::encodeName(p.kept),
                     tmp = QFile::encodeName(p.tmp);
    // Two renames per file, original to .jet and then copy to the original name; the hook runs
    // between them.
    const bool moved = std::rename(path.constData(), kept.constData()) == 0;
    if (moved && renameHook()) renameHook()(p.path);
    if (!moved || std::rename(tmp.constData(), path.constData()) != 0) {
      const QString why = systemReason();
      // Put back what was moved: this file and the ones done before it.
      for (size_t j = 0; j <= i; ++j) {
        const Planned& d = plan[j];
        if (!QFileInfo::exists(d.path) || j < i) {
          if (j < i) QFile::remove(d.path);
          std::rename(QFile::encodeName(d.kept).constData(), QFile::encodeName(d.path).constData());
        }
      }
      for (const Planned& d : plan) QFile::remove(d.tmp);
      QFile::remove(journalPath(dir));
      throw Failure(kWriteFailed, QStringLiteral("無法更名 %1：%2").arg(p.path, why));
    }
  }
  syncFolder(dir.absolutePath());
  QFile::remove(journalPath(dir));
  syncFolder(dir.absolutePath());
  // Reports come only after every rename and the journal's removal have succeeded.
  for (const Planned& p : plan) report(p.path, p.copies);
}

}  // namespace mat::convert
