#pragma once
// The suite's system tables on gvCnt: parameters (xxPARAM), code descriptions (xxCODE),
// document-number counters (xxNO) and the activity log (xxAPLOG). Text values enter the
// SQL through QuoteStr/CsvText, time stamps through gvNowFunc; on PostgreSQL ("PG_SQL")
// key lookups also compare upper-cased keys.
#include <QString>

#include <functional>
#include <optional>

namespace mat {

// The ParamValue of the parameter ("" when there is no such row or its value is NULL).
// No upper-case comparison. Failures: ShowRunError "ParamValue", "".
QString ParamValue(const QString& paramId);

// value = the parameter's ParamValue when the row exists (left unchanged otherwise);
// true when the row exists and the value is not empty. Failures: LogRunError
// "getParamValue", false.
bool getParamValue(const QString& paramId, QString& value);

// Updates the parameter's value and UpdDate, or inserts it (with FileDate) when no row
// changed; true when a row was changed or added. Failures: ShowRunError "SetParamValue".
bool SetParamValue(const QString& paramId, const QString& value);

// description = Dscp of the code (NULL as ""); true when the code exists. Failures:
// ShowRunError "getCodeDscp".
bool getCodeDscp(const QString& codeType, const QString& code, QString& description);

// The numbering entry point: the next number of series within kind, and its number text
// (series + "-001" .. "-999", then series + "1000" ...). Takes it through getNoMDB on the
// Access and PostgreSQL dialects (gvNowFunc "now()"), else through the server procedure
// (getNoNext). A failure of that routine is reported by it, logged in xxAPLOG (ProgID
// "BASADODB", ActionID "編號程序錯誤-NoCode:<kind>/NoBy:<series>") and gives false.
bool getXXNo(const QString& kind, const QString& series, long& next, QString& noText);

// The next number from the counter row, locked against other workstations from reading
// it to writing it back; a new series starts at 1. true on success. Failures:
// ShowRunError "getNoMDB", false, the counter unchanged.
bool getNoMDB(const QString& kind, const QString& series, long& next, QString* noText = nullptr);

// The next number from the database's stored procedure "getNoNext" (outputs "@pNoStr",
// "@pNoNext"). Failures: ShowRunError "getNoNext", false.
bool getNoNext(const QString& kind, const QString& series, QString& noText, long* next = nullptr);

// The number text of a number in a series: "S-001" .. "S-999", "S1000" ...
QString numberText(const QString& series, long next);

// Appends one activity-log row with gvUserID, gvComputerName and the server time; Remark
// only when remark is given. Failures: ShowRunError "WriteAPLog", nothing written.
void WriteAPLog(const QString& progId, const QString& actionId, const QString& message,
                const std::optional<QString>& remark = std::nullopt);

// Tests: runs hook in getNoMDB while the counter row is locked, after its first field
// write and before the row is written back. An empty hook removes it.
void setNumberingLockedHookForTest(std::function<void()> hook);

}  // namespace mat
