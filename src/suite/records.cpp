/*
 * Builds one SQL statement per record helper and runs it on the main connection through two
 * private wrappers. query fills a row set and reports whether it has a row, and run executes a
 * statement and reports whether it completed. Both do their work inside guarded, so a thrown error
 * is reported with ShowRunError under the routine's label and the default false comes back. Some
 * helpers write their values into the SQL text as given, and others bind them to "?" markers
 * through a parameter list.
 */
#include "suite/records.h"

#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "text/sql_text.h"

namespace mat {

namespace {

// Runs sql (with params bound to its "?" markers) into rs under label; true when it gave
// a row.
bool query(const QString& label, const QString& sql, std::shared_ptr<Recordset>& rs,
           const QVariantList& params = {}) {
  return guarded(label, ShowRunError, false, [&](bool& found) {
    // When Execute throws, rs is never reassigned and keeps the row set it held before the call.
    rs = mainConnection().Execute(sql, params);
    found = !rs->Eof();
  });
}

// Runs a statement under label; true when it ran.
bool run(const QString& label, const QString& sql, Connection* cnt = nullptr,
         const QVariantList& params = {}) {
  return guarded(label, ShowRunError, false, [&](bool& ok) {
    // cnt is handed to mainConnection, so a null cnt (the default) leaves the choice of connection
    // to it.
    mainConnection(cnt).Execute(sql, params);
    ok = true;
  });
}

}  // namespace

bool getRst(const QString& sql, std::shared_ptr<Recordset>& rs) {
  return query(QStringLiteral("getRst"), sql, rs);
}

bool getRec(const QString& table, const QString& where, std::shared_ptr<Recordset>& rs) {
  // Joining the two pieces gives a doubled blank, e.g. table T and where "A=1" give "Select *
  // From T Where A=1"; where is used exactly as written.
  return query(QStringLiteral("getRec"),
               QStringLiteral("Select * ") + QStringLiteral(" From ") + table +
                   QStringLiteral(" Where ") + where,
               rs);
}

bool getRecByRNo(const QString& table, qint64 rno, std::shared_ptr<Recordset>& rs) {
  return query(QStringLiteral("getRecByRNo"),
               QStringLiteral("Select * ") + QStringLiteral(" From ") + table +
                   QStringLiteral(" Where RNo = ") + QString::number(rno),
               rs);
}

bool QryByKey(const QString& table, const QString& field, const QString& value,
              std::shared_ptr<Recordset>& rs) {
  return query(QStringLiteral("QryByKey"),
               QStringLiteral("SELECT * from ") + table + QStringLiteral(" WHERE ") + field +
                   QStringLiteral(" = ") + value,
               rs);
}

bool QryByKeyText(const QString& table, const QString& field, const QString& text,
                  std::shared_ptr<Recordset>* rs) {
  // When the caller passes no rs, the result lands in this local row set, which is dropped on
  // return, so only the found/not-found answer remains.
  std::shared_ptr<Recordset> own;
  // The value is bound, not written into the statement: the text CsvText would enclose.
  return query(QStringLiteral("QryByKeyText"),
               QStringLiteral("SELECT * from ") + table + QStringLiteral(" WHERE ") + field +
                   QStringLiteral(" = ?"),
               rs ? *rs : own, {csvPlainText(text)});
}

bool DelByKey(const QString& table, const QString& field, const QString& value) {
  // The value is trimmed by trimBlanks and then bound as the only parameter, not written into the
  // text.
  return run(QStringLiteral("DelByKey"),
             QStringLiteral("DELETE From ") + table + QStringLiteral(" WHERE ") + field +
                 QStringLiteral(" = ?"),
             nullptr, {trimBlanks(value)});
}

bool DelByPKey(const QString& table, const QString& field, const QString& value, Connection* cnt) {
  return run(QStringLiteral("DelByPKey"),
             QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + field +
                 QStringLiteral(" = ? "),
             cnt, {value});
}

bool DelByRNo(const QString& table, qint64 rno) {
  // A record number below 1 returns false before any statement is sent and without any report.
  if (rno < 1) return false;
  return guarded(QStringLiteral("DelByRNo"), ShowRunError, false, [&](bool& ok) {
    long affected = 0;
    mainConnection().Execute(QStringLiteral("DELETE FROM ") + table +
                                 QStringLiteral(" WHERE RNo = ") + QString::number(rno),
                             &affected);
    // Zero rows, or more than one, give false without a report, even though the statement ran.
    ok = affected == 1;
  });
}

bool DelTable(const QString& table, const QString& where, Connection* cnt) {
  QString sql = QStringLiteral("DELETE From ") + table;
  // An empty where leaves out the WHERE clause, so every row of the table is deleted.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return run(QStringLiteral("DelTable"), sql, cnt);
}

long GetRecCount(const QString& sql) {
  return guarded(QStringLiteral("basADODB_GetRecCount"), ShowRunError, 0L, [&](long& count) {
    auto rs = mainConnection().Execute(sql);
    long n = 0;
    // Counts by stepping through each row in turn, so the time grows with the size of the result;
    // the row set is closed afterwards.
    for (; !rs->Eof(); rs->MoveNext()) ++n;
    rs->Close();
    count = n;
  });
}

qint64 GetNextRNo(const QString& table) {
  // An empty label and no reporter make failures silent, and next stays 0 unless the query
  // returned a row.
  return guarded(QString(), nullptr, qint64(0), [&](qint64& next) {
    auto rs = mainConnection().Execute(QStringLiteral("Select Max(RNo) + 1 NewRNo From ") + table);
    if (!rs->Eof())
      next = static_cast<qint64>(
          leadingNumber(valueText(rs->Fields(QStringLiteral("NewRNo")).Value())));
    rs->Close();
  });
}

// Returns the name unchanged.
QString FieldDscp(const QString& fieldName) { return fieldName; }

}  // namespace mat
