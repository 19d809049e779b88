#include "db/jet/jet_snapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QDateTime>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "db/backend.h"
#include "db/jet/jet_apart.h"
#include "db/jet/jet_errors.h"
#include "db/jet/jet_file.h"
#include "db/sqlite/sqlite_errors.h"
#include "platform/file_replace.h"

namespace mat::detail {

namespace {

// Bumped when the copy's layout changes, so older snapshots are not reused.
constexpr int kSnapshotLayout = 2;

// Columns the program looks rows up by or sorts on: each gets an index when its table
// has it and no index of the file starts with it.
struct IndexedColumn {
  const char* table;
  const char* column;
};
constexpr IndexedColumn kLookupColumns[] = {
    {"STK", "STKNo"},       {"STK", "LTYPE"},      {"STK", "BuySuppNo"}, {"STK", "BuyDate"},
    {"Supp", "SuppNo"},     {"CUST", "CUSTNO"},    {"Acct", "AcctNo"},   {"Corp", "CompNo"},
    {"PSTAFF", "PerNo"},    {"Bank", "BankNo"},    {"PItem", "WageNo"},  {"xxPARAM", "ParamID"},
    {"xxCODE", "CodeType"}, {"xxNO", "NoCode"},    {"Msg", "MsgID"},     {"OX_User", "UserID"},
    {"OX_Right", "GrpID"},  {"OX_grp", "GrpID"},
};

QString quoted(const QString& name) {
  QString q = name;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

struct Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close_v2(db);
  }
  void run(const QString& sql) {
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(db, rc, sql);
  }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

// Forces the file's bytes (or a folder's entries) to the disk.
bool syncPath(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void removeDatabaseFiles(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

std::vector<TableCopy> writeSqliteCopy(JetFile& source, const QString& path,
                                       const CopyProgress& progress) {
  std::vector<TableCopy> copies;
  struct Cleanup {
    QString path;
    bool keep = false;
    ~Cleanup() {
      if (!keep) removeDatabaseFiles(path);
    }
  } cleanup{path};
  {
    Db out;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &out.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) throwSqliteError(out.db, rc, {});
    sqlite3_extended_result_codes(out.db, 1);
    // The file is new and thrown away on failure: no journal; it is synced once at the end.
    out.run(QStringLiteral("PRAGMA journal_mode = OFF"));
    out.run(QStringLiteral("PRAGMA synchronous = OFF"));
    out.run(QStringLiteral("BEGIN"));
    qint64 allRows = 0;
    for (int t = 0; t < int(source.tables().size()); ++t) {
      const JetTable& table = source.tables()[size_t(t)];
      QStringList defs, marks;
      for (const JetColumn& c : table.columns) {
        defs << quoted(c.name) + u' ' + sqliteColumnType(c.kind);
        marks << QStringLiteral("?");
      }
      out.run(QStringLiteral("CREATE TABLE ") + quoted(table.name) + QStringLiteral(" (") +
              defs.join(QStringLiteral(", ")) + u')');
      const QString insert = QStringLiteral("INSERT INTO ") + quoted(table.name) +
                             QStringLiteral(" VALUES (") + marks.join(u',') + u')';
      Stmt ins;
      const QByteArray insertText = insert.toUtf8();
      int prc = sqlite3_prepare_v2(out.db, insertText.constData(), int(insertText.size()), &ins.s, nullptr);
      if (prc != SQLITE_OK) throwSqliteError(out.db, prc, insert);
      if (progress) progress(table.name, 0, allRows);
      TableCopy copy;
      copy.name = table.name;
      copy.rowsRead = source.readRows(t, [&](const std::vector<JetValue>& values) {
        for (int i = 0; i < int(values.size()); ++i) {
          const JetValue& v = values[size_t(i)];
          int brc = SQLITE_OK;
          switch (v.kind) {
            case JetValue::Null: brc = sqlite3_bind_null(ins.s, i + 1); break;
            case JetValue::Integer: brc = sqlite3_bind_int64(ins.s, i + 1, v.integer); break;
            case JetValue::Real: brc = sqlite3_bind_double(ins.s, i + 1, v.real); break;
            case JetValue::Text:
              brc = sqlite3_bind_text(ins.s, i + 1, v.bytes.data() ? v.bytes.data() : "",
                                      int(v.bytes.size()), SQLITE_STATIC);
              break;
            case JetValue::Blob:
              brc = sqlite3_bind_blob(ins.s, i + 1, v.bytes.data() ? v.bytes.data() : "",
                                      int(v.bytes.size()), SQLITE_STATIC);
              break;
          }
          if (brc != SQLITE_OK) throwSqliteError(out.db, brc, insert);
        }
        const int src = sqlite3_step(ins.s);
        sqlite3_reset(ins.s);
        if (src != SQLITE_DONE) throwSqliteError(out.db, src, insert);
        ++allRows;
        if (progress) progress(table.name, copy.rowsWritten + 1, allRows);
        ++copy.rowsWritten;
      });
      copies.push_back(copy);
      // The file's own indexes (unique where the file says so and the rows allow), then
      // the lookup columns not yet first in one.
      int n = 0;
      QSet<int> leading;
      for (const JetIndex& idx : table.indexes) {
        QStringList cols;
        for (int c : idx.columns) cols << quoted(table.columns[size_t(c)].name);
        const QString name = quoted(table.name + QStringLiteral("_ix%1").arg(++n));
        const QString body = QStringLiteral(" ON ") + quoted(table.name) + QStringLiteral(" (") +
                             cols.join(QStringLiteral(", ")) + u')';
        // Without a journal a failed CREATE UNIQUE INDEX cannot be undone and leaves the
        // schema damaged: the rows are asked first whether they allow it.
        bool unique = idx.unique;
        if (unique) {
          Stmt dup;
          const QByteArray sql = (QStringLiteral("SELECT 1 FROM ") + quoted(table.name) + QStringLiteral(" GROUP BY ") +
                                  cols.join(QStringLiteral(", ")) + QStringLiteral(" HAVING count(*) > 1 LIMIT 1"))
                                     .toUtf8();
          const int drc = sqlite3_prepare_v2(out.db, sql.constData(), int(sql.size()), &dup.s, nullptr);
          const int step = drc == SQLITE_OK ? sqlite3_step(dup.s) : drc;
          if (step != SQLITE_DONE && step != SQLITE_ROW) throwSqliteError(out.db, step, QString::fromUtf8(sql));
          unique = step == SQLITE_DONE;
        }
        out.run((unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) + name + body);
        leading.insert(idx.columns.front());
      }
      for (const IndexedColumn& ic : kLookupColumns) {
        if (table.name.compare(QLatin1String(ic.table), Qt::CaseInsensitive) != 0) continue;
        for (int c = 0; c < int(table.columns.size()); ++c) {
          const JetColumn& col = table.columns[size_t(c)];
          if (col.name.compare(QLatin1String(ic.column), Qt::CaseInsensitive) != 0 ||
              leading.contains(c) || col.kind.autoNumber)
            continue;
          out.run(QStringLiteral("CREATE INDEX ") + quoted(table.name + u'_' + col.name) +
                  QStringLiteral(" ON ") + quoted(table.name) + QStringLiteral(" (") +
                  quoted(col.name) + u')');
          leading.insert(c);
        }
      }
    }
    out.run(QStringLiteral("COMMIT"));
    for (TableCopy& copy : copies) {
      const QString count = QStringLiteral("SELECT count(*) FROM ") + quoted(copy.name);
      Stmt s;
      const QByteArray text = count.toUtf8();
      int crc = sqlite3_prepare_v2(out.db, text.constData(), int(text.size()), &s.s, nullptr);
      if (crc == SQLITE_OK) crc = sqlite3_step(s.s);
      if (crc != SQLITE_ROW) throwSqliteError(out.db, crc, count);
      copy.rowsWritten = sqlite3_column_int64(s.s, 0);
      if (copy.rowsWritten != copy.rowsRead)
        throwJetError(errRowCountDiffers,
                      QStringLiteral("Table %1: %2 rows read from '%3', %4 written to '%5'.")
                          .arg(copy.name)
                          .arg(copy.rowsRead)
                          .arg(source.path())
                          .arg(copy.rowsWritten)
                          .arg(path));
    }
    const int crc = sqlite3_close(out.db);
    out.db = nullptr;
    if (crc != SQLITE_OK) throwSqliteError(nullptr, crc, {});
  }
  if (!syncPath(path))
    throwJetError(errDeviceIO, QStringLiteral("'%1' cannot be written to the disk: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  cleanup.keep = true;
  return copies;
}

QString jetCacheFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/mat318/jet");
}

namespace {

// What tells one version of a file from another: a file replaced by another of the same
// size and time (a copy kept its time) has another inode, a rewritten one another ctime.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Temporary copies left by a program that was killed: ours by their name, not locked by
// a live writer (each holds a lock on its own while it works) and older than a minute.
void removeStaleTemporaries(const QString& folder) {
  const QStringList names = QDir(folder).entryList({QStringLiteral("*.sqlite.*.tmp")}, QDir::Files | QDir::Hidden);
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
  for (const QString& name : names) {
    const QString path = folder + u'/' + name;
    if (QFileInfo(path).lastModified().toUTC() > old) continue;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      QFile::remove(path);
      QFile::remove(path + QStringLiteral("-journal"));
    }
    ::close(fd);
  }
}

QString makeSnapshot(const QString& jetPath, bool reuse) {
  const QFileInfo info(jetPath);
  std::optional<FileIdentity> before = identityOf(jetPath);
  if (!info.isFile() || !before)
    throwJetError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(jetPath));
  const QString folder = jetCacheFolder();
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(20));
  const auto nameOf = [&](const FileIdentity& id) {
    return QStringLiteral("%1-%2-%3.%4-%5.%6.%7-v%8.sqlite")
        .arg(key)
        .arg(qint64(id.size))
        .arg(qint64(id.modified.tv_sec))
        .arg(qint64(id.modified.tv_nsec))
        .arg(quint64(id.inode))
        .arg(qint64(id.changed.tv_sec))
        .arg(qint64(id.changed.tv_nsec))
        .arg(kSnapshotLayout);
  };
  QString name = nameOf(*before);
  QString target = folder + u'/' + name;
  if (reuse && QFileInfo(target).isFile()) return target;

  const auto cacheFail = [&](const QString& why) {
    throwJetError(errPathFileAccess,
                  QStringLiteral("The copy of Access file '%1' cannot be made in cache folder "
                                 "'%2': %3")
                      .arg(jetPath, folder, why));
  };
  if (!QDir().mkpath(folder))
    cacheFail(QStringLiteral("the folder cannot be created: ") + systemReason(errno));
  removeStaleTemporaries(folder);
  // A file that changes while it is read gives a copy of neither version: read again
  // once, then give up.
  for (int attempt = 0;; ++attempt) {
    QTemporaryFile tmp(folder + u'/' + name + QStringLiteral(".XXXXXX.tmp"));
    if (!tmp.open()) cacheFail(systemReason(errno));
    ::flock(tmp.handle(), LOCK_EX);  // held until this copy is renamed or dropped
    const QString tmpPath = tmp.fileName();
    try {
      copyJetFileApart(jetPath, tmpPath);
    } catch (const BackendError& e) {
      removeDatabaseFiles(tmpPath);
      if (e.entry().Source == QLatin1String("SQLite")) cacheFail(e.description());
      throw;
    }
    const std::optional<FileIdentity> after = identityOf(jetPath);
    if (!after || !(*after == *before)) {
      removeDatabaseFiles(tmpPath);
      if (!after) throwJetError(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(jetPath));
      if (attempt > 0)
        throwJetError(errBadFileFormat,
                      QStringLiteral("'%1' changed while it was read, twice; try again when it "
                                     "is no longer being written.")
                          .arg(jetPath));
      before = after;
      name = nameOf(*before);
      target = folder + u'/' + name;
      continue;
    }
    tmp.setAutoRemove(false);
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target).constData()) != 0) {
      const QString why = QString::fromLocal8Bit(std::strerror(errno));
      removeDatabaseFiles(tmpPath);
      cacheFail(why);
    }
    break;
  }
  syncPath(folder);
  // Snapshots of earlier versions of the same file are not needed any more.
  const QStringList stale =
      QDir(folder).entryList({key + QStringLiteral("-*.sqlite")}, QDir::Files);
  for (const QString& f : stale)
    if (f != name) QFile::remove(folder + u'/' + f);
  return target;
}

}  // namespace

QString jetSnapshot(const QString& jetPath) { return makeSnapshot(jetPath, true); }

QString rebuildJetSnapshot(const QString& jetPath) { return makeSnapshot(jetPath, false); }

}  // namespace mat::detail
