/*
 * Allocates an ODBC handle under its parent and frees it again; a failed allocation is thrown from
 * the parent's diagnostics, and a connection handle is disconnected before it is freed.
 */
#include "db/odbc/odbc_handle.h"

#include <sqlext.h>

#include "db/odbc/odbc_errors.h"

namespace mat::detail {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  const SQLRETURN rc = SQLAllocHandle(type, parent, &h_);
  if (!odbcOk(rc)) {
    h_ = SQL_NULL_HANDLE;
    const SQLSMALLINT parentType = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
    throwOdbcError(parentType, parent, {}, {}, "HY001");
  }
}

void OdbcHandle::reset() {
  if (h_ == SQL_NULL_HANDLE) return;
  if (type_ == SQL_HANDLE_DBC) SQLDisconnect(h_);
  SQLFreeHandle(type_, h_);
  h_ = SQL_NULL_HANDLE;
}

}  // namespace mat::detail
