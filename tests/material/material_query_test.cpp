// The material query's SQL text: criteria boxes to the exact WHERE clause and SELECT.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "support/fixtures.h"
#include "material/material_query.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

class MaterialQueryText : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    gvCalendar = QStringLiteral("YYYY/MM/DD");
    gvDateSep = QStringLiteral("/");
    gvDateQuote = QStringLiteral("'");
  }
};

TEST_F(MaterialQueryText, WhereClauseFromCriteria) {
  struct Case {
    const char* shows;
    MaterialCriteria c;
    const char16_t* dateQuote;
    const char16_t* where;
  };
  const Case cases[] = {
      {"all boxes empty select every material", {}, u"'", u" Where 1 = 1"},
      {"blank-only boxes count as empty", {u"  "_s, u" "_s, u" "_s, u" "_s, u"  "_s, u" "_s}, u"'",
       u" Where 1 = 1"},
      {"the worked example: dates, material range and supplier",
       {u"A001"_s, u"A999"_s, {}, u"S01"_s, u"2004/05/01"_s, u"2004/05/07"_s}, u"'",
       u" Where 1 = 1   and BuyDate >= '2004/05/01 00:00:00'   and BuyDate <= '2004/05/07 00:00:00'"
       u"   and STKNo  >= 'A001'   and  STKNo    <= 'A999'   and  BuySuppNo    = 'S01'"},
      {"the category is an upper bound", {{}, {}, u"B"_s, {}, {}, {}}, u"'",
       u" Where 1 = 1   and  LType    <= 'B'"},
      {"an apostrophe is doubled inside the quotes", {u"O'Ring"_s, {}, {}, {}, {}, {}}, u"'",
       u" Where 1 = 1   and STKNo  >= 'O''Ring'"},
      {"a typed quote cannot end the literal early", {{}, {}, {}, u"x' or '1'='1"_s, {}, {}}, u"'",
       u" Where 1 = 1   and  BuySuppNo    = 'x'' or ''1''=''1'"},
      {"a date that does not convert compares with NULL", {{}, {}, {}, {}, u"2004/5/7"_s, {}}, u"'",
       u" Where 1 = 1   and BuyDate >= NULL"},
      {"Access dialect writes #...# literals", {{}, {}, {}, {}, {}, u"2004/05/07"_s}, u"#",
       u" Where 1 = 1   and BuyDate <= #2004/05/07 00:00:00#"},
  };
  for (const Case& k : cases) {
    gvDateQuote = QString::fromUtf16(k.dateQuote);
    EXPECT_EQ(materialWhere(k.c), QString::fromUtf16(k.where)) << k.shows;
  }
}

TEST_F(MaterialQueryText, Select) {
  EXPECT_EQ(materialSelect(QStringLiteral(" Where 1 = 1   and  BuySuppNo    = 'S01'")),
            QStringLiteral(" select  BuySuppno, STKNo,StkName,STKDscp,Unit,BuyPrice,BuyDate,BuySuppNo,"
                           "ReMark  from STK   Where 1 = 1   and  BuySuppNo    = 'S01' order by "
                           "buysuppno, STKNo "));
  // Only PostgreSQL, which sorts Null last, is told to put materials without a supplier
  // first; every other dialect gets the statement as it always was.
  const QString head = u" select  BuySuppno, STKNo,StkName,STKDscp,Unit,BuyPrice,BuyDate,BuySuppNo,ReMark  from STK  "
                       u" Where 1 = 1 order by "_s;
  for (const char16_t* type : {u"ACCESS", u"MS_SQL", u"SQL_DB", u"ORACLE", u""}) {
    gvDBType = QString::fromUtf16(type);
    EXPECT_EQ(materialSelect(u" Where 1 = 1"_s), head + u"buysuppno, STKNo "_s) << gvDBType.toStdString();
  }
  gvDBType = u"PG_SQL"_s;
  EXPECT_EQ(materialSelect(u" Where 1 = 1"_s), head + u"buysuppno NULLS FIRST, STKNo "_s);
}

TEST(SuppNameCacheTest, LooksEachSupplierUpOnceAndKeepsMisses) {
  SuppNameCache cache;
  int lookups = 0;
  auto lookup = [&](const QString& no, QString& name) {
    ++lookups;
    if (no != QLatin1String("S01")) return false;
    name = QStringLiteral("永豐五金行");
    return true;
  };
  const char* order[] = {"S01", "S02", "S01", "", "S02", "S01"};
  const char16_t* expected[] = {u"永豐五金行", u"", u"永豐五金行", u"", u"", u"永豐五金行"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(cache.name(QString::fromLatin1(order[i]), lookup), QString::fromUtf16(expected[i])) << i;
  EXPECT_EQ(lookups, 3);
}

}  // namespace
}  // namespace mat
