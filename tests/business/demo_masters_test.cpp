// The demo suite's business masters: every lookup finds its rows and every pay type and
// reference type prices through the wage rules.
#include "business/wages.h"
#include "business_support.h"
#include "demo_suite/demo_data.h"
#include "demo_suite/demo_db.h"

namespace mat::test {
namespace {

class DemoMasters : public BusinessTest {};

TEST_P(DemoMasters, EveryLookupAndWageRuleHasRows) {
  // The masters are built in memory and written through the test connection, so every lookup below
  // reads rows that came from this same value m.
  const demo::BusinessMasters m = demo::businessMasters();
  demo::insertBusinessMasters(*cnn, m);
  QString name, extra;
  for (const auto& c : m.companies) {
    EXPECT_TRUE(GetDeptName(c.no, name));
    // A company's department name is its short name followed by its department number.
    EXPECT_EQ(name, c.sName + c.deptNo);
  }
  QStringList payTypes;
  for (const auto& s : m.staff) {
    EXPECT_TRUE(GetPerName(s.perNo, name));
    EXPECT_EQ(name, s.name);
    // Only that a title is found is checked; the next lookup overwrites name.
    EXPECT_TRUE(GetTITLE(s.perNo, name));
    payTypes << s.wageType;
  }
  // Duplicates go and the list is sorted, so the check holds whatever the staff order and however
  // many staff share a pay type.
  payTypes.removeDuplicates();
  payTypes.sort();
  EXPECT_EQ(payTypes, QStringList({"A01", "A02", "A03", "A04", "A05"}));
  for (const auto& a : m.accounts) EXPECT_TRUE(GetAcctName(a.no, name));
  for (const auto& c : m.customers) {
    EXPECT_TRUE(GetCUSTName(c.no, name, &extra));
    EXPECT_EQ(extra, c.sales);
    EXPECT_TRUE(GetCUSTSName(c.no, name));
    EXPECT_EQ(name, c.sName);
  }
  for (const auto& b : m.banks) EXPECT_TRUE(GetBankName(b.no, name));
  QStringList refTypes;
  for (const auto& p : m.payItems) {
    EXPECT_TRUE(GetWageName(p.wageNo, name));
    EXPECT_EQ(name, p.name);
    refTypes << p.refPrice;
    for (const auto& s : m.staff) {
      // The pay period is 2405 plus a pair digit 1 to 4 taken from the staff number's last digit:
      // a number ending in 7 gives 7 % 4 = 3, so period 24054.
      PItemRec rec{s.perNo, p.wageNo, {},
                   {},      {},       "2405" + QString::number(1 + s.perNo.back().digitValue() % 4),
                   {}};
      // The wage and staff numbers are streamed so a failure names the pair that did not price.
      EXPECT_TRUE(GetPItem(rec)) << p.wageNo.toStdString() << s.perNo.toStdString();
    }
  }
  refTypes.removeDuplicates();
  refTypes.sort();
  EXPECT_EQ(refTypes, QStringList({"", "D", "H", "M"}));
  // No lookup or pricing above put up a message box.
  EXPECT_TRUE(ui.boxes.isEmpty());

  // A monthly-paid overtime hour in May 2024 (31 days, 8 hours): R(52000 / 248) = 209.68,
  // pair 1 (4/3): 279.57.
  gvCalendar = "YYYY/MM/DD";
  PItemRec rec{"E001", "H01", {}, {}, {}, "2405", {}};
  ASSERT_TRUE(GetPItem(rec));
  EXPECT_EQ(rec.Price.toString(), "279.57");
}

INSTANTIATE_TEST_SUITE_P(Db, DemoMasters, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
