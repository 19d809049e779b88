// Table import and export: loading a comma-separated file of SQL values, dumping a table,
// writing a row set as a file that loads again.
#include <QDir>
#include <QFile>

#include "platform/cp950.h"
#include "suite/connect.h"
#include "suite/import_export.h"
#include "support/db_fixture.h"
#include "support/routines_support.h"
#include "support/scoped_tmpfs.h"

namespace mat::test {
namespace {

// Each case gives a text and what TrimQuotes returns: an apostrophe or a double quote is dropped
// from each end on its own, so the two ends need not match and a quote at one end only still goes,
// while "''A''" loses just one per end and keeps "'A'". A text shorter than two characters, or one
// that would end up empty, comes back as given.
TEST(TrimQuotes, OneQuoteDroppedAtEachEnd) {
  struct Case {
    const char* name;
    QString text, expected;
  } cases[] = {
      {"double quotes", "\"STKNo\"", "STKNo"},      {"single quotes", "'STKNo'", "STKNo"},
      {"only a leading quote", "\"STKNo", "STKNo"}, {"mixed quotes", "'STKNo\"", "STKNo"},
      {"one quote each end only", "''A''", "'A'"},  {"shorter than two", "\"", "\""},
      {"nothing would remain", "\"\"", "\"\""},     {"bare name", "STKNo", "STKNo"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimQuotes(c.text), c.expected) << c.name;
}

// loadValueList splits a data line on commas and rewrites each piece: an empty piece, also the one
// after a trailing comma, becomes NULL, and a piece that starts and ends with a hash has every
// hash in it turned into an apostrophe, so "#A#B#" gives "'A'B'" exactly as shown; a hash inside
// any other piece is left alone.
TEST(LoadValueList, PiecesRewrittenAsSqlValues) {
  struct Case {
    const char* name;
    QString line, expected;
  } cases[] = {
      {"empty piece is NULL", "1,,'x'", "1,NULL,'x'"},
      {"hash-enclosed becomes a text literal", "#ABC#", "'ABC'"},
      {"every hash of such a piece turns", "#A#B#", "'A'B'"},
      {"a hash inside another piece stays", "'A#B'", "'A#B'"},
      {"trailing comma is a NULL", "1,", "1,NULL"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadValueList(c.line), c.expected) << c.name;
}

// invalidLoadValue returns the first piece that is not a whole number, quoted text or NULL, and
// nothing when every piece passes. Blanks around a piece are allowed and numbers may be written as
// .5, +7. or -2.5e3. Commas split pieces even inside quotes, so "'a,b'" is reported as "'a". A
// single apostrophe inside a text, full-width digits, a zero character and a second statement each
// fail.
TEST(InvalidLoadValue, OnlyWholeValuesPass) {
  const QString zero(QChar(0));
  struct Case {
    const char* name;
    QString values;
    std::optional<QString> bad;  // the piece reported, nothing when the list passes
  } cases[] = {
      {"numbers, texts and NULL with blanks", " -2.5e3 ,.5,+7.,'it''s', null ,''", std::nullopt},
      {"a lone apostrophe inside a text", "1,'it's'", "'it's'"},
      {"a text cut by its comma", "'a,b'", "'a"},
      {"a name", "1,x", "x"},
      {"full-width digits", "１２", "１２"},
      {"a zero byte inside a text", "'a" + zero + "b',1", "'a" + zero + "b'"},
      {"a second statement", "'x'); DELETE FROM STK; --'", "'x'); DELETE FROM STK; --'"},
  };
  for (const Case& c : cases) EXPECT_EQ(invalidLoadValue(c.values), c.bad) << c.name;
}

// SetUp sends the error log into the temporary folder; writeFile and readFile go through code page
// 950 so files hold the bytes the loader reads, and readFile gives "<missing>" when it cannot open
// the file.
class ImportExport : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SetDBType();
    gvErrFile = tmpPath("MAT318.ERR");
  }
  void writeFile(const QString& name, const QString& text) {
    QFile f(tmpPath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toCp950(text));
  }
  QString readFile(const QString& name) {
    QFile f(tmpPath(name));
    return f.open(QIODevice::ReadOnly) ? fromCp950(f.readAll()) : QString("<missing>");
  }
  // Each row comes back as "CodeType|Code|Dscp", sorted by Code, with a NULL Dscp written as
  // "NULL" so it can be told from an empty text.
  QStringList codes() {
    QStringList rows;
    auto rs = cnn->Execute("SELECT CodeType, Code, Dscp FROM xxCODE ORDER BY Code");
    for (; !rs->Eof(); rs->MoveNext())
      rows << valueText(rs->Fields(0).Value()) + "|" + valueText(rs->Fields(1).Value()) + "|" +
                  (rs->Fields(2).Value().isNull() ? "NULL" : valueText(rs->Fields(2).Value()));
    return rows;
  }
  // A1's name holds a comma, to see it survive export inside quotes; A2 has NULL in every field
  // but its key.
  void addMaterials() {
    cnn->Execute(
        "INSERT INTO STK (STKNo, STKName, LastQty, BuyDate) VALUES ('A1', '螺絲,M3', 12.5, "
        "'2024/03/15 08:05:09')");
    cnn->Execute(
        "INSERT INTO STK (STKNo, STKName, LastQty, BuyDate) VALUES ('A2', NULL, NULL, NULL)");
  }
};

// The header mixes double-quoted, single-quoted and bare names; the third line uses hash values
// with an empty last piece, and the fourth a literal NULL. Three data lines give a count of 3, and
// doEventsCalls above 0 shows the load yields to the interface while it runs.
TEST_P(ImportExport, LoadsHeaderAndValueLines) {
  writeFile("in.csv", "\"CodeType\",'Code',Dscp\r\n'U','A','個'\r\n#U#,#B#,\r\n'U','C',NULL\r\n");
  long count = -1;
  EXPECT_TRUE(LoadTextToDB(tmpPath("in.csv"), "xxCODE", count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(codes(), QStringList({"U|A|個", "U|B|NULL", "U|C|NULL"}));
  EXPECT_GT(ui.doEventsCalls, 0);

  // Blanks around values, as the database takes them.
  cnn->Execute("DELETE FROM xxCODE");
  // Spaces and tabs around values load; the numbers 1 and -2.5 go into text columns and read back
  // as "1" and "-2.5".
  writeFile("blanks.csv",
            "CodeType, Code ,Dscp\r\n'U', 'A' ,  'x y'\r\n\t'U',\t'B', NULL \r\n 'N', 1, -2.5\r\n");
  EXPECT_TRUE(LoadTextToDB(tmpPath("blanks.csv"), "xxCODE", count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(codes(), QStringList({"N|1|-2.5", "U|A|x y", "U|B|NULL"}));

  // A file with only a header succeeds with a count of 0 and shows nothing.
  writeFile("header.csv", "CodeType,Code,Dscp\r\n");
  EXPECT_TRUE(LoadTextToDB(tmpPath("header.csv"), "xxCODE", count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Each bad value sits on the third line of the file, counting the header, between two good lines.
// The whole load fails, the count keeps its -1, no row stays, not even the one before the bad
// line, and the one report names the line.
TEST_P(ImportExport, ABadLineLoadsNothingAndIsNamed) {
  struct Case {
    const char* name;
    QString badLine;
  } cases[] = {
      {"hash value with a hash inside", "#A#B#,'X','x'"},
      {"a query in place of a value", "'U','X',(SELECT UserPwd FROM OX_User)"},
      {"a second statement", "'U','X','x'); DELETE FROM xxCODE; --"},
      {"a value the database refuses", "'U','X','x','y'"},
      {"blanks inside a value's words", "'U','X', NULL x"},
      {"a blank-only value", "'U','X', "},
      {"a name after blanks", "'U', 'X', Dscp"},
  };
  // The table and the message boxes are cleared for each case, so one case's rows or reports do
  // not leak into the next.
  for (const Case& c : cases) {
    cnn->Execute("DELETE FROM xxCODE");
    ui.boxes.clear();
    writeFile("bad.csv",
              "CodeType,Code,Dscp\r\n'U','A','a'\r\n" + c.badLine + "\r\n'U','Z','z'\r\n");
    long count = -1;
    EXPECT_FALSE(LoadTextToDB(tmpPath("bad.csv"), "xxCODE", count)) << c.name;
    EXPECT_EQ(count, -1) << c.name;
    EXPECT_EQ(codes(), QStringList()) << c.name;  // not even the good line before it
    EXPECT_EQ(reportedLabels(ui), QStringList({"LoadTextToDB"})) << c.name;
    EXPECT_TRUE(ui.boxes.value(0).text.contains("line 3", Qt::CaseInsensitive))
        << c.name << ": " << ui.boxes.value(0).text.toStdString();
  }
  // Inside the caller's transaction the load is a unit of its own: the caller's work stays.
  cnn->BeginTrans();
  cnn->Execute("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('K', 'keep', 'k')");
  writeFile("bad.csv", "CodeType,Code,Dscp\r\n'U','A','a'\r\n'U','X','x','y'\r\n");
  long inside = -1;
  EXPECT_FALSE(LoadTextToDB(tmpPath("bad.csv"), "xxCODE", inside));
  cnn->CommitTrans();
  EXPECT_EQ(codes(), QStringList({"K|keep|k"}));
  // A header that carries SQL after the column names is refused, and so is a file that does not
  // exist.
  writeFile("badname.csv", "CodeType,Code,Dscp) SELECT 1,2,3 --\r\n'U','A','a'\r\n");
  long count = -1;
  EXPECT_FALSE(LoadTextToDB(tmpPath("badname.csv"), "xxCODE", count));
  EXPECT_FALSE(LoadTextToDB(tmpPath("none.csv"), "xxCODE", count));
}

// A file is no SQL: set to SQL Server, whose literals take an N, the lines stay those
// LoadTextToDB reads back.
TEST_P(ImportExport, RowSetFileIsTheSameInTheSqlServerDialect) {
  // gvDBType is set to MS_SQL only after the rows are in, so the file is written in that dialect;
  // the texts still carry no N before them, a NULL name is written as '' and a NULL date as NULL.
  addMaterials();
  gvDBType = "MS_SQL";
  auto rs = cnn->Execute("SELECT STKNo, STKName, BuyDate FROM STK ORDER BY STKNo");
  ASSERT_TRUE(SaveRST2CSV(*rs, tmpPath("stk.csv")));
  EXPECT_EQ(readFile("stk.csv").split("\r\n").mid(1, 2),
            QStringList({"'A1','螺絲,M3','2024/03/15 08:05:09'", "'A2','',NULL"}));
}

// The header is compared in upper case because backends differ in the case of names, and the rno
// column is not written. Each line ends in CR LF, so splitting leaves an empty last piece, which
// makes the count 4.
TEST_P(ImportExport, RowSetWrittenAsLoadableValues) {
  addMaterials();
  auto rs = cnn->Execute("SELECT rno, STKNo, STKName, LastQty, BuyDate FROM STK ORDER BY STKNo");
  ASSERT_TRUE(SaveRST2CSV(*rs, tmpPath("stk.csv")));
  QStringList lines = readFile("stk.csv").split("\r\n");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].toUpper(), "STKNO,STKNAME,LASTQTY,BUYDATE");    // rno left out
  EXPECT_EQ(lines[1], "'A1','螺絲,M3',12.5,'2024/03/15 08:05:09'");  // text as QuoteStr writes it
  // For A2 the NULL name turns into '' and the NULL quantity into 0, while the NULL date stays
  // NULL.
  EXPECT_EQ(lines[2], "'A2','',0,NULL");
  EXPECT_EQ(lines[3], "");

  // Values without commas load again as they were.
  rs = cnn->Execute("SELECT STKNo, LastQty, BuyDate FROM STK ORDER BY STKNo");
  ASSERT_TRUE(SaveRST2CSV(*rs, tmpPath("stk2.csv")));
  cnn->Execute("DELETE FROM STK");
  long count = 0;
  ASSERT_TRUE(LoadTextToDB(tmpPath("stk2.csv"), "STK", count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(scalar(*cnn, "SELECT LastQty FROM STK WHERE STKNo = 'A1'"), "12.5");
  EXPECT_EQ(scalar(*cnn, "SELECT BuyDate FROM STK WHERE STKNo = 'A1'"), "2024/03/15 08:05:09");
  EXPECT_EQ(scalar(*cnn, "SELECT LastQty FROM STK WHERE STKNo = 'A2'"), "0");
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// An empty row set returns false and creates no file. With the third argument true the second call
// appends to the file and writes its own header again, giving two header lines; a folder that does
// not exist makes the call fail.
TEST_P(ImportExport, EmptyRowSetWritesNothingAndAppendAddsAHeader) {
  auto none = cnn->Execute("SELECT STKNo FROM STK");
  EXPECT_FALSE(SaveRST2CSV(*none, tmpPath("none.csv")));
  EXPECT_FALSE(QFile::exists(tmpPath("none.csv")));

  addMaterials();
  auto rs = cnn->Execute("SELECT STKNo FROM STK WHERE STKNo = 'A1'");
  ASSERT_TRUE(SaveRST2CSV(*rs, tmpPath("two.csv")));
  rs = cnn->Execute("SELECT STKNo FROM STK WHERE STKNo = 'A2'");
  ASSERT_TRUE(SaveRST2CSV(*rs, tmpPath("two.csv"), true));
  EXPECT_EQ(readFile("two.csv").toUpper(), "STKNO\r\n'A1'\r\nSTKNO\r\n'A2'\r\n");
  EXPECT_FALSE(SaveRST2CSV(*none, tmpPath("nofolder/x.csv")));
  EXPECT_TRUE(ui.boxes.isEmpty());  // an empty row set is no error
}

// DumpTable takes a derived table, writes fields separated by tabs with NULL as nothing and each
// row ending in CR LF, stores text as code page 950 bytes and sets elapsed to a value of 0 or
// more.
TEST_P(ImportExport, DumpWritesTabSeparatedLines) {
  addMaterials();
  qint64 elapsed = -1;
  ASSERT_TRUE(DumpTable(*cnn, "(SELECT STKNo, STKName, BuyDate FROM STK ORDER BY STKNo) t",
                        tmpPath("dump.txt"), &elapsed));
  EXPECT_GE(elapsed, 0);
  EXPECT_EQ(readFile("dump.txt"), "A1\t螺絲,M3\t2024/03/15 08:05:09\r\nA2\t\t\r\n");
  QFile f(tmpPath("dump.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains(toCp950("螺絲")));  // code page 950 bytes

  // A dump that stops (a NULL first field) leaves the old file whole, not a part of the new.
  writeFile("dump2.txt", "old\r\n");
  EXPECT_FALSE(DumpTable(*cnn, "(SELECT STKName FROM STK ORDER BY STKNo) t", tmpPath("dump2.txt")));
  EXPECT_EQ(readFile("dump2.txt"), "old\r\n");
  EXPECT_EQ(reportedLabels(ui), QStringList({"DumpTable"}));
}

// Skipped unless an 8 KiB tmpfs can be mounted. Both writers fail, each reports once, both files
// keep their old content and no other file is left in the folder.
TEST_P(ImportExport, AFullDiskKeepsTheOldFileAndSaysSo) {
  ScopedTmpfs disk(tmpPath("small"), "size=8k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  // 300 rows of a 6-character key and a 60-character name come to about 20 000 bytes, well over
  // the 8 KiB the disk holds.
  const QString name = QString("x").repeated(60);
  for (int i = 0; i < 300; ++i)
    cnn->Execute(QString("INSERT INTO STK (STKNo, STKName) VALUES ('%1', '%2')")
                     .arg(i, 6, 10, QChar('0'))
                     .arg(name));
  writeFile("small/dump.txt", "old\r\n");
  writeFile("small/rows.csv", "old\r\n");
  EXPECT_FALSE(DumpTable(*cnn, "(SELECT STKNo, STKName FROM STK) t", tmpPath("small/dump.txt")));
  auto rs = cnn->Execute("SELECT STKNo, STKName FROM STK");
  EXPECT_FALSE(SaveRST2CSV(*rs, tmpPath("small/rows.csv"), true));
  EXPECT_EQ(readFile("small/dump.txt"), "old\r\n");
  EXPECT_EQ(readFile("small/rows.csv"), "old\r\n");
  EXPECT_EQ(reportedLabels(ui), QStringList({"DumpTable", "SaveRST2CSV"}));
  EXPECT_EQ(QDir(tmpPath("small")).entryList(QDir::Files), QStringList({"dump.txt", "rows.csv"}));
}

// Every test of the fixture runs once for each backend in MAT_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Db, ImportExport, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat::test
