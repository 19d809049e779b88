#include "material/material_query.h"

#include "app/globals.h"
#include "text/dates.h"
#include "text/sql_text.h"

namespace mat {

QString materialWhere(const MaterialCriteria& c) {
  // The storage forms are taken before any clause, as the query form reads both boxes
  // once per run.
  const QString dB = DBDateSave(c.dateB);
  const QString dE = DBDateSave(c.dateE);
  QString where = QStringLiteral(" Where 1 = 1");
  auto filled = [](const QString& text) { return !text.trimmed().isEmpty(); };
  if (filled(c.dateB)) where += QStringLiteral("   and BuyDate >= ") + QuotDate(dB);
  if (filled(c.dateE)) where += QStringLiteral("   and BuyDate <= ") + QuotDate(dE);
  if (filled(c.stkNo1)) where += QStringLiteral("   and STKNo  >= ") + CsvText(c.stkNo1);
  if (filled(c.stkNo2)) where += QStringLiteral("   and  STKNo    <= ") + CsvText(c.stkNo2);
  if (filled(c.lType)) where += QStringLiteral("   and  LType    <= ") + CsvText(c.lType);
  if (filled(c.suppNo)) where += QStringLiteral("   and  BuySuppNo    = ") + CsvText(c.suppNo);
  return where;
}

QString materialSelect(const QString& where) {
  // PostgreSQL sorts Null last; the suite's other servers (and SQLite) sort it first, so
  // materials without a supplier lead the list there too.
  const QString suppOrder =
      gvDBType == u"PG_SQL" ? QStringLiteral("buysuppno NULLS FIRST") : QStringLiteral("buysuppno");
  return QStringLiteral(" select ") +
         QStringLiteral(" BuySuppno, STKNo,StkName,STKDscp,Unit,BuyPrice,BuyDate,BuySuppNo,ReMark  from STK  ") +
         where + QStringLiteral(" order by ") + suppOrder + QStringLiteral(", STKNo ");
}

bool checkedDateText(const QString& typed, QString& shown) {
  shown = typed;
  if (typed.trimmed().isEmpty()) return true;
  shown = dateAddSep(typed);
  return !DBDateSave(shown).isEmpty();
}

}  // namespace mat
