#pragma once
// The two statements that write the material table STK from a material record: ADD_STK
// inserts one material and reads back the record number the database gave it, UPD_STK
// rewrites every column of the material with the record's RNo. Both build the whole SQL
// text from the record:
//   text columns   CsvText of the member (a quoted literal; line breaks removed, "," as
//                  a blank, apostrophes doubled)
//   number columns the member's text read from the left as far as it forms a number,
//                  blanks inside skipped ("1,234" -> 1, "1 234" -> 1234, "" or "abc" ->
//                  0), written as its shortest decimal text of at most 15 significant
//                  digits ("12.50" -> 12.5, 1e20 -> 1E+20)
//   dates          QuotDate of the member; a member that is no date writes NULL
//   FileDate / UpdDate  the server's time (gvNowFunc): FileDate on insert, UpdDate on
//                  update; the other is left alone
#include <QString>
#include <QVariant>

namespace mat {

class Connection;

// A material record: each member holds text, a number, a date or nothing.
struct STKRec {
  QVariant RNo;
  QVariant STKNo, STKNo_S, LTYPE, STKName, STKDscp;
  QVariant LastQty, LastAmt, InQty, InAmt, OUTQty, OutAmt, STKQty;
  QVariant Qty1, Qty2, Qty3, Qty4, Qty5, Qty6, Qty7, Qty8, Qty9, Qty10;
  QVariant SafeQty, AvgPrice, SalePrice, PriceRate, BuyPrice;
  QVariant BuyDate;
  QVariant BuySuppNo, STKFlag, Unit, UUnit, SUnit, DUnit, DSpec;
  QVariant UQty, PurPriceB, PurPriceE, PurQtyB, PurQtyE;
  QVariant ImageFile, Remark, UserID, UpdUserID;
  QVariant FileDate, UpdDate;  // carried for the record's users; the statements never read them
  QVariant InTax, MinBuy, StoreID;
};

// The INSERT of ADD_STK and the UPDATE of UPD_STK for a record, as they are run.
QString addStkSql(const STKRec& rec);
QString updStkSql(const STKRec& rec);

// Inserts the material and reads its record number (gvNewRNoSQL) into rec.RNo. Insert
// and number query are one unit: when the number cannot be read (a failing query, no
// answer, an answer that is no positive whole number) the insert is undone, so false
// always means that nothing of this call was written, and RNo keeps its old value.
// Without a transaction of the caller's, the two run in one transaction of their own.
// Inside the caller's transaction they run under a savepoint: a failure is undone back
// to it and the caller's transaction stays open and usable, holding what it held
// before. Failures: ShowRunError "ADD_STK", false.
bool ADD_STK(STKRec& rec, Connection& cnn);

// Rewrites the material whose RNo is the number read from rec.RNo; true when the
// statement ran, also when no row has that number. Failures: ShowRunError "UPD_STK",
// false.
bool UPD_STK(const STKRec& rec, Connection& cnn);

}  // namespace mat
