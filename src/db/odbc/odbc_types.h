#pragma once
// ODBC column types as the client's type codes, and how each is read:
//   SQL_TINYINT, SQL_SMALLINT 2; SQL_INTEGER 3; SQL_BIGINT 20 (read as 64-bit integers);
//   SQL_BIT 11 (boolean); SQL_REAL, SQL_FLOAT, SQL_DOUBLE 5 (doubles); SQL_NUMERIC,
//   SQL_DECIMAL 131 (read as the driver's text, then as a number, as the PostgreSQL
//   backend reads its text: no binary float conversion inside the driver);
//   SQL_TYPE_DATE 133, SQL_TYPE_TIMESTAMP 135 (read as text: "yyyy-mm-dd[ hh:mm:ss[.f]]"
//   or the SQLite files' "yyyy/mm/dd hh:mm:ss"; text that is no date stays text);
//   SQL_TYPE_TIME 134 (text); SQL_CHAR, SQL_WCHAR 129; SQL_VARCHAR, SQL_WVARCHAR 200;
//   long and other texts 202 (all texts read as UTF-16 and handed out as UTF-8);
//   binary types 205 (bytes).
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sql.h>

#include "db/db_values.h"

namespace mat::detail {

enum class OdbcRead : unsigned char { Integer, Real, Boolean, Number, DateText, Text, Bytes };

int odbcTypeCode(SQLSMALLINT sqlType);
// How a column of a type code is read.
OdbcRead odbcRead(int typeCode);
// The type code of a column from the driver's SQL type and its type name: a PostgreSQL
// "bool" is boolean (psqlODBC shows it as text); on SQLite the declared type names the
// column as the native backend names it (sqlite_types.h). expression is set for a SQLite
// column without a declared type (the driver names it "varchar" of 255): its texts are
// read as the native backend reads an expression column's.
int odbcColumnType(SQLSMALLINT sqlType, const QString& typeName, SQLULEN size, bool sqlite,
                   bool& expression);

// The value of a date column's ASCII text (see above).
ValueView odbcDateView(const char* text, qsizetype length);

// Appends n UTF-16 code units at p to out as UTF-8 (out is cleared first; its capacity
// is kept, so a buffer reused row after row is not allocated again). An unpaired
// surrogate becomes U+FFFD.
void utf16ToUtf8(const char16_t* p, qsizetype n, QByteArray& out);

// True when sql holds a second statement after a ";" (outside quotes, [names] and
// comments).
bool holdsSecondStatement(const QString& sql);

// The transaction statement sql is, if any: "BEGIN" / "BEGIN TRANSACTION" / "START
// TRANSACTION" -> Begin, "COMMIT [WORK|TRANSACTION]" / "END" -> Commit, "ROLLBACK
// [WORK|TRANSACTION]" -> Rollback (not "ROLLBACK TO" a savepoint).
enum class TxStatement { None, Begin, Commit, Rollback };
TxStatement transactionStatement(const QString& sql);

// The SQL the program writes for Access files, for a SQLite file reached through its ODBC
// driver (which cannot register functions): the Access rewrites of the native SQLite
// backend, with now() and getDate() as the current local time's storage text and
// lastval() as last_insert_rowid().
QString sqliteOdbcSql(const QString& sql);

}  // namespace mat::detail
