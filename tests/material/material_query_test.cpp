// The material query's SQL text: criteria boxes to the exact WHERE clause and SELECT.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/values.h"
#include "material/material_query.h"
#include "support/db_fixture.h"
#include "support/fixtures.h"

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
      {"blank-only boxes count as empty",
       {u"  "_s, u" "_s, u" "_s, u" "_s, u"  "_s, u" "_s},
       u"'",
       u" Where 1 = 1"},
      {"the worked example: dates, material range and supplier",
       {u"A001"_s, u"A999"_s, {}, u"S01"_s, u"2004/05/01"_s, u"2004/05/07"_s},
       u"'",
       u" Where 1 = 1   and BuyDate >= '2004/05/01 00:00:00'   and BuyDate <= '2004/05/07 00:00:00'"
       u"   and STKNo  >= 'A001'   and  STKNo    <= 'A999'   and  BuySuppNo    = 'S01'"},
      {"the category is an upper bound",
       {{}, {}, u"B"_s, {}, {}, {}},
       u"'",
       u" Where 1 = 1   and  LType    <= 'B'"},
      {"an apostrophe is doubled inside the quotes",
       {u"O'Ring"_s, {}, {}, {}, {}, {}},
       u"'",
       u" Where 1 = 1   and STKNo  >= 'O''Ring'"},
      {"a typed quote cannot end the literal early",
       {{}, {}, {}, u"x' or '1'='1"_s, {}, {}},
       u"'",
       u" Where 1 = 1   and  BuySuppNo    = 'x'' or ''1''=''1'"},
      {"a date that does not convert compares with NULL",
       {{}, {}, {}, {}, u"2004/5/7"_s, {}},
       u"'",
       u" Where 1 = 1   and BuyDate >= NULL"},
      {"Access dialect writes #...# literals",
       {{}, {}, {}, {}, {}, u"2004/05/07"_s},
       u"#",
       u" Where 1 = 1   and BuyDate <= #2004/05/07 00:00:00#"},
  };
  for (const Case& k : cases) {
    gvDateQuote = QString::fromUtf16(k.dateQuote);
    EXPECT_EQ(materialWhere(k.c), QString::fromUtf16(k.where)) << k.shows;
  }
  // PostgreSQL compares the texts case-blind, as the suite's other databases do.
  gvDBType = u"PG_SQL"_s;
  EXPECT_EQ(
      materialWhere({u"a001"_s, u"A999"_s, u"b"_s, u"s01"_s, {}, {}}),
      u" Where 1 = 1   and lower(STKNo)  >= lower('a001')   and  lower(STKNo)    <= lower('A999')"
      u"   and  lower(LType)    <= lower('b')   and  lower(BuySuppNo)    = lower('s01')"_s);
}

TEST_F(MaterialQueryText, Select) {
  EXPECT_EQ(
      materialSelect(QStringLiteral(" Where 1 = 1   and  BuySuppNo    = 'S01'")),
      QStringLiteral(" select  BuySuppno, STKNo,StkName,STKDscp,Unit,BuyPrice,BuyDate,BuySuppNo,"
                     "ReMark  from STK   Where 1 = 1   and  BuySuppNo    = 'S01' order by "
                     "buysuppno, STKNo "));
  // Only PostgreSQL, which sorts Null last, is told to put materials without a supplier
  // first; every other dialect gets the statement as it always was.
  const QString head =
      u" select  BuySuppno, STKNo,StkName,STKDscp,Unit,BuyPrice,BuyDate,BuySuppNo,ReMark  from STK "
      u" "
      u" Where 1 = 1 order by "_s;
  for (const char16_t* type : {u"ACCESS", u"MS_SQL", u"ORACLE", u""}) {
    gvDBType = QString::fromUtf16(type);
    EXPECT_EQ(materialSelect(u" Where 1 = 1"_s), head + u"buysuppno, STKNo "_s)
        << gvDBType.toStdString();
  }
  gvDBType = u"PG_SQL"_s;
  EXPECT_EQ(materialSelect(u" Where 1 = 1"_s),
            head + u"lower(buysuppno) NULLS FIRST, lower(STKNo) "_s);
  // A product of no known dialect: plain SQL that every product reads.
  gvDBType = u"SQL_DB"_s;
  EXPECT_EQ(materialSelect(u" Where 1 = 1"_s),
            head + u"CASE WHEN buysuppno IS NULL THEN 0 ELSE 1 END, buysuppno, STKNo "_s);
}

// The same criteria on the same data give the same rows, in the same order, on every
// backend: text compares without regard to case, as in the suite's own databases, and
// materials without a supplier come first.
class SameRowsEverywhere : public test::DbTest {};

TEST_P(SameRowsEverywhere, CriteriaMeanTheSameOnEveryBackend) {
  const char* rows[][3] = {{"a00100", "'a'", "'S0001'"},
                           {"A00200", "'B'", "NULL"},
                           {"b00001", "'_'", "'s0001'"},
                           {"B00005", "'b'", "'S0002'"},
                           {"c00001", "'C'", "''"}};
  for (const auto& r : rows)
    cnn->Execute(QStringLiteral("INSERT INTO STK (STKNo, LType, BuySuppNo) VALUES ('%1', %2, %3)")
                     .arg(QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2])));
  struct Case {
    const char* shows;
    MaterialCriteria c;
    QStringList expected;
  };
  const Case cases[] = {
      {"everything, no supplier first", {}, {"A00200", "c00001", "a00100", "b00001", "B00005"}},
      {"a supplier in another case", {{}, {}, {}, u"s0001"_s, {}, {}}, {"a00100", "b00001"}},
      {"a material range across cases",
       {u"a00100"_s, u"b00005"_s, {}, {}, {}, {}},
       {"A00200", "a00100", "b00001", "B00005"}},
      {"a category below the letters", {{}, {}, u"_"_s, {}, {}, {}}, {"b00001"}},
      {"a category in another case",
       {{}, {}, u"B"_s, {}, {}, {}},
       {"A00200", "a00100", "b00001", "B00005"}},
  };
  for (const Case& k : cases) {
    QStringList got;
    auto rs = cnn->Execute(materialSelect(materialWhere(k.c)));
    for (; !rs->Eof(); rs->MoveNext()) got << valueText(rs->Fields(u"STKNo"_s).Value());
    EXPECT_EQ(got, k.expected) << k.shows;
  }
}

TEST_P(SameRowsEverywhere, SupplierNamesAreReadBeforeTheRowsAsTheLookupGivesThem) {
  cnn->Execute(
      u"INSERT INTO Supp (SuppNo, SuppName) VALUES ('S0001', '永豐五金行'), ('S0002', NULL), "
      "('S0003', '不用的廠商')"_s);
  // Exact numbers, one in another letter case, one with a trailing blank, one Supp has
  // not, Null and empty.
  const char* suppliers[] = {"'S0001'", "'s0001'", "'S0001 '", "'S0002'",
                             "'S9999'", "NULL",    "''",       "'S0001'"};
  int n = 0;
  for (const char* no : suppliers)
    cnn->Execute(
        u"INSERT INTO STK (STKNo, BuySuppNo) VALUES ('M%1', %2)"_s.arg(n++).arg(QLatin1String(no)));
  QStringList lookedUp;
  auto lookup = [&](const QString& no, QString& name) {
    lookedUp << no;
    return suppNameOn(*cnn, no, name);
  };
  for (const MaterialCriteria& c :
       {MaterialCriteria{}, MaterialCriteria{{}, {}, {}, u"s0001"_s, {}, {}}}) {
    lookedUp.clear();
    const QString where = materialWhere(c);
    QStringList got, expected;
    readMaterialRows(
        materialSelect(where), where, *cnn, lookup, [&](std::span<const QStringView> cells) {
          got << cells[6].toString();
          // What a lookup of this row's own number gives.
          auto rs = cnn->Execute(u"SELECT BuySuppNo FROM STK WHERE STKNo = '%1'"_s.arg(cells[0]));
          QString name;
          suppNameOn(*cnn, valueText(rs->Fields(u"BuySuppNo"_s).Value()), name);
          expected << name;
        });
    EXPECT_EQ(got, expected) << c.suppNo.toStdString();
    // Only a number in another letter case, which a case-blind database takes as Supp's
    // own, is looked up among the rows: the empty number and one with blanks are read
    // before them, so no statement interrupts a server's streamed rows.
    for (const QString& no : lookedUp) EXPECT_EQ(no, u"s0001") << no.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Db, SameRowsEverywhere, MAT_DB_BACKENDS);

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
    EXPECT_EQ(cache.name(QString::fromLatin1(order[i]), lookup), QString::fromUtf16(expected[i]))
        << i;
  EXPECT_EQ(lookups, 3);
}

}  // namespace
}  // namespace mat
