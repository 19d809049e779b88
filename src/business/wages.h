#pragma once
// Unit prices of pay lines: a pay item read from PItem, priced for one staff member and
// pay period from the member's wage data in PSTAFF. Amounts are Currency (four decimals);
// R(x) below is roundCents: two decimals, halves upward.
#include <QString>

#include "business/currency.h"

namespace mat {

// One pay line.
struct PItemRec {
  QString PerNo;      // in: staff number
  QString WageNo;     // in: pay item number; a first letter B or C prices from AccPay
  QString WageName;   // out
  QString PUnit;      // out
  Currency Price;     // in and out: the unit price
  QString PayPeriod;  // in: "YYMM" pay month, then the default rate-pair number
  QString Remark;     // out
};

// A monthly ("M"), daily ("D") or hourly ("H") rate of the staff member into price, from
// the pay type (A01/A02 monthly-paid, A03 daily-paid, A04 hourly-paid, A05 from the
// additional pay), the month's days (GetMonthDay of payPeriod) and the working hours
// (8 for "H" when WorkHour is 0). altBase prices from AccPay with no additional pay.
// A reference or pay type outside these leaves price as it was. False, price untouched,
// when the staff member does not exist. Failures (a month of 0 days divides by zero):
// ShowRunError "bmLUMO_CalWage", false.
bool CalWage(const QString& perNo, const QString& refType, Currency& price,
             const QString& payPeriod = {}, bool altBase = false);
// The same calculation; the entry point GetPItem2 uses.
bool CalWage2(const QString& perNo, const QString& refType, Currency& price,
              const QString& payPeriod = {}, bool altBase = false);

// Reads the pay item and prices the line: an item with reference type M/H/D is priced by
// CalWage (0 when that fails); any other keeps a preset non-zero Price, else takes the
// item's PPrice. PYes "Y..." then applies rate pair n (PYes' second character, else the
// fifth of PayPeriod; 1-4): Price = R(price × PChgMn ÷ PChgDn), 0 when PChgDn is 0.
// False, the record untouched, when the item does not exist. Failures: ShowRunError
// "bmLUMO_GetPItem", false; fields already written keep their new values.
bool GetPItem(PItemRec& rec);
// As GetPItem, but an item without reference type always takes its PPrice.
bool GetPItem2(PItemRec& rec);

}  // namespace mat
