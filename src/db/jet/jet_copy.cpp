/*
 * Builds a SQLite database at path from an open JetFile in one transaction without a journal. For
 * each table it creates the table, streams the rows through one prepared INSERT, then adds the
 * file's indexes and indexes on a fixed list of lookup columns. After commit it recounts every
 * table against the rows read, closes the database and fsyncs the file. A Cleanup guard removes
 * the database and its journal on every exit except full success.
 */
#include "db/jet/jet_copy.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/backend.h"
#include "db/jet/jet_errors.h"
#include "db/jet/jet_file.h"
#include "db/sqlite/decimal_text.h"
#include "db/sqlite/sqlite_errors.h"

namespace mat::detail {

namespace {

// Columns the program looks rows up by or sorts on: each gets an index when its table
// has it and no index of the file starts with it.
struct IndexedColumn {
  const char* table;
  const char* column;
};
// Names are compared case-insensitively with the file's; entries whose table or column is absent
// add nothing.
constexpr IndexedColumn kLookupColumns[] = {
    {"STK", "STKNo"},       {"STK", "LTYPE"},    {"STK", "BuySuppNo"}, {"STK", "BuyDate"},
    {"Supp", "SuppNo"},     {"CUST", "CUSTNO"},  {"Acct", "AcctNo"},   {"Corp", "CompNo"},
    {"PSTAFF", "PerNo"},    {"Bank", "BankNo"},  {"PItem", "WageNo"},  {"xxPARAM", "ParamID"},
    {"xxCODE", "CodeType"}, {"xxNO", "NoCode"},  {"Msg", "MsgID"},     {"OX_User", "UserID"},
    {"OX_Right", "GrpID"},  {"OX_grp", "GrpID"},
};

// Doubles each inner quote: My"T becomes "My""T".
QString quoted(const QString& name) {
  QString q = name;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// The destructor closes the connection when something throws. run throws the SQLite error together
// with the failing SQL.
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

// sqlite3_finalize on a null handle does nothing, so a Stmt whose prepare failed can still be
// destroyed.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

// Returns false if the open or the fsync fails, leaving errno set for the caller's message.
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

std::vector<TableCopy> writeSqliteCopy(JetFile& source, const QString& path,
                                       const CopyProgress& progress) {
  std::vector<TableCopy> copies;
  // Removes the output on any exception, including ones thrown after the Db block has closed; keep
  // is set only at the very end.
  struct Cleanup {
    QString path;
    bool keep = false;
    ~Cleanup() {
      if (!keep) removeDatabaseFiles(path);
    }
  } cleanup{path};
  {
    // Scoped so the connection is closed before the file is synced.
    Db out;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &out.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(out.db, rc, {});
    // Extended codes let callers classify errors by masking the low byte.
    sqlite3_extended_result_codes(out.db, 1);
    registerDecimalCollation(out.db);  // its indexes are built in the collation's order
    // The file is new and thrown away on failure: no journal; it is synced once at the end.
    out.run(QStringLiteral("PRAGMA journal_mode = OFF"));
    out.run(QStringLiteral("PRAGMA synchronous = OFF"));
    // One transaction spans every table and index until the COMMIT after the loop.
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
      int prc = sqlite3_prepare_v2(out.db, insertText.constData(), int(insertText.size()), &ins.s,
                                   nullptr);
      if (prc != SQLITE_OK) throwSqliteError(out.db, prc, insert);
      if (progress) progress(table.name, 0, allRows);
      // With several auto-number columns, the last one is named in the duplicate message.
      int keyColumn = -1;
      for (int c = 0; c < int(table.columns.size()); ++c)
        if (table.columns[size_t(c)].kind.autoNumber) keyColumn = c;
      TableCopy copy;
      copy.name = table.name;
      // readRows calls the lambda once per row and returns how many rows it read.
      copy.rowsRead = source.readRows(t, [&](const std::vector<JetValue>& values) {
        for (int i = 0; i < int(values.size()); ++i) {
          const JetValue& v = values[size_t(i)];
          int brc = SQLITE_OK;
          switch (v.kind) {
            case JetValue::Null:
              brc = sqlite3_bind_null(ins.s, i + 1);
              break;
            case JetValue::Integer:
              brc = sqlite3_bind_int64(ins.s, i + 1, v.integer);
              break;
            case JetValue::Real:
              brc = sqlite3_bind_double(ins.s, i + 1, v.real);
              break;
            case JetValue::Text:
              // SQLITE_STATIC is enough because values outlives the step below. A null data
              // pointer becomes "", so an empty value binds as empty text or blob, not NULL.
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
        // Reset before any check, so the statement is ready for the next row.
        const int src = sqlite3_step(ins.s);
        sqlite3_reset(ins.s);
        // The auto-number is the copy's row key: two rows of the file holding the same
        // one is the file's damage, said as such.
        if ((src & 0xff) == SQLITE_CONSTRAINT && keyColumn >= 0)
          throwJetError(
              errBadFileFormat,
              QStringLiteral("Table %1 of '%2': two rows hold the same %3 %4, the table's key; "
                             "the file is damaged.")
                  .arg(table.name, source.path(), table.columns[size_t(keyColumn)].name)
                  .arg(values[size_t(keyColumn)].integer));
        if (src != SQLITE_DONE) throwSqliteError(out.db, src, insert);
        ++allRows;
        // progress gets the row's 1-based number within its table and the running total across all
        // tables.
        if (progress) progress(table.name, copy.rowsWritten + 1, allRows);
        ++copy.rowsWritten;
      });
      // rowsWritten counts successful inserts; after COMMIT it is replaced by the table's
      // count(*).
      copies.push_back(copy);
      // The file's own indexes (unique where the file says so and the rows allow), then
      // the lookup columns not yet first in one.
      int n = 0;
      QSet<int> leading;
      for (const JetIndex& idx : table.indexes) {
        QStringList cols;
        for (int c : idx.columns) cols << quoted(table.columns[size_t(c)].name);
        // Names follow the file's order of indexes: table_ix1, table_ix2 and so on.
        const QString name = quoted(table.name + QStringLiteral("_ix%1").arg(++n));
        const QString body = QStringLiteral(" ON ") + quoted(table.name) + QStringLiteral(" (") +
                             cols.join(QStringLiteral(", ")) + u')';
        // Without a journal a failed CREATE UNIQUE INDEX cannot be undone and leaves the
        // schema damaged: the rows are asked first whether they allow it.
        bool unique = idx.unique;
        if (unique) {
          Stmt dup;
          const QByteArray sql = (QStringLiteral("SELECT 1 FROM ") + quoted(table.name) +
                                  QStringLiteral(" GROUP BY ") + cols.join(QStringLiteral(", ")) +
                                  QStringLiteral(" HAVING count(*) > 1 LIMIT 1"))
                                     .toUtf8();
          const int drc =
              sqlite3_prepare_v2(out.db, sql.constData(), int(sql.size()), &dup.s, nullptr);
          // A failed prepare is carried as step, so it is thrown with the query text.
          const int step = drc == SQLITE_OK ? sqlite3_step(dup.s) : drc;
          if (step != SQLITE_DONE && step != SQLITE_ROW)
            throwSqliteError(out.db, step, QString::fromUtf8(sql));
          // A returned row means some key repeats, so the index is made without UNIQUE.
          unique = step == SQLITE_DONE;
        }
        out.run(
            (unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
            name + body);
        // Records the first column so the lookup list does not add another index starting with it.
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
          // Stops a repeated lookup entry from indexing the same column twice.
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
      // Any difference between count(*) and rowsRead fails the copy with errRowCountDiffers.
      if (copy.rowsWritten != copy.rowsRead)
        throwJetError(errRowCountDiffers,
                      QStringLiteral("Table %1: %2 rows read from '%3', %4 written to '%5'.")
                          .arg(copy.name)
                          .arg(copy.rowsRead)
                          .arg(source.path())
                          .arg(copy.rowsWritten)
                          .arg(path));
    }
    // The close result is checked so a failed close becomes an error. db is nulled so ~Db does not
    // close it again.
    const int crc = sqlite3_close(out.db);
    out.db = nullptr;
    if (crc != SQLITE_OK) throwSqliteError(nullptr, crc, {});
  }
  // Synced after closing so pages written with synchronous off reach the disk before the copy is
  // kept.
  if (!syncPath(path))
    throwJetError(errDeviceIO, QStringLiteral("'%1' cannot be written to the disk: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  cleanup.keep = true;
  return copies;
}

}  // namespace mat::detail
