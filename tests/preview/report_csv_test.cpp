// The report's CSV file: cells a spreadsheet would run as formulas, the two encodings and
// what code page 950 cannot hold, and the system's reason when the file cannot be written.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "forms/xlsx_book.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "preview/report_xlsx.h"
#include "report/page_render.h"
#include "report/print_doc.h"
#include "report/report_csv.h"
#include "support/fixtures.h"
#include "support/scoped_tmpfs.h"
#include "support/xlsx_read.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

TEST(ReportCsvField, FormulaCellsStayTextAndPrintedNumbersStayNumbers) {
  struct Case {
    QString cell;
    QString field;
  };
  const Case cases[] = {
      {u"=1+1"_s, u"'=1+1"_s},
      {u"+cmd|' /C calc'!A0"_s, u"'+cmd|' /C calc'!A0"_s},
      {u"-2+3"_s, u"'-2+3"_s},
      {u"@SUM(A1:A9)"_s, u"'@SUM(A1:A9)"_s},
      {u"\t=1"_s, u"'\t=1"_s},
      {u"\r=1"_s, u"\"'\r=1\""_s},  // quoted for its CR as well
      {u"=HYPERLINK(\"x\",\"y\")"_s, u"\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""_s},
      {u"-"_s, u"'-"_s},
      {u"-12.5"_s, u"-12.5"_s},  // a price the report printed
      {u"+3"_s, u"+3"_s},
      {u"-.5"_s, u"'-.5"_s},  // no number of the program's form
      {u"-1,234.50"_s, u"\"-1,234.50\""_s},
      {u"-1e5"_s, u"'-1e5"_s},
      {u"-5 "_s, u"'-5 "_s},
      {u"-12.5x"_s, u"'-12.5x"_s},
      {u"a=b"_s, u"a=b"_s},  // only the first character counts
      {u" =1"_s, u" =1"_s},
      {u"物料"_s, u"物料"_s},
      {QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.cell), c.field) << c.cell.toStdString();
}

// The same cells in the report's spreadsheet file: formula text is a string cell (an
// inline string), never a formula; a number the program types is a number cell.
TEST(ReportXlsxCells, FormulaTextIsAStringCellAndTypedNumbersStayNumbers) {
  QTemporaryDir tmp;
  FlexGrid grid;
  grid.setRows(0);
  grid.setCols(4);
  grid.appendRow({u"物料"_s, u"名稱"_s, u"規格"_s, u"數量"_s});  // the heading
  grid.appendRow({u"=1+1"_s, u"-2+3"_s, u"@SUM(A1)"_s, u"-12"_s});
  grid.appendRow(
      {u"\t=1"_s, u"+cmd|' /C calc'!A0"_s, u"=HYPERLINK(\"http://x\",\"y\")"_s, u"+3"_s});
  const QString path = tmp.filePath(u"cells.xlsx"_s);
  writeKeptLinesXlsx(grid, path);
  const test::XlsxRead x = test::readXlsx(path);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  test::expectXlsxCells(x, {{"A2", "inlineStr", "=1+1", "General"},
                            {"B2", "inlineStr", "-2+3", "General"},
                            {"C2", "inlineStr", "@SUM(A1)", "General"},
                            {"D2", "n", "-12", "General"},
                            {"A3", "inlineStr", "\t=1", "General"},
                            {"B3", "inlineStr", "+cmd|' /C calc'!A0", "General"},
                            {"C3", "inlineStr", "=HYPERLINK(\"http://x\",\"y\")", "General"},
                            {"D3", "n", "3", "General"}});
}

class ReportCsvTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    grid.setRows(0);
    grid.setCols(3);
    grid.appendRow({u"物料資料列印"_s, u"堃"_s, u"们"_s});
    grid.appendRow({u"A01"_s, u"😀 笑臉"_s, u"𠀀"_s});
    grid.appendRow({u"=1+1"_s, u"-12.5"_s, u"堃"_s});
  }
  QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  FlexGrid grid;
};

TEST_F(ReportCsvTest, Cp950CountsWhatItCannotHoldAndUtf8KeepsEverything) {
  const QString big5 = tmpPath(u"big5.csv"_s);
  const CsvLoss loss = writeKeptLinesCsv(grid, big5);
  EXPECT_EQ(loss.count, 5);
  EXPECT_EQ(loss.first, u"堃"_s);
  EXPECT_EQ(fromCp950(bytesOf(big5)), u"物料資料列印,?,?\r\nA01,? 笑臉,?\r\n'=1+1,-12.5,?\r\n"_s);
  EXPECT_EQ(csvLossNotice(loss),
            u"5 個字元無法以 Big5 (CP950) 儲存，已存為「?」，第一個：堃；要保留請存成 UTF-8 CSV"_s);

  const QString utf8 = tmpPath(u"utf8.csv"_s);
  const CsvLoss none = writeKeptLinesCsv(grid, utf8, CsvEncoding::Utf8Bom);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(csvLossNotice(none).isEmpty());
  const QByteArray bytes = bytesOf(utf8);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
            u"物料資料列印,堃,们\r\nA01,😀 笑臉,𠀀\r\n'=1+1,-12.5,堃\r\n"_s);
}

// Without the code page 950 converter a Big5 CSV is refused and the old file stays
// whole; a UTF-8 CSV is written all the same.
TEST_F(ReportCsvTest, ABig5CsvWithoutItsConverterIsRefusedAndTheOldFileKept) {
  const QString path = tmpPath(u"list.csv"_s);
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old list\r\n");
  }
  struct Restore {
    ~Restore() { detail::useCp950ConverterName(nullptr); }
  } restore;
  detail::useCp950ConverterName("NO-SUCH-CODE-PAGE");
  try {
    writeKeptLinesCsv(grid, path);
    ADD_FAILURE() << "written";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), errInvalidCall);
    EXPECT_TRUE(e.description().contains(u"Big5 (CP950)"_s)) << e.description().toStdString();
  }
  EXPECT_EQ(bytesOf(path), QByteArray("old list\r\n"));
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"list.csv"_s});
  const QString utf8 = tmpPath(u"utf8.csv"_s);
  EXPECT_EQ(writeKeptLinesCsv(grid, utf8, CsvEncoding::Utf8Bom).count, 0);
  EXPECT_TRUE(bytesOf(utf8).startsWith("\xEF\xBB\xBF\xE7\x89\xA9"));
}

// Each way a file cannot be written gives the program's text with the system's reason
// after it, for the CSV file and for the PDF pages; the old file, if any, stays whole.
TEST_F(ReportCsvTest, AFileThatCannotBeWrittenSaysWhyTheSystemRefused) {
  PrintDoc doc;
  doc.startDoc();
  doc.text(u"物料資料列印"_s);
  doc.endDoc();
  for (int i = 0; i < 3000; ++i)
    grid.appendRow({u"A%1"_s.arg(i), u"六角螺栓 M6 x 20"_s, u"永豐五金行"_s});

  ASSERT_TRUE(QDir(tmp.path()).mkdir(u"folder.csv"_s));
  test::ScopedTmpfs full(tmpPath(u"full"_s), "size=16k");
  test::ScopedTmpfs readOnly(tmpPath(u"ro"_s), "size=16k", true);
  const bool root = ::geteuid() == 0;
  QDir().mkpath(tmpPath(u"locked"_s));
  QFile::setPermissions(tmpPath(u"locked"_s), QFile::ReadOwner | QFile::ExeOwner);

  struct Case {
    const char* what;
    QString path;
    int reason;
    QString where;  // the folder or file the reason is about
    bool runs;
  };
  const QString longName = QString(300, u'x') + u".csv"_s;
  const Case cases[] = {
      {"no such folder", tmpPath(u"no/such/list.csv"_s), ENOENT, tmpPath(u"no"_s), true},
      {"is a folder", tmpPath(u"folder.csv"_s), EISDIR, tmpPath(u"folder.csv"_s), true},
      {"name too long", tmpPath(longName), ENAMETOOLONG, tmpPath(longName), true},
      {"permission denied", tmpPath(u"locked/list.csv"_s), EACCES, tmpPath(u"locked"_s), !root},
      {"read-only file system", tmpPath(u"ro/list.csv"_s), EROFS, tmpPath(u"ro"_s),
       readOnly.mounted()},
      {"no space left", tmpPath(u"full/list.csv"_s), ENOSPC, tmpPath(u"full/list.csv"_s),
       full.mounted()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.runs) continue;  // needs root (a mount) or a user the file rights hold back
    const QString reason = systemReason(c.reason);
    try {
      writeKeptLinesCsv(grid, c.path);
      ADD_FAILURE() << "written";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), errPathFileAccess);
      EXPECT_TRUE(e.description().startsWith(u"Path/File access error"_s))
          << e.description().toStdString();
      EXPECT_TRUE(e.description().contains(reason)) << e.description().toStdString();
    }
    if (c.reason == ENOSPC) continue;  // the PDF of one line fits
    try {
      writePdf(doc, c.path);
      ADD_FAILURE() << "written";
    } catch (const RunError& e) {
      EXPECT_TRUE(e.description().contains(reason)) << e.description().toStdString();
    }
  }
  if (full.mounted()) {
    // Pages that do not fit: the disk's reason, not the printer's.
    PrintDoc pages;
    pages.startDoc();
    for (int i = 0; i < 4000; ++i)
      pages.text(u"物料資料列印 第 %1 行 六角螺栓 M6 x 20 永豐五金行\r\n"_s.arg(i));
    pages.endDoc();
    try {
      writePdf(pages, tmpPath(u"full/list.pdf"_s));
      ADD_FAILURE() << "written";
    } catch (const RunError& e) {
      EXPECT_TRUE(e.description().contains(systemReason(ENOSPC))) << e.description().toStdString();
    }
    // The half-written files are gone.
    EXPECT_EQ(QDir(tmpPath(u"full"_s)).entryList(QDir::Files | QDir::Hidden), QStringList());
  }
  QFile::setPermissions(tmpPath(u"locked"_s),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
}  // namespace mat
