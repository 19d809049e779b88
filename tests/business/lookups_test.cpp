// Master-data lookups: the exact SELECT each one sends, what it writes when the key
// exists and when it does not, failures, and the library's start routine.
#include <functional>

#include "business_support.h"
#include "platform/settings_store.h"

namespace mat::test {
namespace {

// Each test fills only the master tables it needs before it calls the lookups.
class Lookups : public BusinessTest {};

// Every master table holds one row whose key carries an apostrophe, and a company A01.
void fillMasters(Connection& cnn) {
  // Statements run one at a time, since a connection refuses stacked statements. The key O'K is
  // written with its apostrophe doubled inside each SQL literal, and the texts are read as UTF-8.
  for (const char* sql : {
           "INSERT INTO Supp (SuppNo, SuppName, TaxRate) VALUES ('O''K', '永豐五金行', 5)",
           "INSERT INTO STK (STKNo, STKNo_S, STKName, STKDscp, Unit, UQty, BuyPrice, MinBuy, "
           "InTax, DUnit) "
           "VALUES ('O''K', 'S-1', '六角螺絲', 'M6x20', '支', 12, 3.5, 100, 'Y', '盒')",
           "INSERT INTO Corp (CompNo, CompSName, DeptNo) VALUES ('O''K', '台北', 'A01')",
           "INSERT INTO PSTAFF (PerNo, PName, Title) VALUES ('O''K', '王小明', '課長')",
           "INSERT INTO Acct (AcctNo, AcctName) VALUES ('O''K', '現金')",
           "INSERT INTO CUST (CUSTNO, CUSTNAME, CUSTSNAME, CSales) VALUES ('O''K', "
           "'大同股份有限公司', '大同', 'S07')",
           "INSERT INTO Bank (BankNo, BankSName) VALUES ('O''K', '台銀')",
           "INSERT INTO PItem (WageNo, WageName, PUnit, PPrice, Remark) VALUES ('O''K', '加班費', "
           "'時', 161.29, '平日')",
       })
    cnn.Execute(QString::fromUtf8(sql));
}

// One lookup called with every output given; the outputs as texts in argument order.
struct LookupCase {
  // Used in failure messages, and to pick the PostgreSQL statement and the failure label for a
  // lookup.
  const char* name;
  const char16_t* select;  // select text + where text, exactly
  // Adapts one lookup's output arguments to slots of outs. outs must already hold found.size()
  // entries, and a slot keeps its preset text when the lookup leaves that output alone.
  std::function<bool(const QString& key, QStringList& outs)> call;
  QStringList found;  // outputs when the key exists
  // The answer for an absent key: true only for GetSTKDscp, GetSTKInfo and GetWageName, which then
  // write empty or zero outputs.
  bool answerWhenMissing;
  QStringList missing;  // outputs when it does not (each preset to "keep")
};

std::vector<LookupCase> lookupCases() {
  return {
      {"GetSuppName",
       u" Select SuppName ,taxrate From Supp  Where SuppNo  = ",
       [](const QString& k, QStringList& o) { return GetSuppName(k, o[0]); },
       {"永豐五金行"},
       false,
       {"keep"}},
      {"GetSTKDscp",
       u"Select *  From STK  Where STKNo = ",
       [](const QString& k, QStringList& o) {
         // -7 marks the quantity as unwritten: only a value the lookup wrote replaces the slot's
         // text, so a missing key yields 1 in this slot.
         double q = -7;
         const bool r = GetSTKDscp(k, o[0], &o[1], &q);
         if (q != -7) o[2] = QString::number(q);
         return r;
       },
       {"六角螺絲", "支", "12"},
       true,
       {"", "", "1"}},
      {"GetSTKInfo",
       u"Select STKNo_S , STKName , STKDscp , Unit ,buyprice as price, MinBuy , InTax  , DUnit "
       u"From STK  Where STKNo = ",
       [](const QString& k, QStringList& o) {
         double minBuy = -7;
         // The arguments are not in SELECT column order: o[0] gets STKName, o[1] STKDscp and o[2]
         // STKNo_S, as the found list shows. The minimum buy is a double and becomes text only
         // when written.
         const bool r = GetSTKInfo(k, o[0], o[1], o[2], &o[3], &o[4], &minBuy, &o[6], &o[7]);
         if (minBuy != -7) o[5] = QString::number(minBuy);
         return r;
       },
       {"六角螺絲", "M6x20", "S-1", "支", "3.5", "100", "Y", "盒"},
       true,
       {"", "", "", "", "0", "0", "0", "0"}},
      {"GetDeptName",
       u" Select * From Corp  Where CompNo  = ",
       [](const QString& k, QStringList& o) { return GetDeptName(k, o[0]); },
       {"台北A01"},
       false,
       {""}},
      {"GetTITLE",
       u" Select  * From PSTAFF  Where PERNO  = ",
       [](const QString& k, QStringList& o) { return GetTITLE(k, o[0]); },
       {"課長"},
       false,
       {""}},
      {"GetAcctName",
       u" Select * From Acct  Where AcctNo  = ",
       [](const QString& k, QStringList& o) { return GetAcctName(k, o[0]); },
       {"現金"},
       false,
       {""}},
      {"GetCUSTName",
       u" Select CUSTNAME , CSales From CUST  Where CUSTNO  = ",
       [](const QString& k, QStringList& o) { return GetCUSTName(k, o[0], &o[1]); },
       {"大同股份有限公司", "S07"},
       false,
       {"keep", "keep"}},
      {"GetCUSTSName",
       u" Select CUSTSNAME , CSales From CUST  Where CUSTNO  = ",
       [](const QString& k, QStringList& o) { return GetCUSTSName(k, o[0], &o[1]); },
       {"大同", "S07"},
       false,
       {"keep", "keep"}},
      {"GetBankName",
       u"Select BankSName From Bank  Where  BankNo = ",
       [](const QString& k, QStringList& o) { return GetBankName(k, o[0]); },
       {"台銀"},
       false,
       {""}},
      {"GetPerName",
       u" Select PName  From PSTAFF  Where PerNo = ",
       [](const QString& k, QStringList& o) { return GetPerName(k, o[0]); },
       {"王小明"},
       false,
       {"keep"}},
      {"GetWageName",
       u" Select WageName, PUnit , PPrice , Remark From PItem  Where WageNo = ",
       [](const QString& k, QStringList& o) {
         // A price of -7 units stands for unwritten; a written price is shown as text, 161.29 when
         // found and 0 for a missing key.
         Currency price = Currency::fromUnits(-7);
         const bool r = GetWageName(k, o[0], &o[1], &price, &o[3]);
         if (price != Currency::fromUnits(-7)) o[2] = price.toString();
         return r;
       },
       {"加班費", "時", "161.29", "平日"},
       true,
       {"", "", "0", ""}},
  };
}

TEST_P(Lookups, KeyWithApostropheAndBlanksIsSentQuotedAndTrimmedAndFound) {
  fillMasters(*cnn);
  for (const LookupCase& c : lookupCases()) {
    // Every output starts as keep, so an output the lookup does not write shows up as keep in the
    // comparison.
    QStringList outs(c.found.size(), QStringLiteral("keep"));
    // The key has blanks around it and an apostrophe inside: the lookup must trim it and double
    // the apostrophe to find the row O'K.
    EXPECT_TRUE(c.call(QStringLiteral("  O'K "), outs)) << c.name;
    QString sql = QString::fromUtf16(c.select) + QStringLiteral("'O''K'");
    // On PostgreSQL, GetDeptName sends its own statement comparing upper(CompNO), so the generic
    // text does not apply.
    if (isPostgres() && std::string(c.name) == "GetDeptName")
      sql = QStringLiteral(" Select * From Corp  Where upper(CompNO) = 'O''K'");
    // gvSQL holds the statement the lookup last sent, so its exact text, spacing included, is
    // checked.
    EXPECT_EQ(gvSQL, sql) << c.name;
    EXPECT_EQ(outs, c.found) << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Lookups, MissingKeyAnswersAndWritesAsEachLookupDoes) {
  fillMasters(*cnn);
  for (const LookupCase& c : lookupCases()) {
    QStringList outs(c.found.size(), QStringLiteral("keep"));
    // No row has the key NO-SUCH. The answer and outputs must match each case's missing fields,
    // where keep means the output was left as given.
    EXPECT_EQ(c.call(QStringLiteral("NO-SUCH"), outs), c.answerWhenMissing) << c.name;
    EXPECT_EQ(outs, c.missing) << c.name;
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Lookups, FailureIsReportedUnderTheLookupsLabel) {
  const std::pair<const char*, const char*> labels[] = {
      {"GetSuppName", "fmMAT427_GetSuppName"}, {"GetSTKDscp", "fmMAT427_GetSTKDscp"},
      {"GetSTKInfo", "fmMAT427_GetSTKDscp"},   {"GetDeptName", "fmMAT427_GetDeptName"},
      {"GetTITLE", "fmWAG286_GetTITLE"},       {"GetAcctName", "fmMAT427_GetAcctName"},
      {"GetCUSTName", "fmMAT427_GetCUSTName"}, {"GetCUSTSName", "fmMAT427_GetCUSTSName"},
      {"GetBankName", "bmLUMO_GetBankName"},   {"GetPerName", "bmLUMO_GetPerName"},
      {"GetWageName", "bmLUMO_GetWageName"},
  };
  // Dropping all eight master tables makes every lookup's SELECT fail.
  for (const char* table : {"Supp", "STK", "Corp", "PSTAFF", "Acct", "CUST", "Bank", "PItem"})
    cnn->Execute(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
  QStringList expected;
  for (const LookupCase& c : lookupCases()) {
    QStringList outs(c.found.size(), QStringLiteral("keep"));
    EXPECT_FALSE(c.call(QStringLiteral("A"), outs)) << c.name;
    // Labels are collected in case order, one per lookup, so reportedLabels must list exactly one
    // report per failure in call order. GetSTKInfo shares the GetSTKDscp label.
    for (const auto& [name, label] : labels)
      if (std::string(name) == c.name) expected << QString::fromLatin1(label);
  }
  EXPECT_EQ(reportedLabels(ui), expected);
}

TEST_P(Lookups, UnitQuantityBelowOneReadsAsOne) {
  // Any stored UQty below 1, including NULL, 0, a fraction and a negative, reads as 1. Values of 1
  // and above come back unchanged, so 2.5 stays 2.5.
  const std::pair<const char*, double> cases[] = {{"0", 1}, {"NULL", 1},  {"0.5", 1}, {"-3", 1},
                                                  {"1", 1}, {"2.5", 2.5}, {"24", 24}};
  for (const auto& [uqty, expected] : cases) {
    // Clearing STK each round keeps A1 the only row for the next quantity.
    cnn->Execute("DELETE FROM STK");
    cnn->Execute(
        QStringLiteral("INSERT INTO STK (STKNo, STKName, Unit, UQty) VALUES ('A1', 'n', 'u', %1)")
            .arg(QString::fromLatin1(uqty)));
    QString name;
    double q = -1;
    // The unit output may be passed as nullptr. q starts at -1, so an unwritten quantity would
    // fail the check.
    EXPECT_TRUE(GetSTKDscp(QStringLiteral("A1"), name, nullptr, &q)) << uqty;
    EXPECT_EQ(q, expected) << uqty;
  }
}

TEST_P(Lookups, CompanyNumberInSmallLettersFindsTheCompany) {
  cnn->Execute("INSERT INTO Corp (CompNo, CompSName, DeptNo) VALUES ('A01', '台北', NULL)");
  QString name = QStringLiteral("old");
  EXPECT_TRUE(GetDeptName(QStringLiteral("a01"), name));
  EXPECT_EQ(name, QStringLiteral("台北"));  // a NULL department adds nothing
  // Only the PostgreSQL statement is pinned. It upper-cases the key, turning a01 into 'A01', and
  // compares against upper(CompNO).
  if (isPostgres()) {
    EXPECT_EQ(gvSQL, QStringLiteral(" Select * From Corp  Where upper(CompNO) = 'A01'"));
  }
}

TEST_P(Lookups, HostileKeyStaysInsideItsLiteral) {
  fillMasters(*cnn);
  QString name = QStringLiteral("keep");
  // With its apostrophes doubled, the whole hostile text is one key that matches no supplier, so
  // the lookup answers false and leaves name as given.
  EXPECT_FALSE(GetSuppName(QStringLiteral("x' OR '1'='1"), name));
  EXPECT_EQ(name, QStringLiteral("keep"));
  EXPECT_FALSE(GetAcctName(QStringLiteral("'; DROP TABLE Acct; --"), name));
  // Acct still holds the single row fillMasters put there, so the second text ran only as a key.
  EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM Acct"), QStringLiteral("1"));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Lookups, InitLUMOLoadsParametersAndTheDefaultDepartment) {
  // The lookups' parameters are stored through setParam; the ZMT connection string is the test
  // database's own.
  setParam("ZMTCntStr", db->connectionString());
  setParam("AvgPriceMethod", "fifo");
  setParam("CUSTAPP", "shop");
  SaveSetting("STK", "A1", "DEFDEPTNO", "ABCD");
  struct Case {
    const char* user;
    const char* userDept;
    const char* defDept;
  };
  // For user u01, the setting stored under STK/A1 gives user department ABCD and default
  // department ABC; user OXFEN gets neither.
  const Case cases[] = {{"u01", "ABCD", "ABC"}, {"OXFEN", "", ""}};
  for (const Case& c : cases) {
    gvUserID = QString::fromLatin1(c.user);
    InitLUMO();
    EXPECT_EQ(gvZMTCntStr, db->connectionString());
    // Parameter values come back in capitals: fifo becomes FIFO and shop becomes SHOP.
    EXPECT_EQ(gvAvgPriceMethod, "FIFO");
    EXPECT_EQ(gvCustAppID, "SHOP");
    EXPECT_EQ(gvUserDeptNo, QString::fromLatin1(c.userDept)) << c.user;
    EXPECT_EQ(gvDefDeptNo, QString::fromLatin1(c.defDept)) << c.user;
  }
  // InitLUMO reads the setting again on each call, so changing it to B2 changes the default
  // department.
  SaveSetting("STK", "A1", "DEFDEPTNO", "B2");
  gvUserID = "u01";
  InitLUMO();
  EXPECT_EQ(gvDefDeptNo, "B2");
  // The STK section is deleted so the setting does not carry into other tests.
  DeleteSetting("STK");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(Lookups, InitLUMOWithoutParametersEmptiesEverything) {
  gvZMTCntStr = "left over";
  gvAvgPriceMethod = "x";
  gvCustAppID = "y";
  // With no parameter rows, InitLUMO overwrites the leftover values with empty text rather than
  // keeping them.
  InitLUMO();
  EXPECT_EQ(gvZMTCntStr, "");
  EXPECT_EQ(gvAvgPriceMethod, "");
  EXPECT_EQ(gvCustAppID, "");
  EXPECT_EQ(gvUserDeptNo, "");
  EXPECT_EQ(gvDefDeptNo, "");
}

TEST_P(Lookups, ConnectZMTOpensTheSecondDatabaseOnlyWhenNamed) {
  // With no ZMT connection string known, ConnectZMT answers false, opens nothing and shows no
  // message.
  EXPECT_FALSE(ConnectZMT());  // before InitLUMO
  EXPECT_EQ(gvZMTCnt, nullptr);
  EXPECT_TRUE(ui.boxes.isEmpty());

  setParam("ZMTCntStr", db->connectionString());
  InitLUMO();
  ASSERT_TRUE(ConnectZMT());
  ASSERT_NE(gvZMTCnt, nullptr);
  EXPECT_EQ(gvZMTCnt->State(), adStateOpen);
  // The second connection reaches the same database, so it reads back the very parameter that
  // named it.
  EXPECT_EQ(scalar(*gvZMTCnt, "SELECT ParamValue FROM xxPARAM WHERE ParamID = 'ZMTCntStr'"),
            db->connectionString());
  auto first = gvZMTCnt;
  ASSERT_TRUE(ConnectZMT());
  // Each call opens a fresh connection object in place of the previous one.
  EXPECT_NE(gvZMTCnt, first);  // a new connection each time

  // A file in a folder that does not exist cannot be opened, so ConnectZMT answers false.
  gvZMTCntStr = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + tmpPath("none/x.mdb") + ";";
  EXPECT_FALSE(ConnectZMT());
}

INSTANTIATE_TEST_SUITE_P(Db, Lookups, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
