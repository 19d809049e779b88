// Material records written through ADD_STK and UPD_STK: the statements' exact texts, a
// round trip of every column, the number-text rule, hostile text, failures that leave
// nothing behind, and two connections inserting at once.
#include <QThread>

#include <atomic>
#include <limits>
#include <thread>

#include "stock/stk_record.h"
#include "suite/connect.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"
#include "text/dates.h"

namespace mat::test {
namespace {

// The fixture is parameterised: INSTANTIATE_TEST_SUITE_P at the end runs every test once for each
// backend in MAT_DB_BACKENDS. All checks go through the fixture's connection cnn.
class StkRecords : public DbTest {
 protected:
  // SetDBType() is called after the base set-up so that the dialect globals match the backend
  // before any statement is built. ADD_STK's record-number query, gvNewRNoSQL, is one of these
  // globals.
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
  }
  // The row of a record number, each column as text (dates as the client gives them).
  std::map<QString, QString> row(qint64 rno) {
    // The row is keyed by upper-cased field name, so lookups such as "LASTQTY" work whatever case
    // a backend reports. NULL becomes "<NULL>" so it stays distinct from empty text. A missing
    // record gives an empty map, and operator[] on that map then yields "".
    auto rs = cnn->Execute("SELECT * FROM STK WHERE RNo = " + QString::number(rno));
    std::map<QString, QString> cols;
    if (rs->Eof()) return cols;
    for (int i = 0; i < rs->Fields().Count(); ++i)
      cols[rs->Fields(i).Name().toUpper()] =
          rs->Fields(i).Value().isNull() ? "<NULL>" : valueText(rs->Fields(i).Value());
    return cols;
  }
  // Returns the count as the text scalar gives, so tests compare it with "1", "2" and so on.
  QString count() { return scalar(*cnn, "SELECT count(*) FROM STK"); }
};

// A record with a distinct value in every member.
STKRec fullRecord() {
  // Each member holds a different value, so a column written from the wrong member shows as a
  // mismatch in the round trip. InQty and InAmt are numbers rather than text, so both kinds of
  // member are covered.
  STKRec r;
  r.RNo = 999;  // ignored by the insert
  r.STKNo = "A-001";
  r.STKNo_S = "A1";
  r.LTYPE = "B";
  r.STKName = "O'Brien 螺絲";
  r.STKDscp = "M6x20";
  r.LastQty = "1";
  r.LastAmt = "2.5";
  r.InQty = 3;
  r.InAmt = 4.25;
  r.OUTQty = "5";
  r.OutAmt = "6";
  r.STKQty = "7";
  r.Qty1 = "11";
  r.Qty2 = "12";
  r.Qty3 = "13";
  r.Qty4 = "14";
  r.Qty5 = "15";
  r.Qty6 = "16";
  r.Qty7 = "17";
  r.Qty8 = "18";
  r.Qty9 = "19";
  r.Qty10 = "20";
  r.SafeQty = "21";
  r.AvgPrice = "22.5";
  r.SalePrice = "23";
  r.PriceRate = "0.95";
  r.BuyPrice = "24";
  r.BuyDate = "2004/05/07";
  r.BuySuppNo = "S01";
  r.STKFlag = "F";
  r.Unit = "支";
  r.UUnit = "盒";
  r.SUnit = "箱";
  r.DUnit = "打";
  r.DSpec = "規格說明";
  r.UQty = "12";
  r.PurPriceB = "1.5";
  r.PurPriceE = "2.5";
  r.PurQtyB = "10";
  r.PurQtyE = "100";
  r.ImageFile = "C:\\IMG\\A001.JPG";
  r.Remark = "備註";
  r.UserID = "u01";
  r.UpdUserID = "u02";
  r.InTax = "Y";
  r.MinBuy = "50";
  r.StoreID = "W1";
  return r;
}

// With every member empty, text members write '', number members write 0 and BuyDate writes NULL.
// The apostrophe is doubled to 'O''Brien'. gvNowFunc and gvDateQuote are set by hand so the
// expected text is the same on every backend.
TEST_P(StkRecords, StatementTexts) {
  STKRec r;  // every member empty
  r.STKName = "O'Brien";
  r.RNo = "12";
  gvNowFunc = "now()";
  gvDateQuote = "#";
  // The insert lists no RNo column, so RNo "12" only shows up in the update's WHERE. In the
  // insert, FileDate takes gvNowFunc. The update sets FileDate to itself, which keeps it, and
  // stamps UpdDate with now() instead.
  EXPECT_EQ(addStkSql(r),
            "INSERT INTO STK (  STKNo,  STKNo_S,  LTYPE,  STKName,  STKDscp,  LastQty,  LastAmt,  "
            "InQty,  "
            "InAmt,  OUTQty,  OutAmt,  STKQty,  Qty1,  Qty2,  Qty3,  Qty4,  Qty5,  Qty6,  Qty7,  "
            "Qty8,  Qty9,  "
            "Qty10,  SafeQty,  AvgPrice,  SalePrice,  PriceRate,  BuyPrice,  BuyDate,  BuySuppNo,  "
            "STKFlag,  "
            "Unit,  UUnit,  SUnit,  DUnit,  DSpec,  UQty,  PurPriceB,  PurPriceE,  PurQtyB,  "
            "PurQtyE,  MinBuy,  "
            "InTax,  ImageFile,  Remark,  UserID,  UpdUserID,  FileDate , StoreID  ) VALUES ( '', "
            "'', '', "
            "'O''Brien', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "NULL, '', '', "
            "'', '', '', '', '', 0, 0, 0, 0, 0, 0, '', '', '', '', '', now(),'') ");
  EXPECT_EQ(
      updStkSql(r),
      "UPDATE STK SET  STKNo = '',  STKNo_S = '',  LTYPE = '',  STKName = 'O''Brien',  STKDscp = "
      "'',  "
      "LastQty = 0,  LastAmt = 0,  InQty = 0,  InAmt = 0,  OUTQty = 0,  OutAmt = 0,  STKQty = 0,  "
      "Qty1 = 0,  Qty2 = 0,  Qty3 = 0,  Qty4 = 0,  Qty5 = 0,  Qty6 = 0,  Qty7 = 0,  Qty8 = 0,  "
      "Qty9 = 0,  "
      "Qty10 = 0,  SafeQty = 0,  AvgPrice = 0,  SalePrice = 0,  PriceRate = 0,  BuyPrice = 0,  "
      "BuyDate = NULL,  BuySuppNo = '',  STKFlag = '',  Unit = '',  UUnit = '',  SUnit = '',  "
      "DUnit = '',  DSpec = '',  STOREID  = '',  UQty = 0,  PurPriceB = 0,  PurPriceE = 0,  "
      "PurQtyB = 0,  PurQtyE = 0,  MinBuy = 0,  Intax = '',  ImageFile = '',  Remark = '',  "
      "UserID = '',  UpdUserID = '',  FileDate =  FileDate ,  UpdDate =  now() WHERE RNo = 12");
  // A date member is written between gvDateQuote marks in yyyy/MM/dd hh:mm:ss form. Here that is
  // #2004/05/07 00:00:00#.
  r.BuyDate = QDate(2004, 5, 7);
  EXPECT_TRUE(updStkSql(r).contains(" BuyDate = #2004/05/07 00:00:00#, "));
}

// The number rule, case by case. "1,234" is read up to the comma, giving 1. "0.00001234" gets an
// exponent, giving 1.234E-05. 1234567890123456 keeps fifteen significant digits, giving
// 1.23456789012346E+15.
TEST_P(StkRecords, NumbersAreReadFromTheLeftAndWrittenShortest) {
  // shows is the failure message, member is the value put in, and written is the text expected in
  // the statement.
  struct Case {
    const char* shows;
    QVariant member;
    const char* written;
  };
  const Case cases[] = {
      {"a comma ends the number", "1,234", "1"},
      {"blanks inside are skipped", "1 234", "1234"},
      {"trailing zeros go", "12.50", "12.5"},
      {"empty text", "", "0"},
      {"nothing", QVariant(), "0"},
      {"no number at the start", "abc12", "0"},
      {"a number member", 7.0, "7"},
      {"a huge number", 1e20, "1E+20"},
      {"huge as text", "1e20", "1E+20"},
      {"floating-point noise", 0.1 + 0.2, "0.3"},
      {"fifteen significant digits", 123456789012345678.0, "1.23456789012346E+17"},
      {"negative", "-0.5", "-0.5"},
      {"small", "0.00001", "1E-05"},
      {"small but written plain", "0.0001234", "0.0001234"},
      {"smaller gets an exponent", "0.00001234", "1.234E-05"},
      {"leading zeros go", "007", "7"},
      {"negative zero", "-0.0", "0"},
      {"no whole part", ".5", "0.5"},
      {"nothing after the point", "5.", "5"},
      {"a sign alone", "-", "0"},
      {"a point alone", ".", "0"},
      {"a plus sign", "+5", "5"},
      {"a second point ends it", "1.2.3", "1.2"},
      {"fifteen digits stay whole", "123456789012345", "123456789012345"},
      {"sixteen digits are rounded to fifteen", "1234567890123456", "1.23456789012346E+15"},
      {"a half beyond fifteen digits", "999999999999999.5", "1E+15"},
      {"fifteen digits with a fraction", "123456789.123456", "123456789.123456"},
      {"already shortest", "-12.5", "-12.5"},
      {"a whole number member", 42, "42"},
      {"the smallest 32-bit member", std::numeric_limits<int>::min(), "-2147483648"},
      {"a zero fraction beyond fifteen digits", "123456789012345.0", "123456789012345"},
  };
  for (const Case& c : cases) {
    STKRec r;
    r.LastQty = c.member;
    // RNo gets the same value, so the WHERE clause proves the record number follows the same rule
    // as LastQty.
    r.RNo = c.member;
    const QString upd = updStkSql(r);
    EXPECT_TRUE(upd.contains(" LastQty = " + QString::fromLatin1(c.written) + ", "))
        << c.shows << ": " << upd.toStdString();
    EXPECT_TRUE(upd.endsWith(" WHERE RNo = " + QString::fromLatin1(c.written))) << c.shows;
    // The database takes each written number.
    r.STKNo = "N";
    // ADD_STK replaces r.RNo with the new row's number, and row() reads that row. Both sides go
    // through leadingNumber, so only the value has to agree, not the backend's printed form of it.
    ASSERT_TRUE(ADD_STK(r, *cnn)) << c.shows;
    EXPECT_EQ(leadingNumber(row(r.RNo.toLongLong())["LASTQTY"]),
              leadingNumber(QString::fromLatin1(c.written)))
        << c.shows;
  }
  // No case shows a box. Text with no number, such as "abc12" or "-", is written as 0 without
  // being reported.
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(StkRecords, InsertThenUpdateRoundTripOfEveryColumn) {
  STKRec r = fullRecord();
  ASSERT_TRUE(ADD_STK(r, *cnn));
  // RNo now comes from the database. Matching max(RNo) shows it is the number of the row just
  // written.
  const qint64 rno = r.RNo.toLongLong();
  EXPECT_EQ(scalar(*cnn, "SELECT max(RNo) FROM STK"), QString::number(rno));
  std::map<QString, QString> got = row(rno);
  // Number columns come back in their shortest form, such as "2.5", and BuyDate comes back as
  // yyyy/MM/dd. UpdDate, EditInfo and EditTime stay NULL because the insert never writes them.
  const std::map<QString, QString> inserted = {
      {"STKNO", "A-001"},     {"STKNO_S", "A1"},
      {"LTYPE", "B"},         {"STKNAME", "O'Brien 螺絲"},
      {"STKDSCP", "M6x20"},   {"LASTQTY", "1"},
      {"LASTAMT", "2.5"},     {"INQTY", "3"},
      {"INAMT", "4.25"},      {"OUTQTY", "5"},
      {"OUTAMT", "6"},        {"STKQTY", "7"},
      {"QTY1", "11"},         {"QTY2", "12"},
      {"QTY3", "13"},         {"QTY4", "14"},
      {"QTY5", "15"},         {"QTY6", "16"},
      {"QTY7", "17"},         {"QTY8", "18"},
      {"QTY9", "19"},         {"QTY10", "20"},
      {"SAFEQTY", "21"},      {"AVGPRICE", "22.5"},
      {"SALEPRICE", "23"},    {"PRICERATE", "0.95"},
      {"BUYPRICE", "24"},     {"BUYDATE", "2004/05/07"},
      {"BUYSUPPNO", "S01"},   {"STKFLAG", "F"},
      {"UNIT", "支"},         {"UUNIT", "盒"},
      {"SUNIT", "箱"},        {"DUNIT", "打"},
      {"DSPEC", "規格說明"},  {"STOREID", "W1"},
      {"UQTY", "12"},         {"PURPRICEB", "1.5"},
      {"PURPRICEE", "2.5"},   {"PURQTYB", "10"},
      {"PURQTYE", "100"},     {"MINBUY", "50"},
      {"INTAX", "Y"},         {"IMAGEFILE", "C:\\IMG\\A001.JPG"},
      {"REMARK", "備註"},     {"USERID", "u01"},
      {"UPDUSERID", "u02"},   {"UPDDATE", "<NULL>"},
      {"EDITINFO", "<NULL>"}, {"EDITTIME", "<NULL>"}};
  for (const auto& [col, value] : inserted) EXPECT_EQ(got[col], value) << col.toStdString();
  // FileDate comes from the server clock, so only its being a date is checked. It is kept to show
  // below that the update leaves it alone.
  const QString fileDate = got["FILEDATE"];
  EXPECT_TRUE(readAsDate(fileDate)) << fileDate.toStdString();

  // u starts as a fresh record, and UPD_STK writes every column. Traced values: "1,234" gives 1,
  // "1 234" gives 1234, "12.50" gives 12.5 and BuyDate "" gives NULL.
  STKRec u;
  u.RNo = QString::number(rno);
  u.STKNo = "A-002";
  u.STKName = "新名稱";
  u.LastQty = "1,234";
  u.Qty10 = "1 234";
  u.AvgPrice = "12.50";
  u.BuyDate = "";  // no date: NULL
  u.StoreID = "W2";
  u.InTax = "N";
  u.MinBuy = "9";
  u.UpdUserID = "u03";
  ASSERT_TRUE(UPD_STK(u, *cnn));
  got = row(rno);
  // Members left empty write empty text and 0.
  const std::map<QString, QString> updated = {
      {"STKNO", "A-002"},    {"STKNO_S", ""},    {"LTYPE", ""},        {"STKNAME", "新名稱"},
      {"STKDSCP", ""},       {"LASTQTY", "1"},   {"LASTAMT", "0"},     {"INQTY", "0"},
      {"INAMT", "0"},        {"OUTQTY", "0"},    {"OUTAMT", "0"},      {"STKQTY", "0"},
      {"QTY1", "0"},         {"QTY2", "0"},      {"QTY3", "0"},        {"QTY4", "0"},
      {"QTY5", "0"},         {"QTY6", "0"},      {"QTY7", "0"},        {"QTY8", "0"},
      {"QTY9", "0"},         {"QTY10", "1234"},  {"SAFEQTY", "0"},     {"AVGPRICE", "12.5"},
      {"SALEPRICE", "0"},    {"PRICERATE", "0"}, {"BUYPRICE", "0"},    {"BUYDATE", "<NULL>"},
      {"BUYSUPPNO", ""},     {"STKFLAG", ""},    {"UNIT", ""},         {"UUNIT", ""},
      {"SUNIT", ""},         {"DUNIT", ""},      {"DSPEC", ""},        {"STOREID", "W2"},
      {"UQTY", "0"},         {"PURPRICEB", "0"}, {"PURPRICEE", "0"},   {"PURQTYB", "0"},
      {"PURQTYE", "0"},      {"MINBUY", "9"},    {"INTAX", "N"},       {"IMAGEFILE", ""},
      {"REMARK", ""},        {"USERID", ""},     {"UPDUSERID", "u03"}, {"EDITINFO", "<NULL>"},
      {"EDITTIME", "<NULL>"}};
  for (const auto& [col, value] : updated) EXPECT_EQ(got[col], value) << col.toStdString();
  // FileDate is unchanged because the update writes FileDate = FileDate. UpdDate must now hold a
  // date, and count 1 shows the update added no row.
  EXPECT_EQ(got["FILEDATE"], fileDate);
  EXPECT_TRUE(readAsDate(got["UPDDATE"])) << got["UPDDATE"].toStdString();
  EXPECT_EQ(count(), "1");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Every text column must come back exactly as given, quote and all, and the row count must end at
// 2. Together these show no text ran as SQL.
TEST_P(StkRecords, HostileTextInEveryTextColumn) {
  // Each text column gets a text that would end its literal early, as long as the
  // column takes (PostgreSQL refuses longer ones).
  const QString wide = "x'); DELETE FROM STK";
  // 10 characters long, for the columns that take fewer.
  const QString narrow = "x');DROP--";
  const std::pair<QVariant STKRec::*, const char*> columns[] = {
      {&STKRec::STKNo, "STKNO"},         {&STKRec::STKNo_S, "STKNO_S"},
      {&STKRec::LTYPE, "LTYPE"},         {&STKRec::STKName, "STKNAME"},
      {&STKRec::STKDscp, "STKDSCP"},     {&STKRec::BuySuppNo, "BUYSUPPNO"},
      {&STKRec::STKFlag, "STKFLAG"},     {&STKRec::Unit, "UNIT"},
      {&STKRec::UUnit, "UUNIT"},         {&STKRec::SUnit, "SUNIT"},
      {&STKRec::DUnit, "DUNIT"},         {&STKRec::DSpec, "DSPEC"},
      {&STKRec::StoreID, "STOREID"},     {&STKRec::InTax, "INTAX"},
      {&STKRec::ImageFile, "IMAGEFILE"}, {&STKRec::Remark, "REMARK"},
      {&STKRec::UserID, "USERID"},       {&STKRec::UpdUserID, "UPDUSERID"}};
  // INTAX gets a lone apostrophe. LTYPE, STKFLAG, STOREID and the four columns ending in UNIT
  // (UNIT, UUNIT, SUNIT, DUNIT) get the 10-character text. Every other column gets the
  // 20-character one.
  auto textFor = [&](const char* col) -> QString {
    const QString c = QString::fromLatin1(col);
    if (c == "INTAX") return "'";
    if (c == "LTYPE" || c == "STKFLAG" || c.endsWith("UNIT") || c == "STOREID") return narrow;
    return wide;
  };
  // The first pass goes through ADD_STK. The second pass updates a newly added empty row through
  // UPD_STK, so both statement builders are checked, and the two passes leave exactly two rows.
  for (bool update : {false, true}) {
    STKRec r;
    for (const auto& [m, col] : columns) r.*m = textFor(col);
    // Remark is overwritten with a comma, CR LF, a quote, a backslash and CJK characters whose
    // CP950 encoding has a backslash as second byte.
    r.Remark = "a,b\r\nc ' \\ 許功蓋";
    // A text in a number or date column is read as a number or a date, never spliced in.
    r.LastQty = wide;
    r.BuyDate = wide;
    if (update) {
      STKRec first;
      ASSERT_TRUE(ADD_STK(first, *cnn));
      r.RNo = first.RNo;
      ASSERT_TRUE(UPD_STK(r, *cnn));
    } else {
      ASSERT_TRUE(ADD_STK(r, *cnn));
    }
    auto got = row(r.RNo.toLongLong());
    for (const auto& [m, col] : columns)
      if (QString::fromLatin1(col) != "REMARK") {
        EXPECT_EQ(got[col], textFor(col)) << col << " update " << update;
      }
    EXPECT_EQ(got["REMARK"],
              "a bc ' \\ 許功蓋");  // a literal's rule: "," to a blank, line breaks out
    // "x'); DELETE…" has no leading number, so it is written as 0, like "abc12". Not being a date,
    // it gives BuyDate NULL.
    EXPECT_EQ(got["LASTQTY"], "0");
    EXPECT_EQ(got["BUYDATE"], "<NULL>");
  }
  // Two rows, one per pass, shows the DELETE inside the text never ran.
  EXPECT_EQ(count(), "2");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// An update whose RNo matches no row still returns true and changes nothing. Only a failing
// statement, here on a dropped table, returns false with one box labelled "UPD_STK".
TEST_P(StkRecords, UpdateOfAMissingRecordNumberChangesNothing) {
  STKRec r = fullRecord();
  ASSERT_TRUE(ADD_STK(r, *cnn));
  const auto before = row(r.RNo.toLongLong());
  STKRec other;
  // Adding 100 gives a number no row has, since the table holds only the row just inserted.
  other.RNo = r.RNo.toLongLong() + 100;
  other.STKNo = "Z";
  EXPECT_TRUE(UPD_STK(other, *cnn));
  EXPECT_EQ(row(r.RNo.toLongLong()), before);
  EXPECT_TRUE(ui.boxes.isEmpty());

  cnn->Execute("DROP TABLE STK");
  EXPECT_FALSE(UPD_STK(other, *cnn));
  EXPECT_EQ(reportedLabels(ui), QStringList{"UPD_STK"});
}

// A number query that fails, gives no row or gives no number: false, reported, nothing
// written, RNo as it was; with and without a transaction of the caller's.
TEST_P(StkRecords, NumberNotReadMeansNothingWritten) {
  // These queries run after ADD_STK's insert, when STK holds at least the new row. So the first
  // fails, the second gives no row because of WHERE 1 = 0, and the last two give a row holding
  // text and 0.
  const char* queries[] = {"SELECT no_such_column FROM STK", "SELECT RNo FROM STK WHERE 1 = 0",
                           "SELECT 'abc' AS NewRNo FROM STK", "SELECT 0 AS NewRNo FROM STK"};
  // The backend's own query is saved so it can be restored after each case, before the follow-up
  // ADD_STK.
  const QString good = gvNewRNoSQL;
  for (bool callersTransaction : {false, true}) {
    for (const char* q : queries) {
      // Each case starts with an empty table and no recorded boxes.
      cnn->Execute("DELETE FROM STK");
      ui.boxes.clear();
      if (callersTransaction) {
        cnn->BeginTrans();
        // This row belongs to the caller's transaction. The failed ADD_STK must neither commit it
        // nor undo it.
        cnn->Execute("INSERT INTO STK (STKNo) VALUES ('MINE')");
      }
      STKRec r = fullRecord();
      // No number query gives "old", so seeing it afterwards proves a failed ADD_STK does not
      // touch RNo.
      r.RNo = "old";
      gvNewRNoSQL = QString::fromLatin1(q);
      EXPECT_FALSE(ADD_STK(r, *cnn)) << q;
      EXPECT_EQ(r.RNo, QVariant("old")) << q;
      EXPECT_EQ(reportedLabels(ui), QStringList{"ADD_STK"}) << q;
      gvNewRNoSQL = good;
      if (callersTransaction) {
        // The caller's transaction is still open and usable, holding only its own row.
        EXPECT_TRUE(cnn->inTransaction()) << q;
        STKRec next = fullRecord();
        next.STKNo = "NEXT";
        EXPECT_TRUE(ADD_STK(next, *cnn)) << q;
        cnn->CommitTrans();
        // The failed record had STKNo "A-001" from fullRecord, so no A-001 row means its insert
        // was undone. The 2 rows are MINE and NEXT.
        EXPECT_EQ(scalar(*cnn, "SELECT count(*) FROM STK WHERE STKNo = 'A-001'"), "0") << q;
        EXPECT_EQ(count(), "2") << q;
      } else {
        // Without a caller's transaction, ADD_STK leaves none open. An empty table shows the row
        // inserted before the number query was rolled back.
        EXPECT_FALSE(cnn->inTransaction()) << q;
        EXPECT_EQ(count(), "0") << q;
      }
    }
  }
}

// When the insert itself fails: false, one box labelled ADD_STK, RNo still 999 from fullRecord,
// and no transaction left open.
TEST_P(StkRecords, FailedInsertIsReported) {
  cnn->Execute("DROP TABLE STK");
  STKRec r = fullRecord();
  EXPECT_FALSE(ADD_STK(r, *cnn));
  EXPECT_EQ(r.RNo, QVariant(999));
  EXPECT_EQ(reportedLabels(ui), QStringList{"ADD_STK"});
  EXPECT_FALSE(cnn->inTransaction());
}

// Two threads each insert 60 rows on their own connection from db->connect(). After each ADD_STK,
// the returned RNo is read back on the same connection. It must name the row just written, prefix
// plus i, or a number taken from the other thread's insert would show up.
TEST_P(StkRecords, TwoConnectionsAtOnceEachGetTheirOwnRowsNumber) {
  constexpr int kRows = 60;
  // Both threads update these counters, hence atomic.
  std::atomic<int> wrong{0};
  std::atomic<int> failed{0};
  auto worker = [&](const QString& prefix) {
    auto c = db->connect();
    for (int i = 0; i < kRows; ++i) {
      STKRec r;
      r.STKNo = prefix + QString::number(i);
      if (!ADD_STK(r, *c)) {
        ++failed;
        continue;
      }
      auto rs =
          c->Execute("SELECT STKNo FROM STK WHERE RNo = " + QString::number(r.RNo.toLongLong()));
      // A missing row counts as wrong too.
      if (rs->Eof() || valueText(rs->Fields(0).Value()) != prefix + QString::number(i)) ++wrong;
      // On i = 0, 7, …, 56 (nine times) the thread yields, so the two threads' inserts interleave.
      if (i % 7 == 0) QThread::yieldCurrentThread();
    }
  };
  std::thread a(worker, QStringLiteral("A"));
  std::thread b(worker, QStringLiteral("B"));
  a.join();
  b.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  // 2 × 60 = 120 rows, none lost.
  EXPECT_EQ(count(), QString::number(2 * kRows));
}

// Creates one instance of every test per backend listed in MAT_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Db, StkRecords, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
