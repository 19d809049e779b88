#pragma once
// Rows of one SQLite statement, stepped forward once.
#include <memory>
#include <vector>

#include "db/backend.h"
#include "db/sqlite/sqlite_types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mat::detail {

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const;
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Where rows give their statement back when they go: the connection, which keeps it for
// the next run of the same text. An interface of its own, so the rows need not know the
// connection.
class SqliteStatementKeeper {
 public:
  // Keeps a statement that ran without failing for the next execute of the same sql.
  virtual void keepStatement(const QString& sql, StmtPtr stmt) noexcept = 0;

 protected:
  ~SqliteStatementKeeper() = default;
};

class SqliteRows : public BackendRows {
 public:
  // stmt has been stepped once; hasRow is whether that step gave a row. owner keeps the
  // database handle alive as long as the rows, and gets the statement back for its next
  // run of sql when the rows go (a statement that failed is finalized instead).
  SqliteRows(std::shared_ptr<SqliteStatementKeeper> owner, sqlite3* db, StmtPtr stmt, bool hasRow,
             QString sql);
  ~SqliteRows() override;
  SqliteRows(const SqliteRows&) = delete;
  SqliteRows& operator=(const SqliteRows&) = delete;
  int columnCount() const override { return static_cast<int>(declared_.size()); }
  QString columnName(int index) const override;
  int columnType(int index) const override;
  ValueView view(int index) const override;
  bool atEnd() const override { return atEnd_; }
  void next() override;

 private:
  std::shared_ptr<SqliteStatementKeeper> owner_;
  sqlite3* db_;
  StmtPtr stmt_;
  std::vector<int> declared_;                  // declared type codes; adEmpty for expressions
  mutable std::vector<StoredDateMemo> dates_;  // one per column
  bool atEnd_;
  bool failed_ = false;
  QString sql_;
};

}  // namespace mat::detail
