#pragma once
// Rows of one PostgreSQL statement, read forward once as the server sends them: libpq
// hands over one row at a time (single-row mode), so a large result never sits whole in
// the program. Another statement on the same connection reads the rest into memory first.
#include <QByteArray>
#include <QStringList>

#include <exception>
#include <memory>
#include <vector>

#include "db/backend.h"

typedef struct pg_result PGresult;

namespace mat::detail {

struct ResultDeleter {
  void operator()(PGresult* r) const;
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// The connection whose statement a PgRows reads, as the rows see it.
class PgRowSource {
 public:
  // The next result of the statement in flight; nullptr once all are read.
  virtual ResultPtr nextResult() = 0;
  // Reads the statement's results after `last` and returns its successful result;
  // throws BackendError for a failed one.
  virtual ResultPtr finish(ResultPtr last) = 0;
  // The rows stream no more (they ended, failed or were read into memory).
  virtual void streamEnded() noexcept = 0;

 protected:
  ~PgRowSource() = default;
};

class PgRows : public BackendRows {
 public:
  // first: the statement's first result (its first row, or its whole result). conn: the
  // connection still sending the rest, or nullptr when first holds everything.
  PgRows(ResultPtr first, PgRowSource* conn);
  // A row set dropped before its end leaves the rest to be read and thrown away, so the
  // connection is free for the next statement.
  ~PgRows() override;
  int columnCount() const override { return static_cast<int>(types_.size()); }
  QString columnName(int index) const override;
  int columnType(int index) const override { return types_[static_cast<size_t>(index)]; }
  ValueView view(int index) const override;
  bool atEnd() const override { return currentRow_ >= currentRows_ && memRow_ < 0; }
  void next() override;

  // Called by the connection before it runs another statement: the rows not yet read go
  // into memory, and an error that ends them waits for the reader at their end.
  void readRest() noexcept;
  // The connection goes away: the rows not yet read are lost with it.
  void detach() noexcept;

 private:
  // Takes the next row from the server; at the statement's end none is current, and a
  // statement that failed throws its error.
  void takeFromServer();
  // Takes the next row read into memory; when none is left, the error that ended them
  // (if any) is thrown.
  void takeFromMemory();
  // Reads the statement's results to its end: the rows kept in memory when keep, the
  // error kept for the reader; nothing thrown.
  void readToEnd(bool keep) noexcept;

  PgRowSource* conn_;  // still sending rows; nullptr once the statement ended
  ResultPtr current_;  // the current row as the server sent it
  std::vector<int> types_;
  QStringList names_;
  int currentRow_ = 0;  // the row of current_ (a whole result holds several)
  int currentRows_ = 0;
  // Rows read into memory: per column an int length (-1 for NULL), the bytes and a zero.
  QByteArray mem_;
  qsizetype memNext_ = 0;  // where the row after the current one starts
  qsizetype memRow_ = -1;  // where the current row starts; -1: not in memory
  std::vector<std::pair<const char*, int>> memCols_;
  std::exception_ptr error_;  // what ended the rows read into memory
};

}  // namespace mat::detail
