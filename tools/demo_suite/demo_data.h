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
  QString no;    // S0001 ...
  QString name;
};

struct Material {
  QString no;      // A category letter and a running number: A00001 ...
  QString name;
  QString dscp;    // 規格: size and grade text
  QString unit;
  QString lType;   // major category, one letter
  QString price;   // last purchase price as SQL number text, two decimals at most
  QDate buyDate;   // within the two years before the day given
  QString suppNo;  // empty for a few materials never bought
  QString remark;
};

// count suppliers S0001 ... with distinct names.
QList<Supplier> suppliers(int count);

// count materials bought from suppliers S0001 ... S<supplierCount>, dates within the two
// years before today. Every 97th material has no supplier, every 89th one names a
// supplier number that has no Supp row (S9999), so the list shows empty 最近廠商 cells.
QList<Material> materials(int count, int supplierCount, const QDate& today);

}  // namespace mat::demo
