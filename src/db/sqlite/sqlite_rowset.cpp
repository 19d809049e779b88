#include "db/sqlite/sqlite_rowset.h"

#include <sqlite3.h>

#include "db/sqlite/sqlite_errors.h"
#include "db/sqlite/sqlite_types.h"

namespace mat::detail {

void StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

SqliteRows::SqliteRows(std::shared_ptr<SqliteStatementKeeper> owner, sqlite3* db, StmtPtr stmt,
                       bool hasRow, QString sql)
    : owner_(std::move(owner)),
      db_(db),
      stmt_(std::move(stmt)),
      atEnd_(!hasRow),
      sql_(std::move(sql)) {
  const int n = sqlite3_column_count(stmt_.get());
  declared_.reserve(n);
  for (int i = 0; i < n; ++i)
    declared_.push_back(sqliteDeclaredType(sqlite3_column_decltype(stmt_.get(), i)));
  dates_.resize(size_t(n));
  // Rows that are all read release the statement (and SQLite's read lock) at once.
  if (atEnd_) sqlite3_reset(stmt_.get());
}

SqliteRows::~SqliteRows() {
  if (!failed_) owner_->keepStatement(sql_, std::move(stmt_));
}

QString SqliteRows::columnName(int index) const {
  return QString::fromUtf8(sqlite3_column_name(stmt_.get(), index));
}

int SqliteRows::columnType(int index) const {
  const int declared = declared_[index];
  if (declared != adEmpty || atEnd_) return declared == adEmpty ? adVarWChar : declared;
  return sqliteValueType(sqlite3_column_value(stmt_.get(), index));
}

ValueView SqliteRows::view(int index) const {
  // One call that takes the connection's lock; the value's own readers take none.
  return sqliteView(sqlite3_column_value(stmt_.get(), index), declared_[index], &dates_[index]);
}

void SqliteRows::next() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return;
  atEnd_ = true;
  sqlite3_reset(stmt_.get());
  if (rc != SQLITE_DONE) {
    failed_ = true;  // not run again: finalized when the rows go
    throwSqliteError(db_, rc, sql_);
  }
}

}  // namespace mat::detail
