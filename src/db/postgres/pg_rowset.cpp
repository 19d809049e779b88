/*
 * Reads one statement's rows forward from three sources. The rows come from current_ (a whole
 * result, or one single-row result from the server), then from mem_ (rows that readRest copied
 * out), then from the server through conn_. next() decides which source comes first. readRest and
 * detach both cut the rows off from the connection before another statement or a close, and the
 * destructor drains what is left and throws it away. An error raised while draining is stored in
 * error_ and thrown by next() once the stored rows are used up.
 */
#include "db/postgres/pg_rowset.h"

#include <libpq-fe.h>

#include "db/postgres/pg_types.h"

namespace mat::detail {

// PQclear frees the result, so every ResultPtr owns its PGresult.
void ResultDeleter::operator()(PGresult* r) const { PQclear(r); }

// Column types and names are taken from the first result only. A later single-row result is read
// with the same columns.
PgRows::PgRows(ResultPtr first, PgRowSource* conn)
    : conn_(conn), current_(std::move(first)), currentRows_(PQntuples(current_.get())) {
  const int n = PQnfields(current_.get());
  for (int i = 0; i < n; ++i) {
    types_.push_back(pgTypeCode(PQftype(current_.get(), i)));
    names_ << QString::fromUtf8(PQfname(current_.get(), i));
  }
}

// Drains the rest without keeping it and never throws, so a dropped row set leaves the connection
// free.
PgRows::~PgRows() { readToEnd(false); }

QString PgRows::columnName(int index) const { return names_[index]; }

ValueView PgRows::view(int index) const {
  // memRow_ >= 0 means the current row lives in mem_. memCols_ then holds its pointer/length
  // pairs, and a length below 0 marks NULL.
  if (memRow_ >= 0) {
    const auto& [p, n] = memCols_[static_cast<size_t>(index)];
    if (n < 0) return {};
    // The bytes are followed by the zero that readToEnd stored, so the number parsers in pgView
    // stop at the end of the value.
    return pgView(p, n, types_[static_cast<size_t>(index)]);
  }
  const PGresult* r = current_.get();
  if (PQgetisnull(r, currentRow_, index)) return {};
  return pgView(PQgetvalue(r, currentRow_, index), PQgetlength(r, currentRow_, index),
                types_[static_cast<size_t>(index)]);
}

// Each call moves one row. Example: when the first result holds 3 rows, currentRow_ goes 0→1→2; at
// 3 the row set goes on to the stored rows or the server.
void PgRows::next() {
  if (memRow_ >= 0) return takeFromMemory();
  if (currentRow_ >= currentRows_) return;  // at the end
  if (++currentRow_ < currentRows_) return;
  // Rows stored by readRest, or the error that ended them, come before anything else.
  if (memNext_ < mem_.size() || error_) return takeFromMemory();
  if (conn_) takeFromServer();
}

void PgRows::takeFromServer() {
  // The old row is dropped first, so if nextResult throws, atEnd() reports true.
  current_.reset();
  currentRow_ = currentRows_ = 0;
  PgRowSource* c = conn_;
  try {
    ResultPtr r = c->nextResult();
    // Only a single-tuple result carries a row. A final, failed or missing result ends the stream.
    if (r && PQresultStatus(r.get()) == PGRES_SINGLE_TUPLE) {
      current_ = std::move(r);
      currentRows_ = 1;
      return;
    }
    // conn_ is cleared before streamEnded and finish, so an error thrown by finish still leaves
    // the rows ended.
    conn_ = nullptr;
    c->streamEnded();
    c->finish(std::move(r));  // the statement's error, if it failed
  } catch (...) {
    // Only a throw from nextResult reaches this point with conn_ still set. After finish throws,
    // streamEnded has already been called.
    if (conn_) c->streamEnded();
    conn_ = nullptr;
    throw;
  }
}

void PgRows::takeFromMemory() {
  current_.reset();
  currentRow_ = currentRows_ = 0;
  memCols_.clear();
  // With no stored row left, the row set leaves memory mode and frees the buffer. Any stored error
  // is thrown once, because exchange clears it.
  if (memNext_ >= mem_.size()) {
    memRow_ = -1;
    mem_.clear();
    memNext_ = 0;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return;
  }
  // Each stored cell is decoded as an int length followed by the bytes and a zero, with no bytes
  // for NULL. Example, with a 4-byte int: "ab" then NULL takes 4+3+4 = 11 bytes.
  memRow_ = memNext_;
  const char* p = mem_.constData() + memNext_;
  for (size_t i = 0; i < types_.size(); ++i) {
    int n;
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    memCols_.emplace_back(p, n);
    if (n >= 0) p += n + 1;
  }
  memNext_ = p - mem_.constData();
}

void PgRows::readRest() noexcept { readToEnd(true); }

void PgRows::readToEnd(bool keep) noexcept {
  if (!conn_) return;
  PgRowSource* c = conn_;
  // The row set is detached and streamEnded is called before reading, so a throw below leaves
  // nothing pointing at the connection.
  conn_ = nullptr;
  c->streamEnded();
  try {
    for (;;) {
      ResultPtr r = c->nextResult();
      if (!r || PQresultStatus(r.get()) != PGRES_SINGLE_TUPLE) {
        c->finish(std::move(r));
        return;
      }
      if (!keep) continue;
      for (int i = 0; i < static_cast<int>(types_.size()); ++i) {
        // The length is -1 for NULL. Otherwise n+1 bytes are copied, taking libpq's terminating
        // zero with the value.
        const int n = PQgetisnull(r.get(), 0, i) ? -1 : PQgetlength(r.get(), 0, i);
        mem_.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (n >= 0) mem_.append(PQgetvalue(r.get(), 0, i), n + 1);  // with its zero
      }
    }
  } catch (...) {
    // Without keep, the error is swallowed, since there is no reader left to receive it.
    if (keep) error_ = std::current_exception();
  }
}

// The exception is thrown and caught here only to capture it as an exception_ptr. The reader meets
// it through next() after the current rows.
void PgRows::detach() noexcept {
  if (!conn_) return;
  conn_ = nullptr;
  try {
    throwDbError(QStringLiteral("PostgreSQL"), QStringLiteral("08003"), errConnectionLost,
                 QStringLiteral("The connection to the database server was lost: the connection "
                                "was closed before all rows were read"));
  } catch (...) {
    error_ = std::current_exception();
  }
}

}  // namespace mat::detail
