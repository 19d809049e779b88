#include "material/material_query.h"

#include <QStringTokenizer>

#include <array>

#include "app/globals.h"
#include "app/values.h"
#include "db/client.h"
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
  // The suite's databases compare text without regard to case (Access, SQL Server's usual
  // collations, our SQLite files): PostgreSQL is told to, so the same criteria give the
  // same rows everywhere. Every other dialect gets the text as it always was.
  const bool folded = gvDBType == u"PG_SQL";
  auto text = [&](const QString& spaced, const char16_t* column, const QString& value) {
    const QString name = QString::fromUtf16(column);
    if (!folded) return spaced.arg(name) + CsvText(value);
    return spaced.arg(QStringLiteral("lower(") + name + u')') + QStringLiteral("lower(") +
           CsvText(value) + u')';
  };
  if (filled(c.dateB)) where += QStringLiteral("   and BuyDate >= ") + QuotDate(dB);
  if (filled(c.dateE)) where += QStringLiteral("   and BuyDate <= ") + QuotDate(dE);
  if (filled(c.stkNo1)) where += text(QStringLiteral("   and %1  >= "), u"STKNo", c.stkNo1);
  if (filled(c.stkNo2)) where += text(QStringLiteral("   and  %1    <= "), u"STKNo", c.stkNo2);
  if (filled(c.lType)) where += text(QStringLiteral("   and  %1    <= "), u"LType", c.lType);
  if (filled(c.suppNo)) where += text(QStringLiteral("   and  %1    = "), u"BuySuppNo", c.suppNo);
  return where;
}

QString materialSelect(const QString& where) {
  // PostgreSQL sorts Null last and by letter case; the suite's other servers (and SQLite)
  // sort Null first and without regard to case, so the list comes in their order there too.
  // A product of no known dialect (SQL_DB) is told the same in plain SQL.
  const QString order =
      gvDBType == u"PG_SQL"   ? QStringLiteral("lower(buysuppno) NULLS FIRST, lower(STKNo) ")
      : gvDBType == u"SQL_DB" ? QStringLiteral(
                                    "CASE WHEN buysuppno IS NULL THEN 0 ELSE 1 END, "
                                    "buysuppno, STKNo ")
                              : QStringLiteral("buysuppno, STKNo ");
  return QStringLiteral(" select ") +
         QStringLiteral(
             " BuySuppno, STKNo,StkName,STKDscp,Unit,BuyPrice,BuyDate,BuySuppNo,ReMark  from STK "
             " ") +
         where + QStringLiteral(" order by ") + order;
}

bool checkedDateText(const QString& typed, QString& shown) {
  shown = typed;
  if (typed.trimmed().isEmpty()) return true;
  shown = dateAddSep(typed);
  return !DBDateSave(shown).isEmpty();
}

bool suppNameOn(Connection& cnn, const QString& suppNo, QString& name) {
  const auto rs = cnn.Execute(QStringLiteral(" Select SuppName ,taxrate From Supp ") +
                              QStringLiteral(" Where SuppNo  = ") + QuoteStr(suppNo));
  if (rs->Eof()) return false;
  name = valueText(rs->Fields(QStringLiteral("SuppName")).Value());
  return true;
}

void prefetchSupplierNames(Connection& cnn, const QString& where, SuppNameCache& cache,
                           const std::function<void()>& stop) {
  // The lookup asks for the number without its outer blanks (QuoteStr): a number with
  // blanks, or empty (Null too), is looked up on its own, here rather than in the middle
  // of the rows, where a server's streamed rows would first be read whole to run it.
  auto plain = [](const QString& no) { return !no.isEmpty() && trimBlanks(no) == no; };
  // One statement, one pass over STK: each supplier number the rows use, with the Supp
  // row the database takes as equal to it, or none. A name is kept under Supp's own
  // text of the number and a miss under STK's, each only by its exact text.
  QList<QString> misses;
  QList<std::pair<QString, QString>> names;
  QStringList ownLookups;
  try {
    const auto rs = cnn.Execute(
        QStringLiteral(" Select t.BuySuppNo, Supp.SuppNo, Supp.SuppName From (Select Distinct "
                       "BuySuppNo From STK ") +
        where + QStringLiteral(") t Left Join Supp On Supp.SuppNo = t.BuySuppNo"));
    for (; !rs->Eof(); rs->MoveNext()) {
      if (rs->view(1).isNull()) {
        QString no = rs->view(0).text();
        if (plain(no))
          misses.append(std::move(no));
        else if (!ownLookups.contains(no))
          ownLookups.append(std::move(no));
      } else if (QString no = rs->view(1).text(); plain(no)) {
        names.append({std::move(no), rs->view(2).text()});
      }
    }
  } catch (const RunError& e) {
    // The rows' lookups then report what is wrong, or find the names one by one.
    if (e.number() == errConnectionLost) throw;
    return;
  }
  // A name found for the same text wins over a miss.
  for (const QString& no : misses) cache.know(no, QString());
  for (const auto& [no, name] : names) cache.know(no, name);
  for (const QString& no : ownLookups) {
    if (stop) stop();
    try {
      QString name;
      cache.know(no, suppNameOn(cnn, no, name) ? name : QString());
    } catch (const RunError& e) {
      if (e.number() == errConnectionLost) throw;
      // Left unknown: the row's own lookup reports the failure.
    }
  }
}

int readMaterialRows(const QString& select, const QString& where, Connection& cnn,
                     const SuppLookup& lookup,
                     const std::function<void(std::span<const QStringView> cells)>& row,
                     const std::function<void()>& stop) {
  SuppNameCache supp;
  prefetchSupplierNames(cnn, where, supp, stop);
  if (stop) stop();
  const auto rs = cnn.Execute(select);
  if (rs->Eof()) return 0;
  // Field positions once per run; the row loop then reads by position.
  const char* names[] = {"STKNo",    "STKName", "STKDscp",   "Unit",
                         "BuyPrice", "BuyDate", "BuySuppNo", "ReMark"};
  constexpr int kSupplier = 6;
  int at[kMaterialGridCols];
  for (int i = 0; i < kMaterialGridCols; ++i) {
    at[i] = rs->columnIndex(QString::fromLatin1(names[i]));
    if (at[i] < 0) rs->Fields(QString::fromLatin1(names[i]));  // throws "item not found"
  }
  // Each row's texts are written one after another into one buffer, straight from the
  // driver's, and handed on as views: no text is made per cell.
  QString line;
  std::array<qsizetype, kMaterialGridCols + 1> starts{};
  std::array<QStringView, kMaterialGridCols> cells;
  // The rows come in supplier order: the name of the row before serves while the number
  // stays the same.
  QString suppNo, lastSuppNo, lastName;
  bool haveLast = false;
  int count = 0;
  while (!rs->Eof()) {
    line.resize(0);
    for (int i = 0; i < kMaterialGridCols; ++i) {
      if (i == kSupplier) {
        suppNo.resize(0);
        rs->view(at[kSupplier]).appendText(suppNo);
        if (!haveLast || suppNo != lastSuppNo) {
          lastName = supp.name(suppNo, lookup);
          lastSuppNo.swap(suppNo);  // neither shares its text: both are reused as they are
          haveLast = true;
        }
        line += lastName;
      } else {
        rs->view(at[i]).appendText(line);
      }
      line += u'\t';
      starts[size_t(i) + 1] = line.size();
    }
    // Each value is its own cell, whatever it holds: a tab or a line break inside a
    // value stays in it (cut at the tabs, a name "\tTAB" would move every later value
    // one column right and lose the last).
    for (size_t i = 0; i < cells.size(); ++i)
      cells[i] = QStringView(line).sliced(starts[i], starts[i + 1] - starts[i] - 1);
    row(cells);
    ++count;
    rs->MoveNext();
  }
  return count;
}

}  // namespace mat
