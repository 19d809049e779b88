#pragma once
// Realistic demo master data for the material list: suppliers and materials with
// Traditional-Chinese names, specifications, units, prices and last-purchase dates.
// Deterministic for a given count and day, so the demo and the benchmarks always see
// the same rows.
#include <QDate>
#include <QList>
#include <QString>

namespace mat::demo {

struct Supplier {
  QString no;  // S0001 ...
  QString name;
};

struct Material {
  QString no;  // A category letter and a running number: A00001 ...
  QString name;
  QString dscp;  // 規格: size and grade text
  QString unit;
  QString lType;   // major category, one letter
  QString price;   // last purchase price as SQL number text, two decimals at most
  QDate buyDate;   // within the two years before the day given
  QString suppNo;  // empty for a few materials never bought
  QString remark;
};

// The business database's other master tables, so that every lookup and every wage rule
// of the business library has rows to work on. Numbers are SQL number text or "NULL".
struct Company {
  QString no, sName, name, deptNo;
};
struct Staff {
  QString perNo, name, title, deptNo, wageType;  // pay types A01 to A05
  QString basWage, accPay, addPay, workHour, hourPay;
};
struct Account {
  QString no, name;
};
struct Customer {
  QString no, name, sName, sales;
};
struct Bank {
  QString no, sName, name;
};
struct PayItem {
  QString wageNo, name, unit, price;
  QString refPrice;  // "M", "D", "H" or empty
  QString pYes;      // "N", "Y", "Y1" .. "Y4"
  QString chgM[4], chgD[4];
  QString remark;
};
struct BusinessMasters {
  QList<Company> companies;
  QList<Staff> staff;
  QList<Account> accounts;
  QList<Customer> customers;
  QList<Bank> banks;
  QList<PayItem> payItems;
};

// The fixed set: three companies, staff of every pay type A01-A05 (one without working
// hours), accounts, customers (one name with an apostrophe), banks, and pay items of
// every reference type M/D/H and none, with and without rate pairs, B and C items that
// price from the alternative base.
BusinessMasters businessMasters();

// count suppliers S0001 ... with distinct names.
QList<Supplier> suppliers(int count);

// count materials bought from suppliers S0001 ... S<supplierCount>, dates within the two
// years before today. Every 97th material has no supplier, every 89th one names a
// supplier number that has no Supp row (S9999), so the list shows empty 最近廠商 cells.
QList<Material> materials(int count, int supplierCount, const QDate& today);

}  // namespace mat::demo
