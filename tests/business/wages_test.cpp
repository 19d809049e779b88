// Wage calculation: the rate of a staff member by reference type and pay type, pay items
// with rate pairs, and amounts in four-decimal currency.
#include "business/wages.h"
#include "business/calendar.h"
#include "business_support.h"

namespace mat::test {
namespace {

// Parses an amount from text through Currency::fromText; the cases below show what that parse
// makes of odd input.
Currency money(const char* text) { return Currency::fromText(QString::fromLatin1(text)); }

TEST(CurrencyAmounts, TextRoundingAndCents) {
  struct Case {
    const char* text;
    // The stored amount is in ten-thousandths: 161.29 is 1612900 units.
    std::int64_t units;
    const char* shown;
  };
  // Halves of a unit go to the even unit: 0.5 units to 0, 1.5 to 2, 2.5 to 2, while 2.6 goes to 3.
  // Spaces inside the text are dropped, text that is no number reads as 0, and a leading number is
  // kept, so 12abc reads as 12.
  const Case cases[] = {
      {"161.29", 1612900, "161.29"},
      {"30000", 300000000, "30000"},
      {"0.00005", 0, "0"},
      {"0.00015", 2, "0.0002"},
      {"0.00025", 2, "0.0002"},
      {"0.00026", 3, "0.0003"},
      {"1e3", 10000000, "1000"},
      {"12345678901.2345", 123456789012345, "12345678901.2345"},
      {"-12.5", -125000, "-12.5"},
      {"1 234.5", 12345000, "1234.5"},
      {"", 0, "0"},
      {"abc", 0, "0"},
      {"12abc", 120000, "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(money(c.text).units(), c.units) << c.text;
    EXPECT_EQ(money(c.text).toString(), QString::fromLatin1(c.shown)) << c.text;
  }
  // A number this large is refused with RunError instead of being stored.
  EXPECT_THROW(Currency::fromNumber(1e16), RunError);
}

TEST(CurrencyAmounts, CentsRoundHalvesUpwardFromTheHundredfoldAmount) {
  struct Case {
    const char* shows;
    const char* amount;
    long double mul, div;
    const char* cents;
  };
  // roundCents multiplies by mul, divides by div and rounds to cents, a half going up. So 30000 /
  // 248 = 120.967… gives 120.97, 120.97 × 4 / 3 = 161.293… gives 161.29, and -2.01 / 2 = -1.005
  // gives -1. Seven and a half hours over 31 days divides 30000 by 232.5 = 129.032…, giving
  // 129.03.
  const Case cases[] = {
      {"the worked example, first step", "30000", 1, 248, "120.97"},
      {"the worked example, rate pair 4/3", "120.97", 4, 3, "161.29"},
      {"an exact half goes up", "2.01", 1, 2, "1.01"},  // 1.005: a double alone gives 1.00
      {"a negative half goes up too", "-2.01", 1, 2, "-1"},
      {"below a half goes down", "2.0099", 1, 2, "1"},
      {"a fraction of an hour", "30000", 1, 7.5L * 31, "129.03"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(roundCents(money(c.amount), c.mul, c.div).toString(), QString::fromLatin1(c.cents))
        << c.shows;
  // A zero divisor throws RunError rather than giving an amount.
  EXPECT_THROW(roundCents(money("1"), 1, 0), RunError);
}

class Wages : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // Pay periods such as 2405 are read by this calendar format; the worked example switches to
    // another one.
    gvCalendar = "YYYY/MM/DD";
    // P1 to P5 carry pay types A01 to A05, P6 a type outside that range, and P7 a01 in small
    // letters. P2 has NULL working hours and P5 has zero, P4 works 7.5 hours at 180, and P3's
    // BasWage of 1000 prices as a day's pay.
    exec({
        // PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P1', 'A01', 30000, 24800, 5000, 8, 200)",
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P2', 'A02', 30000, 24800, 5000, NULL, 200)",
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P3', 'A03', 1000, 900, 5000, 8, 200)",
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P4', 'A04', 30000, 24800, 5000, 7.5, 180)",
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P5', 'A05', 30000, 24800, 5000, 0, 200)",
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P6', 'A06', 30000, 24800, 5000, 8, 200)",
        "INSERT INTO PSTAFF (PerNo, WageType, BasWage, AccPay, AddPay, WorkHour, HourPay) VALUES "
        "('P7', 'a01', 30000, 24800, 5000, 8, 200)",
    });
  }
  // Inserts one PItem row; values must list all fifteen columns in the order named.
  void item(const QString& values) {
    cnn->Execute(
        "INSERT INTO PItem (WageNo, WageName, PUnit, PPrice, RefPrice, PYes, PChgM1, PChgD1, "
        "PChgM2, PChgD2, PChgM3, PChgD3, PChgM4, PChgD4, Remark) VALUES (" +
        values + ")");
  }
};

TEST_P(Wages, RateByReferenceTypeAndPayType) {
  struct Case {
    const char* perNo;
    const char* ref;
    const char* price;  // "99" = left as preset
  };
  // May 2024: 31 days. P2 and P5 have no working hours, so "H" counts 8.
  const Case cases[] = {
      {"P1", "M", "30000"},  {"P2", "M", "30000"},  {"P3", "M", "31000"},  {"P4", "M", "41850"},
      {"P5", "M", "5000"},   {"P6", "M", "99"},     {"P7", "M", "99"},     {"P1", "D", "967.74"},
      {"P2", "D", "967.74"}, {"P3", "D", "1000"},   {"P4", "D", "1350"},   {"P5", "D", "161.29"},
      {"P6", "D", "99"},     {"P1", "H", "120.97"}, {"P2", "H", "120.97"}, {"P3", "H", "125"},
      {"P4", "H", "180"},    {"P5", "H", "20.16"},  {"P6", "H", "99"},     {"P1", "m", "99"},
      {"P1", "", "99"},      {"P1", "X", "99"},
  };
  // Worked from the rows: P1 M is BasWage 30000, D is 30000 / 31 = 967.74, H is 30000 / 248 =
  // 120.97. P3 is daily: M is 1000 × 31 = 31000 and H is 1000 / 8 = 125. P4 is hourly: M is 180 ×
  // 7.5 × 31 = 41850 and D is 180 × 7.5 = 1350. P5 prices from AddPay: D is 5000 / 31 = 161.29 and
  // H is 5000 / 248 = 20.16. P6's type, P7's small a01 and the reference types m, empty and X
  // leave the price as preset while still answering true.
  for (const Case& c : cases) {
    Currency price = money("99");
    EXPECT_TRUE(CalWage(QString::fromLatin1(c.perNo), QString::fromLatin1(c.ref), price, "2405"))
        << c.perNo << c.ref;
    EXPECT_EQ(price.toString(), QString::fromLatin1(c.price)) << c.perNo << " " << c.ref;
    Currency price2 = money("99");
    EXPECT_TRUE(CalWage2(QString::fromLatin1(c.perNo), QString::fromLatin1(c.ref), price2, "2405"));
    // CalWage2 must give the same amount as CalWage for every case.
    EXPECT_EQ(price2, price) << c.perNo << " " << c.ref;
  }
  // The last case is P1 with reference type X, so even an unknown reference type still reads the
  // staff row.
  EXPECT_EQ(gvSQL,
            "Select WageType, basWage ,ACCPAY , AddPay , WorkHour ,HourPay , AccPay From PSTAFF "
            " Where PerNo = 'P1'");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Wages, AlternativeBaseAndMissingStaff) {
  Currency price = money("99");
  // With the final true, the AccPay base is used: 24800 for a month and 24800 / 31 = 800 for a
  // day.
  EXPECT_TRUE(CalWage("P1", "M", price, "2405", true));
  EXPECT_EQ(price.toString(), "24800");
  EXPECT_TRUE(CalWage("P1", "D", price, "2405", true));
  EXPECT_EQ(price.toString(), "800");
  EXPECT_TRUE(CalWage("P5", "M", price, "2405", true));  // no additional pay on that base
  EXPECT_EQ(price.toString(), "0");

  price = money("99");
  // A missing staff member answers false and leaves the price as preset.
  EXPECT_FALSE(CalWage("NOBODY", "M", price, "2405"));
  EXPECT_EQ(price.toString(), "99");
  // Without a pay period the month has 30 days.
  EXPECT_TRUE(CalWage("P1", "D", price));
  // 30000 / 30 = 1000.
  EXPECT_EQ(price.toString(), "1000");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Wages, MonthOfNoDaysFailsEveryDivisionByDays) {
  // MonthDay set to 0, or to text that is no number, gives a month of no days. The parameter table
  // is emptied first so only that value is present.
  for (const char* monthDay : {"0", "abc"}) {
    cnn->Execute("DELETE FROM xxPARAM");
    setParam("MonthDay", monthDay);
    ui.boxes.clear();
    struct Case {
      const char* perNo;
      const char* ref;
      bool ok;
      const char* price;
    };
    // Each case that divides by days fails and keeps the price: P1 D, P1 H and P5 H. P3 multiplies
    // a day's pay by no days, so M = 0. P3 H divides only by 8 hours, and P1 M needs no day count.
    const Case cases[] = {
        {"P1", "D", false, "99"}, {"P5", "H", false, "99"}, {"P1", "H", false, "99"},
        {"P3", "M", true, "0"},   {"P3", "H", true, "125"}, {"P1", "M", true, "30000"},
    };
    QStringList expectedLabels;
    for (const Case& c : cases) {
      Currency price = money("99");
      EXPECT_EQ(CalWage(QString::fromLatin1(c.perNo), QString::fromLatin1(c.ref), price, "2405"),
                c.ok)
          << monthDay << c.perNo << c.ref;
      EXPECT_EQ(price.toString(), QString::fromLatin1(c.price)) << monthDay << c.perNo << c.ref;
      // Each failure is reported once under the CalWage label, in call order.
      if (!c.ok) expectedLabels << "bmLUMO_CalWage";
    }
    EXPECT_EQ(reportedLabels(ui), expectedLabels) << monthDay;
  }
}

TEST_P(Wages, WorkedExampleOfAnOvertimeHour) {
  // With P1's hours NULL, the 8-hour day is used: 30000 / (31 × 8) = 120.97, then OT1's pair 1 (4
  // / 3) gives 161.29. So period 93051 reads as a 31-day month under this calendar, and its fifth
  // character 1 picks the pair.
  gvCalendar = "CC/MM/DD";
  cnn->Execute("UPDATE PSTAFF SET WorkHour = NULL WHERE PerNo = 'P1'");
  item("'OT1', '加班', '時', 0, 'H', 'Y', 4, 3, 0, 0, 0, 0, 0, 0, '平日加班'");
  // Both item readers must agree on this item, which has a reference type, so no preset price is
  // involved.
  for (auto get : {&GetPItem, &GetPItem2}) {
    PItemRec rec{"P1", "OT1", "", "", Currency(), "93051", ""};
    ASSERT_TRUE(get(rec));
    EXPECT_EQ(rec.Price.toString(), "161.29");
    EXPECT_EQ(rec.WageName, "加班");
    EXPECT_EQ(rec.PUnit, "時");
    EXPECT_EQ(rec.Remark, "平日加班");
  }
  EXPECT_EQ(gvSQL,
            "Select WageType, basWage ,ACCPAY , AddPay , WorkHour ,HourPay , AccPay From PSTAFF "
            " Where PerNo = 'P1'");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Wages, PayItemPricesAndRatePairs) {
  // WageNo, WageName, PUnit, PPrice, RefPrice, PYes, M1, D1, M2, D2, M3, D3, M4, D4, Remark
  item("'FIX', '伙食', '月', 2400, NULL, NULL, 1, 1, 1, 1, 1, 1, 1, 1, NULL");
  // PYes N: the rate pair 2/1 stored on this item is not applied.
  item("'DAY', '日薪', '日', 0, 'D', 'N', 2, 1, 1, 1, 1, 1, 1, 1, NULL");
  // B01, like c01, prices from AccPay 24800 although its reference type is M.
  item("'B01', '獎金', '月', 0, 'M', NULL, 1, 1, 1, 1, 1, 1, 1, 1, NULL");
  item("'c01', '津貼', '月', 0, 'M', NULL, 1, 1, 1, 1, 1, 1, 1, 1, NULL");
  // HR's pairs: pair 1 is 3/2, pair 2 is 5/3, pair 3 is 1/1 and pair 4 is 4/3. PYes y in small
  // letters still turns pairs on.
  item("'HR', '時薪', '時', 0, 'H', 'y', 3, 2, 5, 3, 1, 1, 4, 3, NULL");
  // HR2's PYes names pair 2, which divides by 0.
  item("'HR2', '時薪', '時', 0, 'H', 'Y2', 3, 2, 5, 0, 1, 1, 4, 3, NULL");
  item("'HR9', '時薪', '時', 0, 'H', 'Y9', 3, 2, 5, 3, 1, 1, 4, 3, NULL");
  // FIXY has no reference type, and its pair 3 is 1/3.
  item("'FIXY', '伙食', '月', 100, '', 'Y3', 1, 1, 1, 1, 1, 3, 1, 1, NULL");
  struct Case {
    const char* shows;
    const char* perNo;
    const char* wageNo;
    const char* preset;
    const char* period;
    const char* price1;  // GetPItem
    const char* price2;  // GetPItem2
  };
  const Case cases[] = {
      {"no reference type keeps a preset price", "P1", "FIX", "55", "2405", "55", "2400"},
      {"no reference type, no preset: the item's price", "P1", "FIX", "0", "2405", "2400", "2400"},
      {"daily rate, PYes N: no pair", "P1", "DAY", "0", "24051", "967.74", "967.74"},
      {"B prices from AccPay", "P1", "B01", "0", "2405", "24800", "24800"},
      {"c in small letters too", "P1", "c01", "0", "2405", "24800", "24800"},
      {"additional pay on the AccPay base is none", "P5", "B01", "0", "2405", "0", "0"},
      {"hourly-paid: HourPay whatever WorkHour holds", "P4", "HR", "0", "2405", "180", "180"},
      {"pair from the pay period's fifth character", "P4", "HR", "0", "24052", "300", "300"},
      {"pair 1 of a small y", "P4", "HR", "0", "24051", "270", "270"},
      {"pair 4", "P1", "HR", "0", "24054", "161.29", "161.29"},
      {"pay period of four characters: no pair", "P4", "HR", "0", "2405", "180", "180"},
      {"pair from PYes beats the pay period", "P4", "HR2", "0", "24051", "0", "0"},
      {"pair 9 is no pair", "P4", "HR9", "0", "24051", "180", "180"},
      {"pay type outside A01-A05: price 0", "P6", "B01", "77", "2405", "0", "0"},
      {"missing staff: price 0", "NOBODY", "HR", "77", "24051", "0", "0"},
      {"pair 3 on a preset price", "P1", "FIXY", "50", "2405", "16.67", "33.33"},
  };
  // Worked: P4 HR is HourPay 180; pair 2 gives 180 × 5 / 3 = 300 and pair 1 of y gives 180 × 3 / 2
  // = 270; P1 pair 4 gives 120.97 × 4 / 3 = 161.29. For FIXY, GetPItem applies 1/3 to the preset
  // 50 for 16.67, while GetPItem2 applies it to the item's 100 for 33.33. Likewise FIX keeps a
  // preset of 55 only in GetPItem.
  for (const Case& c : cases) {
    for (int variant = 1; variant <= 2; ++variant) {
      // Text fields start as x to show the reader overwrites them; a NULL Remark comes back as
      // empty.
      PItemRec rec{QString::fromLatin1(c.perNo),
                   QString::fromLatin1(c.wageNo),
                   "x",
                   "x",
                   money(c.preset),
                   QString::fromLatin1(c.period),
                   "x"};
      const bool found = variant == 1 ? GetPItem(rec) : GetPItem2(rec);
      EXPECT_TRUE(found) << c.shows;
      EXPECT_EQ(rec.Price.toString(), QString::fromLatin1(variant == 1 ? c.price1 : c.price2))
          << c.shows << " (GetPItem" << (variant == 1 ? "" : "2") << ")";
      EXPECT_EQ(rec.Remark, "") << c.shows;
    }
  }
  EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.value(0).text.toStdString();
}

TEST_P(Wages, MissingPayItemLeavesTheRecordUntouched) {
  // The wage number carries an apostrophe, which must reach the SELECT doubled. A missing item
  // answers false and changes none of the record's fields.
  PItemRec rec{"P1", "O'NO", "name", "unit", money("55"), "24051", "remark"};
  EXPECT_FALSE(GetPItem(rec));
  EXPECT_EQ(gvSQL, "Select * from PItem  Where WageNo = 'O''NO'");
  EXPECT_EQ(rec.WageName, "name");
  EXPECT_EQ(rec.PUnit, "unit");
  EXPECT_EQ(rec.Price.toString(), "55");
  EXPECT_EQ(rec.Remark, "remark");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Wages, BadAmountsAndFailures) {
  // Amounts that are no numbers read as 0; a month of no days fails the division but the
  // item is still read (price 0).
  cnn->Execute("UPDATE PSTAFF SET BasWage = NULL, HourPay = NULL WHERE PerNo = 'P1'");
  item(
      "'DAY', '日薪', '日', NULL, 'D', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
  item(
      "'PAIR', '對', '日', NULL, NULL, 'Y1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
  // P1's BasWage is NULL and reads as 0, so the daily rate is 0 / 31 = 0, replacing the preset 5.
  PItemRec rec{"P1", "DAY", "", "", money("5"), "2405", ""};
  EXPECT_TRUE(GetPItem(rec));
  EXPECT_EQ(rec.Price.toString(), "0");
  rec = {"P1", "PAIR", "", "", money("5"), "2405", ""};
  EXPECT_TRUE(GetPItem2(rec));  // NULL price, an empty divisor: 0
  EXPECT_EQ(rec.Price.toString(), "0");
  EXPECT_TRUE(ui.boxes.isEmpty());

  // From here on, the month has no days.
  setParam("MonthDay", "0");
  rec = {"P3", "DAY", "", "", money("5"), "2405", ""};
  EXPECT_TRUE(GetPItem(rec));
  EXPECT_EQ(rec.Price.toString(), "1000");  // a daily-paid day divides by nothing
  rec = {"P1", "DAY", "", "", money("5"), "2405", ""};
  // P1's day divides by no days: CalWage fails and reports, yet GetPItem still answers true with
  // price 0.
  EXPECT_TRUE(GetPItem(rec));
  EXPECT_EQ(rec.Price.toString(), "0");
  EXPECT_EQ(reportedLabels(ui), QStringList{"bmLUMO_CalWage"});

  ui.boxes.clear();
  // With PItem gone, the item cannot be read: the answer is false, the price is kept, and one
  // report appears under the GetPItem label.
  cnn->Execute("DROP TABLE PItem");
  rec = {"P1", "DAY", "n", "u", money("5"), "2405", "r"};
  EXPECT_FALSE(GetPItem(rec));
  EXPECT_EQ(rec.Price.toString(), "5");
  EXPECT_EQ(reportedLabels(ui), QStringList{"bmLUMO_GetPItem"});
}

INSTANTIATE_TEST_SUITE_P(Db, Wages, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
