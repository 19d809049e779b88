#pragma once
// Exact decimals (Access Currency and Decimal) kept as text in SQLite: a double holds
// only 15-17 significant digits, so 922337203685477.5807 and 922337203685477.5806 would
// become one value. Their columns are declared DECIMAL_TEXT (text affinity: SQLite keeps
// the digits as written; read back as numbers, as every numeric column is) with the
// collation DECIMAL, which orders and compares them by value: '35.5' = '35.5000',
// '9' < '10', and a number in SQL ("Price > 100") is compared as a number.
#include <string_view>

#include <QString>

struct sqlite3;

namespace mat::detail {

// The declared type and collation of an exact decimal column.
QString decimalTextColumnType();

// <0, 0, >0 as a is less than, equal to or greater than b by value. Plain decimals
// ("-12.3400", "7") compare exactly, other numbers ("1e-10") as doubles; a text that is
// no number sorts after every number, and such texts among themselves byte by byte.
int compareDecimalText(std::string_view a, std::string_view b);

// True when text is a number the column may hold (plain decimal or a C number).
bool isNumberText(std::string_view text);

// Registers the collation DECIMAL on db. Throws BackendError with SQLite's message when
// it cannot: without it every statement that sorts or compares such a column fails.
void registerDecimalCollation(sqlite3* db);

}  // namespace mat::detail
