#pragma once
// ODBC handles, and what a row set needs of the connection its statement belongs to.
#include <QString>

#include <sql.h>

namespace mat::detail {

// An ODBC handle, freed when it goes.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);  // throws BackendError
  ~OdbcHandle() { reset(); }
  OdbcHandle(OdbcHandle&& o) noexcept : type_(o.type_), h_(o.h_) { o.h_ = SQL_NULL_HANDLE; }
  OdbcHandle& operator=(OdbcHandle&& o) noexcept {
    if (this != &o) {
      reset();
      type_ = o.type_;
      h_ = o.h_;
      o.h_ = SQL_NULL_HANDLE;
    }
    return *this;
  }
  SQLHANDLE get() const { return h_; }
  SQLSMALLINT type() const { return type_; }
  void reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// The connection a statement belongs to, as its row set sees it: kept alive while the
// rows are read, and the one place that turns the driver's diagnostics into an error (a
// lost link marks the connection broken).
class OdbcSession {
 public:
  virtual ~OdbcSession() = default;
  // Throws the handle's diagnostics as a BackendError.
  [[noreturn]] virtual void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& sql) = 0;
  // As fail, for a driver call whose failure leaves the session in a state nobody knows
  // (how many columns a result has, whether it commits by itself): the connection is
  // marked broken first, so the client opens a new one for the next statement.
  [[noreturn]] virtual void failBroken(SQLSMALLINT handleType, SQLHANDLE handle,
                                       const QString& sql) = 0;
};

}  // namespace mat::detail
