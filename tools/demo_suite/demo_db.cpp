/*
 * Writes the demo rows into the suite's tables as multi-row INSERT statements built as text.
 * insertRows holds the shared loop: it opens a transaction, sends the rows in slices of kBatch,
 * and commits or rolls back. Each public function builds one row's value tuple. Text fields go
 * through QuoteStr, while fields that are already SQL number text or NULL are spliced in as they
 * are. Each table is inserted in its own transaction.
 */
#include "demo_db.h"

#include <QStringList>

#include "db/client.h"
#include "text/sql_text.h"

namespace mat::demo {
namespace {

// This caps how many value tuples one statement carries. For example, 1200 rows go out as three
// INSERTs of 500, 500 and 200.
constexpr int kBatch = 500;

// Runs INSERT head + rows in batches of kBatch rows, all in one transaction.
template <class T, class Row>
void insertRows(Connection& cnn, const QString& head, const QList<T>& list, Row&& row) {
  // With an empty list the loop never runs, so only BEGIN and COMMIT are sent, and no INSERT is
  // left without a VALUES list.
  cnn.Execute(QStringLiteral("BEGIN"));
  try {
    for (qsizetype i = 0; i < list.size(); i += kBatch) {
      QStringList values;
      for (qsizetype j = i; j < qMin(list.size(), i + kBatch); ++j) values << row(list[j]);
      cnn.Execute(head + values.join(QStringLiteral(",\n")));
    }
    cnn.Execute(QStringLiteral("COMMIT"));
  } catch (...) {
    // Errors from ROLLBACK are swallowed, so the rethrow below passes on the error that broke the
    // copy, not the rollback's error.
    try {
      cnn.Execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

void insertSuppliers(Connection& cnn, const QList<Supplier>& list) {
  insertRows(
      cnn, QStringLiteral("INSERT INTO Supp (SuppNo, SuppName) VALUES "), list,
      [](const Supplier& s) { return u'(' + QuoteStr(s.no) + u',' + QuoteStr(s.name) + u')'; });
}

// The price is inserted unquoted as number text. An invalid date and an empty supplier number
// become NULL, so the list shows empty cells for them.
void insertMaterials(Connection& cnn, const QList<Material>& list) {
  insertRows(
      cnn,
      QStringLiteral("INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, "
                     "BuySuppNo, ReMark) VALUES "),
      list, [](const Material& m) {
        // Dates as the suite stores them: "YYYY/MM/DD hh:mm:ss" text, read by both backends.
        const QString date =
            m.buyDate.isValid()
                ? QuoteStr(m.buyDate.toString(QStringLiteral("yyyy/MM/dd 00:00:00")))
                : QStringLiteral("NULL");
        // The field order must match the column list in the head above. A shift here would put
        // values into the wrong columns without any error.
        return u'(' + QuoteStr(m.no) + u',' + QuoteStr(m.name) + u',' + QuoteStr(m.dscp) + u',' +
               QuoteStr(m.unit) + u',' + QuoteStr(m.lType) + u',' + m.price + u',' + date + u',' +
               (m.suppNo.isEmpty() ? QStringLiteral("NULL") : QuoteStr(m.suppNo)) + u',' +
               QuoteStr(m.remark) + u')';
      });
}

// Six separate transactions are used, one per table. If a later table fails, the tables already
// committed keep their rows.
void insertBusinessMasters(Connection& cnn, const BusinessMasters& m) {
  const auto q = [](const QString& text) { return QuoteStr(text); };
  // This joins already-formatted SQL fragments, so each caller chooses per field whether to quote
  // through q or pass the number text through raw.
  const auto row = [](std::initializer_list<QString> values) {
    return u'(' + QStringList(values).join(u',') + u')';
  };
  insertRows(cnn, QStringLiteral("INSERT INTO Corp (CompNo, CompSName, CompName, DeptNo) VALUES "),
             m.companies, [&](const Company& c) {
               return row({q(c.no), q(c.sName), q(c.name), q(c.deptNo)});
             });
  insertRows(
      cnn,
      QStringLiteral(
          "INSERT INTO PSTAFF (PerNo, PName, Title, DeptNo, WageType, BasWage, AccPay, AddPay, "
          "WorkHour, HourPay) VALUES "),
      m.staff, [&](const Staff& s) {
        // Wage, pay and hour fields go in raw, so "NULL" becomes an SQL NULL and "7.5" becomes a
        // number.
        return row({q(s.perNo), q(s.name), q(s.title), q(s.deptNo), q(s.wageType), s.basWage,
                    s.accPay, s.addPay, s.workHour, s.hourPay});
      });
  insertRows(cnn, QStringLiteral("INSERT INTO Acct (AcctNo, AcctName) VALUES "), m.accounts,
             [&](const Account& a) {
               return row({q(a.no), q(a.name)});
             });
  insertRows(cnn, QStringLiteral("INSERT INTO CUST (CUSTNO, CUSTNAME, CUSTSNAME, CSales) VALUES "),
             m.customers, [&](const Customer& c) {
               return row({q(c.no), q(c.name), q(c.sName), q(c.sales)});
             });
  insertRows(cnn, QStringLiteral("INSERT INTO Bank (BankNo, BankSName, BankName) VALUES "), m.banks,
             [&](const Bank& b) {
               return row({q(b.no), q(b.sName), q(b.name)});
             });
  insertRows(
      cnn,
      QStringLiteral(
          "INSERT INTO PItem (WageNo, WageName, PUnit, PPrice, RefPrice, PYes, PChgM1, PChgD1, "
          "PChgM2, PChgD2, PChgM3, PChgD3, PChgM4, PChgD4, Remark) VALUES "),
      m.payItems, [&](const PayItem& p) {
        // Price and the rate pairs go in raw, interleaved as M1, D1 … M4, D4 to match the column
        // list.
        return row({q(p.wageNo), q(p.name), q(p.unit), p.price, q(p.refPrice), q(p.pYes), p.chgM[0],
                    p.chgD[0], p.chgM[1], p.chgD[1], p.chgM[2], p.chgD[2], p.chgM[3], p.chgD[3],
                    q(p.remark)});
      });
}

}  // namespace mat::demo
