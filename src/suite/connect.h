#pragma once
// The program-wide connection gvCnt and the SQL dialect the rest of the program writes.
// InitGCNT opens gvCnt at start-up with the connection string and scrambled password that
// the main menu left in the per-user settings store; SetDBType sets gvDBType, gvNowFunc,
// gvWildcard, gvDateQuote and gvNewRNoSQL from a connection. Whatever shows or logs a
// connection string (boxes, ERR records) shows it with its passwords masked.
#include <QString>
#include <QVariant>

#include <memory>

namespace mat {

class Connection;

// Opens gvCnt and sets the dialect; true on success. A missing connection string or a
// refused connection shows a critical box and ends the program (never returns). Other
// failures: ShowRunError "basADODB_InitGCNT", false. appId empty = the settings value
// SYS/OX/APID. Only a development run (a development build) takes the connection string
// from OXPARAM.INI PARAM/GCNT instead, unchanged.
bool InitGCNT(const QString& appId = {});

// InitGCNT on a connection string and its password in clear given by the caller (the
// log-in box's suite settings) instead of the handed-over ones; the same boxes and end.
bool InitGCNTWith(const QString& cntStr, const QString& dbPwd);

// Connects gvCnt with OXPARAM.INI PARAM/GCNT; a string without a password key (withPassword)
// gets the password asked in an input box that shows the string with its passwords masked. True
// when connected and the dialect is set; failures LogRunError "basADODB_SetINIGCNT",
// false.
bool SetINIGCNT();

// As SetINIGCNT, but asks the password only for SQL Server ("SQLOLE") strings.
// Failures: LogRunError "basADODB_InitINIgCNT", false.
bool InitINIgCNT();

// A new connection in cnt opened on cntStr (time-outs 10 s / none). Failures: LogRunError
// "ConnectADO", false; cnt then holds the new, unopened connection.
bool ConnectADO(const QString& cntStr, std::shared_ptr<Connection>& cnt);

// The driver's reason for the connection that just failed (the current error's
// description, passwords masked), for the box that follows a false from ConnectADO.
QString connectFailureReason();

// A new connection in cnt on the Access-role file at path (time-outs 3 s / none).
// Failures: ShowRunError "ConnectMDB", false.
bool ConnectMDB(const QString& path, std::shared_ptr<Connection>& cnt);

// A new SQL Server connection built from its parts (time-outs 7 s / none). Failures:
// AskRunError "ConnectSQL" + server + "-" + database, false.
bool ConnectSQL(const QString& server, const QString& database, const QString& userId,
                const QString& password, std::shared_ptr<Connection>& cnt);

// Replaces gvCnt with a new connection opened on cntStr; the dialect is not touched.
// Failures: ShowRunError "ConnectADB", false.
bool ConnectADB(const QString& cntStr);

// Sets the dialect variables from the connection (gvCnt when cnt is null), or from key
// when one is given (see dialectKey). Failures: ShowRunError "basADODB_SetDBType";
// variables not yet set keep their values.
void SetDBType(Connection* cnt = nullptr, const QString& key = {});

// The database server's current date and time (a QDateTime), the local time for an ODBC
// connection, Null (a null QVariant) for a provider without a clock query. Failures:
// ShowRunError "GetDBServerDate", Null.
QVariant GetDBServerDate();

// Shows the connection's error list in a critical box; nothing when it is empty. Never
// fails.
void ShowADOErrors(const Connection& cnt);

// cnt when given, else gvCnt. Throws RunError errObjectClosed when there is neither.
Connection& mainConnection(Connection* cnt = nullptr);

// The dialect key of a connection: "POSTGRE" when its string names PostgreSQL (at the
// second character or later), else the first 7 characters of the provider upper-cased;
// for "MSDASQL" the key of the product the ODBC driver reports (dbmsName: PostgreSQL ->
// "POSTGRE", SQL Server -> "SQLOLED", Oracle -> "MSDAORA", SQLite or ACCESS -> "MICROSO"),
// "MSDASQL" when it reports no product, kPlainDialectKey for any other product.
QString dialectKey(const QString& provider, const QString& cntStr, const QString& dbmsName = {});
// The key of a product without a dialect of its own: plain SQL ("SQL_DB" with
// CURRENT_TIMESTAMP), no product's own forms.
inline constexpr const char* kPlainDialectKey = "ANSISQL";

// Sets the five dialect variables for a key: "SQLOLED", "MSDAORA", "MSDASQL", "MICROSO",
// "POSTGRE"; any other key gives the generic server dialect "SQL_DB".
void applyDialect(const QString& key);

}  // namespace mat
