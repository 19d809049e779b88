#pragma once
// The values the database client and its backends share: type codes, one entry of the
// error list, the view of one value in a driver's buffer, a command parameter, and the
// client's own error numbers. The backends (db/backend.h) build on these alone, so they
// need not know the client's classes that drive them.
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace mat {

// Field and parameter type codes.
enum DataTypeEnum : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBoolean = 11,
  adBigInt = 20,
  adNumeric = 131,
  adDBDate = 133,  // date without time of day (SQLite DATE, PostgreSQL date)
  adDBTime = 134,
  adDBTimeStamp = 135,  // date and time (SQLite DATETIME/TIMESTAMP, PostgreSQL timestamp)
  adChar = 129,         // fixed-width text (PostgreSQL bpchar, SQLite CHAR(n))
  adWChar = 130,        // SQLite NCHAR(n)
  adVarChar = 200,      // SQLite VARCHAR(n), PostgreSQL varchar
  adVarWChar = 202,     // SQLite NVARCHAR/TEXT, PostgreSQL text
  adLongVarWChar = 203,
  adLongVarBinary = 205,
};

enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1 };
enum CursorTypeEnum : int {
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3
};
enum LockTypeEnum : int { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum CommandTypeEnum : int { adCmdText = 1, adCmdStoredProc = 4 };
enum ParameterDirectionEnum : int {
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};

// The steps of a savepoint inside a transaction.
enum class SavepointStep { Set, RollBack, Release };

// One entry of a connection's error list.
struct DbError {
  long Number = 0;       // the driver's number (SQLite result code, packed SQLSTATE)
  QString Description;   // the driver's message; passwords masked
  QString Source;        // "SQLite", "PostgreSQL" or "DBClient"
  QString SQLState;      // five characters, "HY000" when the driver gives none
  long NativeError = 0;  // the driver's own number
};

// One value of the current row as the driver holds it. Texts and bytes point into the
// driver's buffer and stay valid until the row set moves or closes; dates are a day and a
// time of day, so no time-zone rule is consulted to read them.
struct ValueView {
  enum Kind : unsigned char { Null, Integer, Real, Boolean, Text, Date, Bytes };
  Kind kind = Null;
  bool wide = false;     // Integer: a 64-bit value (BIGINT column, or beyond 32 bits)
  qint64 integer = 0;    // Integer; Boolean as 0/1
  double real = 0;       // Real
  QByteArrayView bytes;  // Text (UTF-8), Bytes
  QDate date;            // Date: the day
  QTime time;            // Date: the time of day, 00:00 for a day alone

  bool isNull() const { return kind == Null; }
  // The value as Field::Value gives it.
  QVariant toVariant() const;
  // The value as valueText(Field::Value()) writes it; appendText adds it to out, texts
  // decoded straight into out's buffer.
  QString text() const;
  void appendText(QString& out) const;
};

class Parameter {
 public:
  Parameter() = default;
  Parameter(QString name, int type, int direction, long size, QVariant value = {})
      : Name(std::move(name)),
        Type(type),
        Direction(direction),
        Size(size),
        Value(std::move(value)) {}
  QString Name;
  int Type = adVarWChar;
  int Direction = adParamInput;
  long Size = 0;   // characters for text parameters; 0 = no limit
  QVariant Value;  // null QVariant = SQL NULL
};

// Error numbers of the client itself.
enum DbClientErrNo : long {
  errNoCurrentRecord = 3021,       // EOF, or no row to update
  errProviderNotAvailable = 3706,  // provider cannot be found on this system
  errParameterTooLong = 3708,      // parameter value longer than its Size
  errNotSupported = 3251,          // operation not supported by this row set or provider
  errNotUpdatable = errNotSupported,
  errBadConnectionString = 3001,  // arguments of the wrong type or conflicting
};

// How long a SQLite connection waits for another connection's write lock when its
// CommandTimeout is 0 (no limit), in milliseconds.
inline constexpr int kSqliteDefaultLockWaitMs = 30000;

}  // namespace mat
