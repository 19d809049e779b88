#include "demo_db.h"

#include <QStringList>

#include "db/client.h"
#include "text/sql_text.h"

namespace mat::demo {
namespace {

constexpr int kBatch = 500;

// Runs INSERT head + rows in batches of kBatch rows, all in one transaction.
template <class T, class Row>
void insertRows(Connection& cnn, const QString& head, const QList<T>& list, Row&& row) {
  cnn.Execute(QStringLiteral("BEGIN"));
  try {
    for (qsizetype i = 0; i < list.size(); i += kBatch) {
      QStringList values;
      for (qsizetype j = i; j < qMin(list.size(), i + kBatch); ++j) values << row(list[j]);
      cnn.Execute(head + values.join(QStringLiteral(",\n")));
    }
    cnn.Execute(QStringLiteral("COMMIT"));
  } catch (...) {
    try {
      cnn.Execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

void insertSuppliers(Connection& cnn, const QList<Supplier>& list) {
  insertRows(cnn, QStringLiteral("INSERT INTO Supp (SuppNo, SuppName) VALUES "), list,
             [](const Supplier& s) {
               return u'(' + QuoteStr(s.no) + u',' + QuoteStr(s.name) + u')';
             });
}

void insertMaterials(Connection& cnn, const QList<Material>& list) {
  insertRows(cnn,
             QStringLiteral("INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, "
                            "BuySuppNo, ReMark) VALUES "),
             list, [](const Material& m) {
               // Dates as the suite stores them: "YYYY/MM/DD hh:mm:ss" text, read by both backends.
               const QString date = m.buyDate.isValid()
                                        ? QuoteStr(m.buyDate.toString(QStringLiteral("yyyy/MM/dd 00:00:00")))
                                        : QStringLiteral("NULL");
               return u'(' + QuoteStr(m.no) + u',' + QuoteStr(m.name) + u',' + QuoteStr(m.dscp) + u',' +
                      QuoteStr(m.unit) + u',' + QuoteStr(m.lType) + u',' + m.price + u',' + date + u',' +
                      (m.suppNo.isEmpty() ? QStringLiteral("NULL") : QuoteStr(m.suppNo)) + u',' +
                      QuoteStr(m.remark) + u')';
             });
}

}  // namespace mat::demo
