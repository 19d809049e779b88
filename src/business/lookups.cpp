/*
 * Loads the business library's start-up variables and answers the master-data name lookups. Each
 * public lookup gives the anonymous lookup template a report label, a SELECT head, a WHERE head,
 * the key and two callbacks. The template builds gvSQL, runs it on mainConnection, and calls found
 * on the first row or missing when there is none. The text and number helpers read a column of
 * that row, and put writes an optional output only when its pointer is set. ConnectZMT reads
 * gvZMTCntStr, so it finds nothing to connect to until InitLUMO has loaded it.
 */
#include "business/lookups.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "platform/settings_store.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/system_tables.h"
#include "text/sql_text.h"

namespace mat {

namespace {

// One lookup: gvSQL = select + where + QuoteStr(key), run on gvCnt. With a first row,
// found(row) writes the outputs and the answer is true; without one, missing() writes
// the not-found outputs and the answer is answerWhenMissing. The row set goes when the
// lookup returns.
template <class Found, class Missing>
bool lookup(const QString& label, const QString& select, const QString& where, const QString& key,
            bool answerWhenMissing, Found&& found, Missing&& missing) {
  // Declared outside the guarded block so the row set can still be closed when the block fails
  // partway.
  std::shared_ptr<Recordset> rs;
  // The false passed here is the answer when the block fails before result is set.
  const bool answer = guarded(label, ShowRunError, false, [&](bool& result) {
    gvSQL = select + where + QuoteStr(key);
    rs = mainConnection().Execute(gvSQL);
    // Only the first row is looked at; a key that matches several rows takes whichever the server
    // returns first.
    if (rs->Eof()) {
      missing();
      result = answerWhenMissing;
      return;
    }
    found(*rs);
    result = true;
  });
  // rs is empty when Execute failed or never ran; an error while closing is ignored so it cannot
  // replace the answer already decided.
  if (rs) ignoreErrors({[&] { rs->Close(); }});
  return answer;
}

// Column names are plain ASCII literals, hence the Latin-1 conversion.
QString text(Recordset& rs, const char* column) {
  return valueText(rs.Fields(QString::fromLatin1(column)).Value());
}

// The column's text cut to its leading number, so a value with trailing non-digits still gives a
// number.
double number(Recordset& rs, const char* column) { return leadingNumber(text(rs, column)); }

// A null pointer means the caller did not ask for this output; it is then neither read nor
// written.
template <class T>
void put(T* out, const T& value) {
  if (out) *out = value;
}

}  // namespace

// value is cleared before each parameter read, so a read that leaves it untouched gives empty text
// instead of the previous parameter's value.
void InitLUMO() {
  guardedSub(QStringLiteral("bmLUMO_InitLUMO"), ShowRunError, [] {
    QString value;
    getParamValue(QStringLiteral("ZMTCntStr"), value);
    gvZMTCntStr = value;

    value.clear();
    getParamValue(QStringLiteral("AvgPriceMethod"), value);
    gvAvgPriceMethod = value.toUpper();

    // The stored department is ignored for the developer id, and both department variables are
    // then cleared.
    const QString dept =
        GetSetting(QStringLiteral("STK"), QStringLiteral("A1"), QStringLiteral("DEFDEPTNO"));
    if (!dept.isEmpty() && gvUserID != QStringView(kDeveloperId)) {
      gvUserDeptNo = dept;
      gvDefDeptNo = dept;
    } else {
      gvUserDeptNo.clear();
      gvDefDeptNo.clear();
    }
    // Only gvDefDeptNo is cut: "A01X" gives "A01" here, while gvUserDeptNo keeps "A01X".
    if (gvDefDeptNo.size() > 3) gvDefDeptNo.truncate(3);

    value.clear();
    getParamValue(QStringLiteral("CUSTAPP"), value);
    gvCustAppID = value.toUpper();
  });
}

// ok keeps its false when the connection string is empty, so no connection is tried.
bool ConnectZMT() {
  return guarded(QStringLiteral("bmLUMO_ConnectZMT"), ShowRunError, false, [](bool& ok) {
    if (gvZMTCntStr.isEmpty()) return;
    ok = ConnectADO(gvZMTCntStr, gvZMTCnt);
  });
}

// The missing callback does nothing, so a supplier not found leaves name as the caller had it.
bool GetSuppName(const QString& suppNo, QString& name) {
  return lookup(
      QStringLiteral("fmMAT427_GetSuppName"),
      QStringLiteral(" Select SuppName ,taxrate From Supp "), QStringLiteral(" Where SuppNo  = "),
      suppNo, false, [&](Recordset& rs) { name = text(rs, "SuppName"); }, [] {});
}

// Missing answers true here, so callers must tell a missing code by the empty name.
bool GetSTKDscp(const QString& stkNo, QString& name, QString* unit, double* unitQty) {
  return lookup(
      QStringLiteral("fmMAT427_GetSTKDscp"), QStringLiteral("Select *  From STK "),
      QStringLiteral(" Where STKNo = "), stkNo, true,
      [&](Recordset& rs) {
        name = text(rs, "STKName");
        put(unit, text(rs, "Unit"));
        if (unitQty) {
          // Clamped to at least 1: "0.5" or an empty value gives 1, "12" gives 12.
          const double q = number(rs, "UQty");
          *unitQty = q < 1 ? 1 : q;
        }
      },
      [&] {
        name.clear();
        put(unit, QString());
        put(unitQty, 1.0);
      });
}

// Shares its report label with GetSTKDscp, so a failure report does not tell the two apart.
bool GetSTKInfo(const QString& stkNo, QString& name, QString& description, QString& shortNo,
                QString* unit, QString* price, double* minBuy, QString* taxFlag,
                QString* secondUnit) {
  return lookup(
      QStringLiteral("fmMAT427_GetSTKDscp"),
      QStringLiteral("Select STKNo_S , STKName , STKDscp , Unit ,buyprice as price, MinBuy , InTax "
                     " , DUnit From STK "),
      QStringLiteral(" Where STKNo = "), stkNo, true,
      [&](Recordset& rs) {
        name = text(rs, "STKName");
        description = text(rs, "STKDscp");
        shortNo = text(rs, "STKNo_S");
        put(secondUnit, text(rs, "DUnit"));
        put(unit, text(rs, "Unit"));
        put(minBuy, number(rs, "MinBuy"));
        put(taxFlag, text(rs, "InTax"));
        // Read under "Price", the alias the SELECT gives buyprice.
        put(price, text(rs, "Price"));
      },
      [&] {
        name.clear();
        description.clear();
        shortNo.clear();
        put(unit, QString());
        put(price, QStringLiteral("0"));
        put(minBuy, 0.0);
        put(taxFlag, QStringLiteral("0"));
        put(secondUnit, QStringLiteral("0"));
      });
}

// On PostgreSQL both sides are upper-cased, so "a01" finds "A01"; other databases compare the key
// as given.
bool GetDeptName(const QString& compNo, QString& name) {
  const bool pg = gvDBType == u"PG_SQL";
  return lookup(
      QStringLiteral("fmMAT427_GetDeptName"), QStringLiteral(" Select * From Corp "),
      pg ? QStringLiteral(" Where upper(CompNO) = ") : QStringLiteral(" Where CompNo  = "),
      pg ? compNo.toUpper() : compNo, false,
      [&](Recordset& rs) { name = text(rs, "CompSName") + text(rs, "DeptNo"); },
      [&] { name.clear(); });
}

bool GetTITLE(const QString& perNo, QString& title) {
  return lookup(
      QStringLiteral("fmWAG286_GetTITLE"), QStringLiteral(" Select  * From PSTAFF "),
      QStringLiteral(" Where PERNO  = "), perNo, false,
      [&](Recordset& rs) { title = text(rs, "Title"); }, [&] { title.clear(); });
}

bool GetAcctName(const QString& acctNo, QString& name) {
  return lookup(
      QStringLiteral("fmMAT427_GetAcctName"), QStringLiteral(" Select * From Acct "),
      QStringLiteral(" Where AcctNo  = "), acctNo, false,
      [&](Recordset& rs) { name = text(rs, "AcctName"); }, [&] { name.clear(); });
}

// A customer not found leaves both name and cSales unchanged.
bool GetCUSTName(const QString& custNo, QString& name, QString* cSales) {
  return lookup(
      QStringLiteral("fmMAT427_GetCUSTName"),
      QStringLiteral(" Select CUSTNAME , CSales From CUST "), QStringLiteral(" Where CUSTNO  = "),
      custNo, false,
      [&](Recordset& rs) {
        name = text(rs, "CUSTNAME");
        put(cSales, text(rs, "CSales"));
      },
      [] {});
}

bool GetCUSTSName(const QString& custNo, QString& shortName, QString* cSales) {
  return lookup(
      QStringLiteral("fmMAT427_GetCUSTSName"),
      QStringLiteral(" Select CUSTSNAME , CSales From CUST "), QStringLiteral(" Where CUSTNO  = "),
      custNo, false,
      [&](Recordset& rs) {
        shortName = text(rs, "CUSTSNAME");
        put(cSales, text(rs, "CSales"));
      },
      [] {});
}

bool GetBankName(const QString& bankNo, QString& name) {
  return lookup(
      QStringLiteral("bmLUMO_GetBankName"), QStringLiteral("Select BankSName From Bank "),
      QStringLiteral(" Where  BankNo = "), bankNo, false,
      [&](Recordset& rs) { name = text(rs, "BankSName"); }, [&] { name.clear(); });
}

// The missing callback is empty, so an unknown staff number leaves name unchanged.
bool GetPerName(const QString& perNo, QString& name) {
  return lookup(
      QStringLiteral("bmLUMO_GetPerName"), QStringLiteral(" Select PName  From PSTAFF "),
      QStringLiteral(" Where PerNo = "), perNo, false,
      [&](Recordset& rs) { name = text(rs, "PName"); }, [] {});
}

bool GetWageName(const QString& wageNo, QString& name, QString* unit, Currency* price,
                 QString* remark) {
  return lookup(
      QStringLiteral("bmLUMO_GetWageName"),
      QStringLiteral(" Select WageName, PUnit , PPrice , Remark From PItem "),
      QStringLiteral(" Where WageNo = "), wageNo, true,
      [&](Recordset& rs) {
        name = text(rs, "WageName");
        put(unit, text(rs, "PUnit"));
        // PPrice goes straight from text to an amount, keeping its four decimals without a
        // floating-point step.
        if (price) *price = Currency::fromText(text(rs, "PPrice"));
        put(remark, text(rs, "Remark"));
      },
      [&] {
        name.clear();
        put(unit, QString());
        put(price, Currency());
        put(remark, QString());
      });
}

}  // namespace mat
