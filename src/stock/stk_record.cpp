#include "stock/stk_record.h"

#include <cmath>
#include <optional>
#include <vector>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "db/transaction.h"
#include "text/dates.h"
#include "text/sql_text.h"

namespace mat {

namespace {

enum class Kind { Text, Number, Date };

struct Column {
  QVariant STKRec::*member;
  Kind kind;
  const char* name;  // as the statement writes it
};

// ADD_STK: the 46 columns from STKNo to UpdUserID, in the order of the INSERT.
const Column kInsertColumns[] = {
    {&STKRec::STKNo, Kind::Text, "STKNo"},
    {&STKRec::STKNo_S, Kind::Text, "STKNo_S"},
    {&STKRec::LTYPE, Kind::Text, "LTYPE"},
    {&STKRec::STKName, Kind::Text, "STKName"},
    {&STKRec::STKDscp, Kind::Text, "STKDscp"},
    {&STKRec::LastQty, Kind::Number, "LastQty"},
    {&STKRec::LastAmt, Kind::Number, "LastAmt"},
    {&STKRec::InQty, Kind::Number, "InQty"},
    {&STKRec::InAmt, Kind::Number, "InAmt"},
    {&STKRec::OUTQty, Kind::Number, "OUTQty"},
    {&STKRec::OutAmt, Kind::Number, "OutAmt"},
    {&STKRec::STKQty, Kind::Number, "STKQty"},
    {&STKRec::Qty1, Kind::Number, "Qty1"},
    {&STKRec::Qty2, Kind::Number, "Qty2"},
    {&STKRec::Qty3, Kind::Number, "Qty3"},
    {&STKRec::Qty4, Kind::Number, "Qty4"},
    {&STKRec::Qty5, Kind::Number, "Qty5"},
    {&STKRec::Qty6, Kind::Number, "Qty6"},
    {&STKRec::Qty7, Kind::Number, "Qty7"},
    {&STKRec::Qty8, Kind::Number, "Qty8"},
    {&STKRec::Qty9, Kind::Number, "Qty9"},
    {&STKRec::Qty10, Kind::Number, "Qty10"},
    {&STKRec::SafeQty, Kind::Number, "SafeQty"},
    {&STKRec::AvgPrice, Kind::Number, "AvgPrice"},
    {&STKRec::SalePrice, Kind::Number, "SalePrice"},
    {&STKRec::PriceRate, Kind::Number, "PriceRate"},
    {&STKRec::BuyPrice, Kind::Number, "BuyPrice"},
    {&STKRec::BuyDate, Kind::Date, "BuyDate"},
    {&STKRec::BuySuppNo, Kind::Text, "BuySuppNo"},
    {&STKRec::STKFlag, Kind::Text, "STKFlag"},
    {&STKRec::Unit, Kind::Text, "Unit"},
    {&STKRec::UUnit, Kind::Text, "UUnit"},
    {&STKRec::SUnit, Kind::Text, "SUnit"},
    {&STKRec::DUnit, Kind::Text, "DUnit"},
    {&STKRec::DSpec, Kind::Text, "DSpec"},
    {&STKRec::UQty, Kind::Number, "UQty"},
    {&STKRec::PurPriceB, Kind::Number, "PurPriceB"},
    {&STKRec::PurPriceE, Kind::Number, "PurPriceE"},
    {&STKRec::PurQtyB, Kind::Number, "PurQtyB"},
    {&STKRec::PurQtyE, Kind::Number, "PurQtyE"},
    {&STKRec::MinBuy, Kind::Number, "MinBuy"},
    {&STKRec::InTax, Kind::Text, "InTax"},
    {&STKRec::ImageFile, Kind::Text, "ImageFile"},
    {&STKRec::Remark, Kind::Text, "Remark"},
    {&STKRec::UserID, Kind::Text, "UserID"},
    {&STKRec::UpdUserID, Kind::Text, "UpdUserID"},
};
static_assert(std::size(kInsertColumns) == 46);

// UPD_STK: the same columns in the same order, with StoreID after DSpec and InTax spelt
// as the UPDATE spells it.
std::vector<Column> updateColumns() {
  std::vector<Column> columns;
  for (const Column& c : kInsertColumns) {
    columns.push_back(c);
    if (c.member == &STKRec::InTax) columns.back().name = "Intax";
    if (c.member == &STKRec::DSpec) columns.push_back({&STKRec::StoreID, Kind::Text, "STOREID "});
  }
  return columns;
}
const std::vector<Column> kUpdateColumns = updateColumns();

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A text that is nothing but a plain decimal number ("-12.50", "007", "3") written as the
// general rule below writes it, without the round trip through a double: leading zeros
// of the whole part and trailing zeros of the fraction dropped. nullopt for anything the
// general rule must decide: blanks, signs other than a leading "-", exponents, more than
// 15 significant digits, fractions that would be written with an exponent (below 0.0001).
std::optional<QString> plainDecimalText(const QString& s) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  const bool negative = n > 0 && s[0] == u'-';
  if (negative) ++i;
  const qsizetype intStart = i;
  while (i < n && isDigit(s[i])) ++i;
  const qsizetype intEnd = i;
  qsizetype fracStart = i, fracEnd = i;
  if (i < n && s[i] == u'.') {
    fracStart = ++i;
    while (i < n && isDigit(s[i])) ++i;
    fracEnd = i;
  }
  if (i != n || (intEnd == intStart && fracEnd == fracStart)) return std::nullopt;
  qsizetype a = intStart;
  while (a < intEnd && s[a] == u'0') ++a;
  qsizetype b = fracEnd;
  while (b > fracStart && s[b - 1] == u'0') --b;
  const qsizetype intDigits = intEnd - a;
  const qsizetype fracDigits = b - fracStart;
  // Already written that way (most members): the text itself, not a copy.
  const bool hasPoint = fracStart != intEnd;
  if (intDigits > 0 && a == intStart && intDigits + fracDigits <= 15 &&
      (hasPoint ? fracDigits > 0 && b == fracEnd : true))
    return s;
  if (intDigits == 0) {
    if (fracDigits == 0) return QStringLiteral("0");
    qsizetype z = fracStart;
    while (z < b && s[z] == u'0') ++z;
    if (z - fracStart > 3 || b - z > 15) return std::nullopt;
  } else if (intDigits + fracDigits > 15) {
    return std::nullopt;
  }
  QString out;
  out.reserve(intDigits + fracDigits + 3);
  if (negative) out += u'-';
  if (intDigits)
    out += QStringView(s).mid(a, intDigits);
  else
    out += u'0';
  if (fracDigits) {
    out += u'.';
    out += QStringView(s).mid(fracStart, fracDigits);
  }
  return out;
}

// The number of a member (read from its text from the left, blanks inside skipped),
// written as its shortest decimal text (at most 15 significant digits, "." as decimal
// point, an exponent as "E+20"/"E-05").
QString numberText(const QVariant& member) {
  switch (member.typeId()) {
    case QMetaType::QString:
      if (auto plain = plainDecimalText(*static_cast<const QString*>(member.constData())))
        return *plain;
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
      return QString::number(member.toLongLong());  // whole and under 15 digits: as written
    default:
      break;
  }
  return valueText(QVariant(leadingNumber(valueText(member))));
}

QString valueOf(const STKRec& rec, const Column& c) {
  const QVariant& v = rec.*(c.member);
  switch (c.kind) {
    case Kind::Text:
      return CsvText(v);
    case Kind::Number:
      return numberText(v);
    case Kind::Date:
      return QuotDate(v);
  }
  return {};
}

// The record number read back: a positive whole number, or a failure.
qint64 recordNumber(Connection& cnn) {
  auto rs = cnn.Execute(gvNewRNoSQL);
  if (rs->Eof())
    throw RunError(errNoCurrentRecord, QStringLiteral("No record number came back for the new row"),
                   gvNewRNoSQL);
  const ValueView number = rs->view(0);
  if (number.kind == ValueView::Integer && number.integer >= 1) return number.integer;
  const QString text = number.text();
  rs->Close();
  const double n = leadingNumber(text);
  if (!(n >= 1 && n == std::floor(n) && n < 9.2e18))
    throw RunError(errTypeMismatch,
                   QStringLiteral("The record number of the new row is no number: ") + text,
                   gvNewRNoSQL);
  return static_cast<qint64>(n);
}

const QString kSavepoint = QStringLiteral("ADD_STK_ROW");

// The INSERT up to its first value: the same for every record.
const QString& addStkHead() {
  static const QString head = [] {
    QString sql = QStringLiteral("INSERT INTO STK ( ");
    for (const Column& c : kInsertColumns) {
      sql += u' ';
      sql += QLatin1String(c.name);
      sql += QStringLiteral(", ");
    }
    sql += QStringLiteral(" FileDate ,");
    sql += QStringLiteral(" StoreID ");
    sql += QStringLiteral(" ) VALUES ( ");
    return sql;
  }();
  return head;
}

}  // namespace

QString addStkSql(const STKRec& rec) {
  QString sql;
  sql.reserve(1400);
  sql += addStkHead();
  for (const Column& c : kInsertColumns) {
    sql += valueOf(rec, c);
    sql += QStringLiteral(", ");
  }
  sql += gvNowFunc;
  sql += u',';
  sql += CsvText(rec.StoreID);
  sql += QStringLiteral(") ");
  return sql;
}

QString updStkSql(const STKRec& rec) {
  QString sql;
  sql.reserve(1600);
  sql += QStringLiteral("UPDATE STK SET ");
  for (const Column& c : kUpdateColumns) {
    sql += u' ';
    sql += QLatin1String(c.name);
    sql += QStringLiteral(" = ");
    sql += valueOf(rec, c);
    sql += QStringLiteral(", ");
  }
  sql += QStringLiteral(" FileDate =  FileDate ");
  sql += QStringLiteral(", ");
  sql += QStringLiteral(" UpdDate =  ");
  sql += gvNowFunc;
  sql += QStringLiteral(" WHERE RNo = ");
  sql += numberText(rec.RNo);
  return sql;
}

bool ADD_STK(STKRec& rec, Connection& cnn) {
  return guarded(QStringLiteral("ADD_STK"), ShowRunError, false, [&](bool& ok) {
    const QString sql = addStkSql(rec);
    // A failure undoes this call's insert only (the caller's transaction goes on); the
    // error is reported by the handler.
    Transaction tx(cnn, kSavepoint);
    cnn.Execute(sql);
    const qint64 number = recordNumber(cnn);
    tx.commit();
    rec.RNo = number;
    ok = true;
  });
}

bool UPD_STK(const STKRec& rec, Connection& cnn) {
  return guarded(QStringLiteral("UPD_STK"), ShowRunError, false, [&](bool& ok) {
    cnn.Execute(updStkSql(rec));
    ok = true;
  });
}

}  // namespace mat
