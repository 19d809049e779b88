// Reading rows: fields by name and position, NULL as empty text, type codes, date
// literals of the Access dialect, and text values that must come back unchanged.
#include <functional>
#include <optional>

#include "app/values.h"
#include "support/db_fixture.h"

namespace mat::test {
namespace {

class ClientRowset : public DbTest {
 protected:
  // The date literal of the backend's dialect.
  QString dateLiteral(const QString& text) const {
    // PostgreSQL takes a date as a quoted string, and every other backend gets the Access #...#
    // form, so "2024/03/15" becomes '2024/03/15' or #2024/03/15#.
    return isPostgres() ? "'" + text + "'" : "#" + text + "#";
  }
};

TEST_P(ClientRowset, FieldsByNameCaseBlindAndByPosition) {
  cnn->Execute("INSERT INTO Supp (SuppNo, SuppName, TaxRate) VALUES ('S01', 'Alpha', 5)");
  cnn->Execute("INSERT INTO Supp (SuppNo, SuppName, TaxRate) VALUES ('S02', NULL, NULL)");
  // The odd blank before the comma and the lower-case taxrate check that field lookup does not
  // depend on how the select list was spelled.
  auto rs = cnn->Execute("Select SuppNo, SuppName ,taxrate From Supp order by SuppNo");
  ASSERT_EQ(rs->Fields().Count(), 3);
  // The name is lower-cased before comparing because a backend may fold unquoted names;
  // PostgreSQL, for one, answers suppno.
  EXPECT_EQ(rs->Fields(0).Name().toLower(), "suppno");
  EXPECT_EQ(valueText(rs->Fields("SUPPNAME").Value()), "Alpha");
  EXPECT_EQ(valueText(rs->Fields("suppname").Value()), "Alpha");
  // Position 2 is taxrate, the third entry of the select list; the 5 stored for S01 reads back as
  // the text "5".
  EXPECT_EQ(valueText(rs->Fields(2).Value()), "5");
  rs->MoveNext();
  EXPECT_FALSE(rs->Eof());
  // Row S02 was inserted with NULLs, so the raw value is a null QVariant, while valueText turns it
  // into empty text for the text column and the numeric TaxRate alike.
  EXPECT_TRUE(rs->Fields("SuppName").Value().isNull());
  EXPECT_EQ(valueText(rs->Fields("SuppName").Value()), "");  // NULL reads as empty text
  EXPECT_EQ(valueText(rs->Fields("TaxRate").Value()), "");
  rs->MoveNext();
  // Two rows were inserted, so the second MoveNext moves past the last one.
  EXPECT_TRUE(rs->Eof());
  rs->Close();
  EXPECT_EQ(rs->State(), adStateClosed);
}

TEST_P(ClientRowset, OpenOnTheConnectionReadsForwardOrRunsAStatement) {
  Recordset rs;
  // A statement that returns no rows leaves the row set closed instead of throwing.
  rs.Open("UPDATE xxCODE SET Dscp = 'x'", cnn);
  EXPECT_EQ(rs.State(), adStateClosed);
  cnn->Execute("INSERT INTO xxCODE (CodeType, Code) VALUES ('T', '1')");
  rs.Open("SELECT Code FROM xxCODE", cnn, adOpenForwardOnly, adLockReadOnly);
  ASSERT_EQ(rs.State(), adStateOpen);
  EXPECT_EQ(rs.Fields("code").Value().toString(), "1");
  rs.Open("SELECT Code FROM xxCODE WHERE Code = '2'", cnn);  // reopening replaces the rows
  EXPECT_TRUE(rs.Eof());
}

// Each misuse must raise its own error number: a bad name or position gives errItemNotFound, use
// at EOF gives errNoCurrentRecord, and a write gives errNotSupported.
TEST_P(ClientRowset, MisuseGivesTheCollectionAndCursorErrors) {
  auto rs = cnn->Execute("SELECT SuppNo FROM Supp");
  EXPECT_TRUE(rs->Eof());  // empty result
  struct Case {
    const char* shows;
    std::function<void()> run;
    long number;
  };
  // The lambdas capture rs by reference, so every case acts on the same empty forward-only row set
  // with its single field SuppNo at position 0.
  const Case cases[] = {
      {"unknown field name", [&] { rs->Fields("NoSuchField"); }, errItemNotFound},
      {"position past the last field", [&] { rs->Fields(1); }, errItemNotFound},
      {"value at EOF", [&] { rs->Fields(0).Value(); }, errNoCurrentRecord},
      {"MoveNext at EOF", [&] { rs->MoveNext(); }, errNoCurrentRecord},
      {"field write on a read-only row set", [&] { rs->Fields(0).setValue(1); }, errNotSupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    try {
      c.run();
      // Reaching this line means the call returned normally, which fails the case; otherwise the
      // catch checks the number.
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
  rs->Close();
  // After Close, Eof still answers true instead of throwing, while Fields below gives
  // errObjectClosed rather than the errNoCurrentRecord given while open at EOF.
  EXPECT_TRUE(rs->Eof());
  try {
    rs->Fields(0);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errObjectClosed);
  }
}

// A field shares its row set's rows: it outlives the row set object that gave it (the
// sanitizer build reads freed memory otherwise), and once the row set is closed it
// answers with the closed-object error instead of reaching into nothing.
TEST_P(ClientRowset, FieldKeepsItsRowsAndAClosedRowSetGivesTheClosedError) {
  cnn->Execute("INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', 'Alpha')");
  // The row set returned by Execute is a temporary that dies at the end of this statement; the
  // Field keeps its rows, so Value still reads Alpha.
  Field outlived = cnn->Execute("SELECT SuppNo, SuppName FROM Supp")->Fields(1);
  EXPECT_EQ(outlived.Value().toString(), "Alpha");
  EXPECT_EQ(outlived.Name().toLower(), "suppname");
  // The whole collection outlives its row set in the same way.
  FieldCollection all = cnn->Execute("SELECT SuppName FROM Supp")->Fields();
  EXPECT_EQ(all.Count(), 1);
  EXPECT_EQ(all["SuppName"].Value().toString(), "Alpha");

  Recordset updatable;
  updatable.Open("SELECT SuppNo, SuppName FROM Supp", cnn, adOpenDynamic, adLockPessimistic);
  // The field is taken while the pessimistic row set is open, so it is tied to the locked row.
  Field locked = updatable.Fields("SuppName");

  auto rs = cnn->Execute("SELECT SuppNo, SuppName FROM Supp");
  Field name = rs->Fields("SuppName");
  rs->Close();
  // Both row sets are closed before the cases run, so every Field and collection taken from them
  // must refuse.
  updatable.Close();
  struct Case {
    const char* shows;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Value", [&] { name.Value(); }},
      {"Name", [&] { name.Name(); }},
      {"Type", [&] { name.Type(); }},
      {"Count",
       [&] {
         // all is reassigned below to the closed row set's fields; the lambda captures it by
         // reference and so counts the closed collection, not the earlier one that still holds its
         // rows.
         all.Count();
         (void)rs->Fields().Count();
       }},
      {"Value of an updatable row set", [&] { locked.Value(); }},
      {"Name of an updatable row set", [&] { locked.Name(); }},
      {"write to an updatable row set", [&] { locked = QString("x"); }},
  };
  // Fields() without an index still hands out the collection of a closed row set, since this line
  // is outside any try; only using it raises the error.
  all = rs->Fields();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), errObjectClosed);
    }
  }
}

// A field of an updatable row set that is gone still reads its row, but neither writes
// nor keeps the row locked against another connection.
TEST_P(ClientRowset, FieldOfAGoneUpdatableRowSetReadsButHoldsNoLock) {
  cnn->Execute("INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', 'Alpha')");
  // Held in an optional so the Field can be taken inside the block and used after its row set is
  // destroyed.
  std::optional<Field> name;
  {
    Recordset rs;
    rs.Open("SELECT SuppNo, SuppName FROM Supp", cnn, adOpenDynamic, adLockPessimistic);
    name = rs.Fields("SuppName");
    *name = QString("Unsaved");
  }
  EXPECT_EQ(name->Value().toString(), "Alpha");  // the unsaved change went with the lock
  // A gone updatable row set gives no write access through its fields, answering with the closed
  // error.
  try {
    *name = QString("Beta");
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errObjectClosed);
  }
  auto other = db->connect();
  other->setCommandTimeout(1);
  long changed = 0;
  // The other connection has only a one-second timeout, so this update finishing with one changed
  // row shows that no lock outlived the row set.
  other->Execute("UPDATE Supp SET SuppName = 'Gamma'", &changed);
  EXPECT_EQ(changed, 1);
}

TEST_P(ClientRowset, TypeCodesOfTheSchemaColumns) {
  // RNo is not given, so the database numbers the row itself; the date goes through dateLiteral to
  // suit the backend.
  cnn->Execute("INSERT INTO STK (STKNo, STKName, BuyPrice, BuyDate) VALUES ('A1', 'n', 1.5, " +
               dateLiteral("2024/03/15") + ")");
  cnn->Execute("INSERT INTO xxNO (NoCode, NoBy, NoNext) VALUES ('K', 'S', 7)");
  auto rs = cnn->Execute("SELECT STKNo, Remark, BuyPrice, BuyDate, RNo FROM STK");
  // STKNo and Remark differ only in narrow versus wide text in the schema, and the type codes must
  // keep that difference.
  EXPECT_EQ(rs->Fields("STKNo").Type(), adVarChar);
  EXPECT_EQ(rs->Fields("Remark").Type(), adVarWChar);
  EXPECT_EQ(rs->Fields("BuyPrice").Type(), adNumeric);
  EXPECT_EQ(rs->Fields("BuyDate").Type(), adDBTimeStamp);
  EXPECT_EQ(rs->Fields("RNo").Type(), adInteger);
  EXPECT_DOUBLE_EQ(rs->Fields("BuyPrice").Value().toDouble(), 1.5);
  EXPECT_EQ(rs->Fields("BuyDate").Value().toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  // A value at midnight reads back as its date alone, with no time of day.
  EXPECT_EQ(valueText(rs->Fields("BuyDate").Value()), "2024/03/15");
  auto no = cnn->Execute("SELECT NoNext FROM xxNO");
  EXPECT_EQ(no->Fields(0).Type(), adInteger);
  EXPECT_EQ(no->Fields(0).Value().toInt(), 7);
}

TEST_P(ClientRowset, DateLiteralsCompareWithStoredDates) {
  const char* dates[] = {"2004/05/01 00:00:00", "2004/05/07 00:00:00", "2004/05/07 10:30:00",
                         "2004/05/08 00:00:00"};
  int i = 0;
  for (const char* d : dates)
    cnn->Execute(QString("INSERT INTO STK (STKNo, BuyDate) VALUES ('A%1', %2)")
                     .arg(++i)
                     .arg(dateLiteral(d)));
  struct Case {
    const char* shows;
    QString where;
    int rows;
  };
  // Worked counts over the four rows: 05/01 00:00 and 05/07 00:00 fall in the whole-day range but
  // 05/07 10:30 is after its upper bound, so 2; 2004/5/1 matches 05/01 00:00, so 1; after
  // 2004-05-07 midnight come 10:30 and 05/08, so 2.
  const Case cases[] = {
      {"range of whole days",
       "BuyDate >= " + dateLiteral("2004/05/01") + " and BuyDate <= " + dateLiteral("2004/05/07"),
       2},
      {"date with time of day", "BuyDate = " + dateLiteral("2004/05/07 10:30:00"), 1},
      {"short month and day", "BuyDate = " + dateLiteral("2004/5/1"), 1},
      {"dash separators", "BuyDate > " + dateLiteral("2004-05-07"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    auto rs = cnn->Execute("SELECT count(*) FROM STK WHERE " + c.where);
    EXPECT_EQ(rs->Fields(0).Value().toInt(), c.rows);
  }
}

TEST_P(ClientRowset, HostileTextRoundTripsAsLiteralAndAsParameter) {
  const QString texts[] = {
      "O'Brien",                       // apostrophe
      "C:\\dir\\file",                 // backslashes
      QString::fromUtf8("許功蓋"),     // Big5 characters whose second byte is 0x5C
      QString::fromUtf8("十\\'; --"),  // backslash before a quote, comment marker
      "line1\r\nline2\nline3",         // line breaks
      "100% _x_",                      // LIKE wildcards
  };
  int i = 0;
  for (const QString& t : texts) {
    SCOPED_TRACE(t.toStdString());
    const QString code = QString::number(++i);
    QString quoted = t;
    // Only apostrophes are doubled; backslashes and the other characters go into the literal as
    // they are, so each backend must take a backslash as an ordinary character.
    quoted.replace("'", "''");
    cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('L', '" + code + "', '" +
                 quoted + "')");
    auto rs =
        cnn->Execute("SELECT Dscp FROM xxCODE WHERE CodeType = 'L' AND Dscp = '" + quoted + "'");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("Dscp").Value().toString(), t);

    Command cmd;
    cmd.ActiveConnection = cnn;
    cmd.CommandText = "SELECT Code FROM xxCODE WHERE Dscp = ?";
    // Size 30 covers the longest text, the 18 characters of the line-break case.
    cmd.Parameters().Append(Command::CreateParameter("", adVarChar, adParamInput, 30));
    cmd.Parameters()[0].Value = t;
    auto byParam = cmd.Execute();
    ASSERT_FALSE(byParam->Eof());
    // The parameter finds the same row, identified by the code number inserted for this text.
    EXPECT_EQ(byParam->Fields(0).Value().toString(), code);
  }
}

TEST_P(ClientRowset, TextComparisonFollowsTheBackend) {
  cnn->Execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('CUSTAPP', 'v')");
  auto rs = cnn->Execute("SELECT ParamValue FROM xxPARAM WHERE ParamID = 'custapp'");
  // A backend that compares text case-blind finds CUSTAPP under 'custapp', so Eof is false exactly
  // there.
  EXPECT_EQ(rs->Eof(), !GetParam().caseBlindText);
  rs = cnn->Execute("SELECT ParamValue FROM xxPARAM WHERE upper(ParamID) = 'CUSTAPP'");
  EXPECT_FALSE(rs->Eof());
}

TEST_P(ClientRowset, NewRecordNumberQueryOfTheDialect) {
  cnn->Execute("INSERT INTO STK (STKNo) VALUES ('A1')");
  cnn->Execute("INSERT INTO STK (STKNo) VALUES ('A2')");
  const QString sql =
      isPostgres() ? " SELECT lastval() AS NewRNo " : " SELECT @@IDENTITY AS 'NewRNo' ";
  auto rs = cnn->Execute(sql);
  // Two inserts were made, so the last generated number is 2 and Max(RNo) + 1 gives 3.
  EXPECT_EQ(valueText(rs->Fields("NewRNo").Value()), "2");
  auto max = cnn->Execute("Select Max(RNo) + 1 NewRNo From STK");
  EXPECT_EQ(valueText(max->Fields("NewRNo").Value()), "3");
  // Backends other than PostgreSQL also accept lastval() and give the same number, so that
  // spelling works on each backend.
  if (!isPostgres()) {
    EXPECT_EQ(valueText(cnn->Execute("SELECT lastval()")->Fields(0).Value()), "2");
  }
}

// Runs every test of the suite once for each parameter that MAT_DB_BACKENDS lists.
INSTANTIATE_TEST_SUITE_P(Db, ClientRowset, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
