#pragma once
// The business library's start routine, the second business database (ZMT) and the
// master-data name lookups of the suite's data-entry windows.
//
// Every lookup runs one SELECT on gvCnt through gvSQL, the key entering through QuoteStr
// (trimmed, apostrophes doubled), and looks at the first row only. Found: the outputs
// take the row's values (NULL as empty text; a number output is the leading number of
// the value's text). Not found: GetSTKDscp, GetSTKInfo and GetWageName fill their empty
// defaults and still answer true (callers tell a missing code by the empty name); the
// others answer false, some emptying their output, some leaving it as it was (see each).
// An optional output passed as nullptr is neither read nor written. A failing lookup is
// reported with ShowRunError under its label and answers false; an output written
// before the failure keeps its new value.
#include <QString>

#include "business/currency.h"
#include "platform/program_state.h"

namespace mat {

// Loaded by InitLUMO; empty until it runs.
inline QString gvZMTCntStr;       // parameter "ZMTCntStr": the ZMT database's connection string
inline QString gvAvgPriceMethod;  // parameter "AvgPriceMethod", upper-cased
inline QString gvUserDeptNo;      // per-user setting STK/A1/DEFDEPTNO; empty for OXFEN
inline QString gvDefDeptNo;       // its first three characters
inline QString gvCustAppID;       // parameter "CUSTAPP", upper-cased
// gvZMTCnt, the ZMT connection itself, lives with the other handles in suite/db_globals.h.

// Defined here so that every file that can touch them registers their reset.
inline const StateReset resetBusinessGlobals([] {
  for (QString* g : {&gvZMTCntStr, &gvAvgPriceMethod, &gvUserDeptNo, &gvDefDeptNo, &gvCustAppID})
    g->clear();
});

// Loads the variables above from the system parameters and the per-user settings store.
// Failures: ShowRunError "bmLUMO_InitLUMO"; variables of the remaining steps keep their
// values.
void InitLUMO();

// Opens a new gvZMTCnt on gvZMTCntStr (ConnectADO); false without trying when the
// string is empty. The connection it replaces is not closed. Failures: ShowRunError
// "bmLUMO_ConnectZMT", false.
bool ConnectZMT();

// Supp.SuppName. Missing: false, name unchanged. Label "fmMAT427_GetSuppName".
bool GetSuppName(const QString& suppNo, QString& name);

// STK.STKName, Unit, UQty (a unit quantity below 1, empty or NULL gives 1). Missing:
// true, name and unit empty, unit quantity 1. Label "fmMAT427_GetSTKDscp".
bool GetSTKDscp(const QString& stkNo, QString& name, QString* unit = nullptr,
                double* unitQty = nullptr);

// STK.STKName, STKDscp, STKNo_S, Unit, buyprice (as text), MinBuy (a number), InTax,
// DUnit. Missing: true, the texts empty, price "0", minimum purchase 0, tax flag "0",
// second unit "0". Label "fmMAT427_GetSTKDscp".
bool GetSTKInfo(const QString& stkNo, QString& name, QString& description, QString& shortNo,
                QString* unit = nullptr, QString* price = nullptr, double* minBuy = nullptr,
                QString* taxFlag = nullptr, QString* secondUnit = nullptr);

// Corp.CompSName immediately followed by DeptNo ("台北" + "A01" = "台北A01"). On
// PostgreSQL the company number is compared upper-cased. Missing: false, name empty.
// Label "fmMAT427_GetDeptName".
bool GetDeptName(const QString& compNo, QString& name);

// PSTAFF.Title. Missing: false, title empty. Label "fmWAG286_GetTITLE".
bool GetTITLE(const QString& perNo, QString& title);

// Acct.AcctName. Missing: false, name empty. Label "fmMAT427_GetAcctName".
bool GetAcctName(const QString& acctNo, QString& name);

// CUST.CUSTNAME and CSales. Missing: false, outputs unchanged. Label
// "fmMAT427_GetCUSTName".
bool GetCUSTName(const QString& custNo, QString& name, QString* cSales = nullptr);

// CUST.CUSTSNAME and CSales. Missing: false, outputs unchanged. Label
// "fmMAT427_GetCUSTSName".
bool GetCUSTSName(const QString& custNo, QString& shortName, QString* cSales = nullptr);

// Bank.BankSName. Missing: false, name empty. Label "bmLUMO_GetBankName".
bool GetBankName(const QString& bankNo, QString& name);

// PSTAFF.PName. Missing: false, name unchanged. Label "bmLUMO_GetPerName".
bool GetPerName(const QString& perNo, QString& name);

// PItem.WageName, PUnit, PPrice (an amount), Remark. Missing: true, name, unit and
// remark empty, price 0. Label "bmLUMO_GetWageName".
bool GetWageName(const QString& wageNo, QString& name, QString* unit = nullptr,
                 Currency* price = nullptr, QString* remark = nullptr);

}  // namespace mat
