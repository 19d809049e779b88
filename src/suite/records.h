#pragma once
// Record helpers: one statement built from a table, a field and a value, run on gvCnt
// (or on a connection the caller passes). Table names, field names and WHERE texts are
// taken as the caller wrote them; values are quoted as each routine says. Every suite
// table has the integer record number RNo. Failures are reported with ShowRunError under
// the routine's name; a row-set argument keeps what the failing statement left in it.
#include <QString>

#include <memory>

namespace mat {

class Connection;
class Recordset;

// The rows of sql in rs; true when there is at least one.
bool getRst(const QString& sql, std::shared_ptr<Recordset>& rs);

// "Select *  From <table> Where <where>"; true when not empty.
bool getRec(const QString& table, const QString& where, std::shared_ptr<Recordset>& rs);

// "Select *  From <table> Where RNo = <rno>"; true when not empty.
bool getRecByRNo(const QString& table, qint64 rno, std::shared_ptr<Recordset>& rs);

// "SELECT * from <table> WHERE <field> = <value>" with value as written (the caller
// quotes text); true when not empty.
bool QryByKey(const QString& table, const QString& field, const QString& value,
              std::shared_ptr<Recordset>& rs);

// As QryByKey with the text made a literal by CsvText. Without rs it only tests that a
// row exists.
bool QryByKeyText(const QString& table, const QString& field, const QString& text,
                  std::shared_ptr<Recordset>* rs = nullptr);

// "DELETE From <table> WHERE <field> = " + QuoteStr(value); true when it ran.
bool DelByKey(const QString& table, const QString& field, const QString& value);

// "DELETE FROM <table> WHERE <field> = '<value>' " with every apostrophe of value
// doubled (the value is not trimmed); on cnt, else gvCnt. True when it ran.
bool DelByPKey(const QString& table, const QString& field, const QString& value,
               Connection* cnt = nullptr);

// "DELETE FROM <table> WHERE RNo = <rno>"; true only when exactly one row went. A record
// number below 1 sends nothing and gives false.
bool DelByRNo(const QString& table, qint64 rno);

// "DELETE From <table>" + " WHERE <where>" when where is not empty (empty where empties
// the table); on cnt, else gvCnt. True when it ran.
bool DelTable(const QString& table, const QString& where = {}, Connection* cnt = nullptr);

// The number of rows sql gives, counted by stepping through them. Failures:
// ShowRunError "basADODB_GetRecCount", 0.
long GetRecCount(const QString& sql);

// Max(RNo) + 1 of the table; 0 when the table is empty or anything fails (never
// reports).
qint64 GetNextRNo(const QString& table);

// The description of a field: its name itself.
QString FieldDscp(const QString& fieldName);

}  // namespace mat
