#pragma once
// Driver calls made to fail on purpose. test_db defines the driver functions below itself,
// so the program's own calls reach these stand-ins (the SQLite library's own calls as
// well), which pass every call on to the real library unless a failure was asked for.
// Drivers loaded by the ODBC driver manager keep their own.
namespace mat::test {

enum class DriverCall {
  NumResultCols,   // SQLNumResultCols
  SetAutocommit,   // SQLSetConnectAttrW with SQL_ATTR_AUTOCOMMIT
  CreateFunction,  // sqlite3_create_function of the program's now(), getdate(), lastval()
};

// The nth call from now (1: the next one) of the function fails as the driver fails it.
void failDriverCall(DriverCall call, int nth = 1);
// No failure asked for any more; made by the fixture of the tests that ask.
void clearDriverFaults();

// Clears the faults when the test ends, however it ends.
struct DriverFaultsCleared {
  ~DriverFaultsCleared() { clearDriverFaults(); }
};

}  // namespace mat::test
