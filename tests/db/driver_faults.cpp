#include "driver_faults.h"

#include <dlfcn.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstring>

namespace mat::test {
namespace {

std::array<std::atomic<int>, 3> countdown{};

// True when this call is the one asked to fail.
bool failsNow(DriverCall call) {
  std::atomic<int>& n = countdown[size_t(call)];
  int left = n.load();
  while (left > 0 && !n.compare_exchange_weak(left, left - 1)) {
  }
  return left == 1;
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void failDriverCall(DriverCall call, int nth) { countdown[size_t(call)] = nth; }

void clearDriverFaults() {
  for (auto& n : countdown) n = 0;
}

}  // namespace mat::test

using mat::test::DriverCall;

extern "C" {

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* columns) {
  static const auto next =
      mat::test::real<SQLRETURN(SQL_API*)(SQLHSTMT, SQLSMALLINT*)>("SQLNumResultCols");
  if (mat::test::failsNow(DriverCall::NumResultCols)) return SQL_ERROR;
  return next(stmt, columns);
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER length) {
  static const auto next =
      mat::test::real<SQLRETURN(SQL_API*)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)>(
          "SQLSetConnectAttrW");
  if (attribute == SQL_ATTR_AUTOCOMMIT && mat::test::failsNow(DriverCall::SetAutocommit))
    return SQL_ERROR;
  return next(dbc, attribute, value, length);
}

int sqlite3_create_function(sqlite3* db, const char* name, int args, int encoding, void* app,
                            void (*func)(sqlite3_context*, int, sqlite3_value**),
                            void (*step)(sqlite3_context*, int, sqlite3_value**),
                            void (*final)(sqlite3_context*)) {
  static const auto next =
      mat::test::real<decltype(&sqlite3_create_function)>("sqlite3_create_function");
  // SQLite's answer while statements of the connection are running; it leaves no message
  // on the connection.
  // SQLite registers its own functions through the same call (the library's calls reach
  // this stand-in too): only the program's are counted.
  const bool programs =
      name && (std::strcmp(name, "now") == 0 || std::strcmp(name, "getdate") == 0 ||
               std::strcmp(name, "lastval") == 0);
  if (programs && mat::test::failsNow(DriverCall::CreateFunction)) return SQLITE_BUSY;
  return next(db, name, args, encoding, app, func, step, final);
}

}  // extern "C"
