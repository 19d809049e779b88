// The report windows: kept lines and their CSV file, saving, navigation by mouse and
// keys, the zoom toggle, the print dialog's absence, and the page stamps of frmPrint,
// frmPrintSign and frmVSP7.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/clock.h"
#include "app/globals.h"
#include "db/client.h"
#include "db/schema.h"
#include "forms/flex_grid.h"
#include "platform/cp950.h"
#include "platform/program_info.h"
#include "platform/settings_store.h"
#include "platform/ui_services.h"
#include "preview/frm_print.h"
#include "preview/frm_print_sign.h"
#include "preview/frm_vsp7.h"
#include "preview/preview_test_support.h"
#include "report/print_doc.h"
#include "report/report_csv.h"
#include "support/cups_queue.h"
#include "support/db_fixture.h"
#include "support/fixtures.h"
#include "text/text_control.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;
using test::kHeading;
using test::kLayout;

// A report of `rows` material rows on a report window, built as the print button does.
void buildReport(ReportWindow& w, int rows, const QString& title = u"物料資料列印"_s) {
  // Builds the document the way the print button does.
  w.fvHeader = title;
  w.vsp->startDoc();
  w.ResetPage(20);
  // Each printed line is also kept with AddFGLine. The kept lines are what the CSV save writes: 3
  // lines plus one per row.
  w.AddFGLine(title);
  w.vsp->text(u"最近進貨日期 ：2004/05/01 - 2004/05/07\r\n"_s);
  w.AddFGLine(u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s);
  // The separators are set before the heading and rows are kept. AddFGLine splits at the
  // separators in force at that moment, and under the window's default "#;" each row would stay
  // one cell.
  w.vsp->setTableSeparators(u"|;"_s);
  w.vsp->setTextAlign(TextAlign::Center);
  w.vsp->addTable(kLayout, QString(), kHeading, QColor(), QColor(Qt::yellow));
  w.AddFGLine(kHeading);
  for (int i = 0; i < rows; ++i) {
    // The row number is padded to four digits: i = 7 gives "A0007".
    const QString row =
        u"A%1|六角螺栓|M6|支|12.5|2004/05/03|永豐五金行|;"_s.arg(i, 4, 10, QChar(u'0'));
    w.vsp->addTable(kLayout, kHeading, row, QColor(Qt::yellow), QColor(), true);
    w.AddFGLine(row);
  }
  w.vsp->endDoc();
}

// Reads the file as code page 950 and splits it at CRLF. The empty piece after the final CRLF is
// dropped, and a file that cannot be opened gives an empty list.
QStringList csvLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = fromCp950(f.readAll()).split(u"\r\n"_s);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// gvCustName is the company heading that the page stamps print, as StampsOfEveryPage checks.
class ReportWindowTest : public test::PrintWindowTest {
 protected:
  void SetUp() override {
    PrintWindowTest::SetUp();
    gvCustName = u"示範公司"_s;
  }
};

// ResetPage(20) gives 20 columns and shows the save button. Each AddFGLine splits at the current
// separators and drops only one trailing row end, so "A|B;;" keeps "B;". An empty line still adds
// a row. ResetPage() with no argument goes back to 100 columns, no rows, a hidden save button and
// "#;".
TEST_F(ReportWindowTest, KeptLinesFollowTheSeparatorsOfTheMoment) {
  w->vsp->startDoc();
  w->ResetPage(20);
  EXPECT_EQ(w->fgList->cols(), 20);
  EXPECT_FALSE(w->cmdSaveDoc->isHidden());
  w->AddFGLine(u"X|Y;"_s);  // the window's own "#;": one cell
  w->vsp->setTableSeparators(u"|;"_s);
  w->AddFGLine(u"A|B;"_s);
  w->AddFGLine(u"A|B;;"_s);
  w->AddFGLine(QString());
  ASSERT_EQ(w->fgList->rows(), 4);
  EXPECT_EQ(w->fgList->textMatrix(0, 0), u"X|Y"_s);
  EXPECT_EQ(w->fgList->textMatrix(1, 0), u"A"_s);
  EXPECT_EQ(w->fgList->textMatrix(1, 1), u"B"_s);
  EXPECT_EQ(w->fgList->textMatrix(2, 1), u"B;"_s);
  EXPECT_EQ(w->fgList->textMatrix(3, 0), QString());
  w->ResetPage();
  EXPECT_EQ(w->fgList->cols(), 100);
  EXPECT_EQ(w->fgList->rows(), 0);
  EXPECT_TRUE(w->cmdSaveDoc->isHidden());
  EXPECT_EQ(w->vsp->tableSeparators(), u"#;"_s);
}

// ResetPage(4) fixes four columns, so the one-cell line "x" is padded to "x,,,". A field holding a
// comma or a quote is quoted, and each inner quote is doubled.
TEST_F(ReportWindowTest, SaveCsvWritesEveryColumnQuotedWhereNeeded) {
  w->vsp->startDoc();
  w->ResetPage(4);
  w->vsp->setTableSeparators(u"|;"_s);
  w->AddFGLine(u"物料|a,b|say \"hi\";"_s);
  w->AddFGLine(u"x"_s);
  w->fvHeader = u"物料資料列印"_s;
  // The folder with or without its separator, written either way.
  for (const QString& folder : {tmp.path(), tmp.path() + u"/"_s, tmp.path() + u"\\"_s}) {
    QFile::remove(tmpPath(u"Rep.CSV"_s));
    // The name is given without an extension, and ".CSV" is added to it.
    w->SaveCSV(folder, u"Rep"_s);
    EXPECT_EQ(csvLines(tmpPath(u"Rep.CSV"_s)),
              (QStringList{u"物料,\"a,b\",\"say \"\"hi\"\"\","_s, u"x,,,"_s}))
        << folder.toStdString();
  }
  QFile f(tmpPath(u"Rep.CSV"_s));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file is code page 950, not UTF-8.
  EXPECT_TRUE(f.readAll().startsWith(toCp950(u"物料"_s)));
  w->SaveCSV(tmp.path());  // the title names the file
  EXPECT_TRUE(QFile::exists(tmpPath(u"物料資料列印.CSV"_s)));
  w->fvHeader.clear();
  // With no title there is no name: neither this call nor the one into a missing folder writes a
  // file or shows a box.
  w->SaveCSV(tmp.path());
  w->SaveCSV(tmpPath(u"missing"_s), u"Rep2"_s);
  EXPECT_FALSE(QFile::exists(tmpPath(u"missing/Rep2.CSV"_s)));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(ReportWindowTest, SaveButtonsWriteOnlyAChosenPath) {
  DeleteSetting(programName(), u"ReportSave"_s);
  buildReport(*w, 80);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // The first dialog opens in the documents folder (here the home folder, which has
  // none) on the title with the file type's extension; cancelled, nothing is written.
  const QString csvFilter = u"csv檔案(*.csv)|*.csv|UTF-8 csv檔案(*.csv)|*.csv|所有檔案|*.*|"_s;
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  // The setting is deleted first, so the first dialog opens in the home folder on the title plus
  // the type's extension. It is cancelled here, and tmp stays empty.
  EXPECT_EQ(dialogs, QStringList{csvFilter + u" / "_s + QDir::homePath() + u"/物料資料列印.csv"_s});
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());
  answer = tmpPath(u"list.csv"_s);
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  const QStringList lines = csvLines(answer);
  // 83 = title + date line + heading + 80 rows.
  ASSERT_EQ(lines.size(), 83);
  // 20 columns mean 19 commas even on the one-cell title line.
  EXPECT_EQ(lines[0], u"物料資料列印"_s + QString(19, u','));
  EXPECT_EQ(lines[2].count(u','), 19);
  // The extension of the type chosen is added to a name without one, also inside a
  // folder with a dot in its name; the next dialog opens where the last file went.
  ASSERT_TRUE(QDir(tmp.path()).mkdir(u"v1.2"_s));
  // "list" gets ".pdf" added. In "v1.2/list", the dot in the folder name is not taken for an
  // extension.
  for (const QString& name : {tmpPath(u"list"_s), tmpPath(u"v1.2/list"_s)}) {
    answer = name;
    QTest::mouseClick(w->cmdSavePdf, Qt::LeftButton);
    EXPECT_TRUE(dialogs.last().startsWith(u"PDF"_s));
    EXPECT_EQ(test::pdfPageCount(name + u".pdf"_s), w->vsp->pageCount()) << name.toStdString();
  }
  // The second dialog opened in tmp, where the first PDF went.
  EXPECT_TRUE(dialogs.last().endsWith(u" / "_s + tmp.path() + u"/物料資料列印.pdf"_s))
      << dialogs.last().toStdString();
  answer = tmpPath(u"v1.2/kept"_s);
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  // The CSV dialog opens in v1.2, where the last file of any type went, again on the title.
  EXPECT_TRUE(dialogs.last().endsWith(u" / "_s + tmpPath(u"v1.2/物料資料列印.csv"_s)))
      << dialogs.last().toStdString();
  EXPECT_EQ(csvLines(tmpPath(u"v1.2/kept.csv"_s)).size(), 83);

  // Cancelled with a title holding "/": nothing is written, in the folder the program
  // stands in neither.
  ASSERT_TRUE(QDir(tmp.path()).mkdir(u"A"_s));
  const QString here = QDir::currentPath();
  // tmp becomes the current folder, so a relative write under "A/B 清單" would land in tmp/A. The
  // empty file list below proves that none did.
  QDir::setCurrent(tmp.path());
  w->fvHeader = u"A/B 清單"_s;
  answer.clear();
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  QDir::setCurrent(here);
  // The "/" in the title becomes "-" in the suggested name.
  EXPECT_TRUE(dialogs.last().endsWith(u"/A-B 清單.csv"_s)) << dialogs.last().toStdString();
  EXPECT_EQ(QDir(tmpPath(u"A"_s)).entryList(QDir::Files), QStringList());
  w->fvHeader.clear();
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  // An empty title suggests the program name followed by "報表輸出".
  EXPECT_TRUE(dialogs.last().endsWith(u"/"_s + programName() + u"報表輸出.csv"_s))
      << dialogs.last().toStdString();
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A save never replaces a database: one the program has open, whatever the spelling of
// its path, or any file whose first bytes make it one. The file stays as it was.
TEST_F(ReportWindowTest, SaveButtonsRefuseADatabaseFile) {
  buildReport(*w, 5);
  const QString open = tmpPath(u"DAT/MAT318.MDB"_s);
  ASSERT_TRUE(QDir().mkpath(tmpPath(u"DAT"_s)));
  createDatabaseFile(open);
  Connection cnn;
  cnn.Open(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + open + u";"_s);
  const QString closed = tmpPath(u"other.db"_s);
  createDatabaseFile(closed);
  const QString jet = tmpPath(u"copy.MDB"_s);
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(MAT318_SOURCE_TREE) + u"/tests/data/jet/OXMSG.MDB"_s, jet));
  // A link with a harmless name that points at the open database.
  ASSERT_TRUE(QFile::link(open, tmpPath(u"link.csv"_s)));
  const struct {
    const char* name;
    QString chosen;
    QString shown;  // the start of the box's reason
  } cases[] = {
      {"the open database", open, open + u" 是程式開啟中的資料庫"_s},
      {"the open database by another spelling", tmpPath(u"DAT/../DAT/./MAT318.MDB"_s),
       u"是程式開啟中的資料庫"_s},
      {"a link to the open database", tmpPath(u"link.csv"_s), u"是程式開啟中的資料庫"_s},
      {"a SQLite file not open", closed, closed + u" 是資料庫檔案（a SQLite database）"_s},
      {"an Access file", jet, jet + u" 是資料庫檔案（an Access (Jet 4) database）"_s},
  };
  // Every save button is tried on every case. Each try shows exactly one box holding the case's
  // reason, and the chosen file's bytes match what was read before the click.
  for (QPushButton* button : {w->cmdSaveDoc, w->cmdSavePdf, w->cmdSaveXlsx}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(button->objectName().toStdString() + ": " + c.name);
      ui.boxes.clear();
      QFile before(c.chosen);
      ASSERT_TRUE(before.open(QIODevice::ReadOnly));
      const QByteArray bytes = before.readAll();
      answer = c.chosen;
      QTest::mouseClick(button, Qt::LeftButton);
      ASSERT_EQ(ui.boxes.size(), 1);
      EXPECT_TRUE(ui.boxes[0].text.contains(c.shown)) << ui.boxes[0].text.toStdString();
      QFile after(c.chosen);
      ASSERT_TRUE(after.open(QIODevice::ReadOnly));
      EXPECT_EQ(after.readAll(), bytes);
    }
  }
  // A plain file of the same name as a database elsewhere is written.
  ui.boxes.clear();
  // The name only contains the database's name, and the file is plain and new, so it is written
  // without a box.
  answer = tmpPath(u"MAT318.MDB.csv"_s);
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_TRUE(QFile::exists(answer));
}

// The save button's second file type keeps every character (UTF-8 after a byte-order
// mark); the suite's code page writes "?" for what it cannot hold and says so once.
TEST_F(ReportWindowTest, SaveButtonKeepsEveryCharacterInUtf8OrSaysWhatCp950Lost) {
  w->fvHeader = u"物料資料列印"_s;
  w->vsp->startDoc();
  // Three columns, so the two lines save without padding.
  w->ResetPage(3);
  w->vsp->setTableSeparators(u"|;"_s);
  w->AddFGLine(u"A0001|堃記五金|😀;"_s);
  w->AddFGLine(u"A0002|𠀀號|螺栓;"_s);
  w->vsp->endDoc();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

  answer = tmpPath(u"big5.csv"_s);
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  // 堃, 😀 and 𠀀 cannot be held in code page 950, which makes 3 characters. 😀 counts once though it
  // is two UTF-16 units. Each one becomes "?", and the box names 堃 as the first.
  EXPECT_EQ(csvLines(answer), (QStringList{u"A0001,?記五金,?"_s, u"A0002,?號,螺栓"_s}));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text,
            u"3 個字元無法以 Big5 (CP950) 儲存，已存為「?」，第一個：堃；要保留請存成 UTF-8 CSV"_s);
  EXPECT_EQ(ui.boxes[0].style, vbInformation);

  answer = tmpPath(u"utf8.csv"_s);
  // Type 2 is the second filter, the UTF-8 CSV.
  answerType = 2;
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  QFile f(answer);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), u"\uFEFFA0001,堃記五金,😀\r\nA0002,𠀀號,螺栓\r\n"_s.toUtf8());
  // The box count is still 1, from the Big5 save.
  EXPECT_EQ(ui.boxes.size(), 1);  // nothing lost, nothing said
}

TEST_F(ReportWindowTest, NavigationByButtonsAndKeysStaysWithinThePages) {
  buildReport(*w, 130);
  const int pages = w->vsp->pageCount();
  ASSERT_GE(pages, 3);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  EXPECT_EQ(w->lblPage->text(), u"第 1 / %1 頁"_s.arg(pages));
  // On page 1, Previous stays on page 1. On the last page, Next stays on the last page, and the
  // label shows the page out of the total.
  QTest::mouseClick(w->cmdPrevious, Qt::LeftButton);
  EXPECT_EQ(w->vspView->previewPage(), 1);
  QTest::mouseClick(w->cmdNext, Qt::LeftButton);
  EXPECT_EQ(w->vspView->previewPage(), 2);
  QTest::mouseClick(w->cmdLast, Qt::LeftButton);
  EXPECT_EQ(w->vspView->previewPage(), pages);
  QTest::mouseClick(w->cmdNext, Qt::LeftButton);
  EXPECT_EQ(w->vspView->previewPage(), pages);
  EXPECT_EQ(w->lblPage->text(), u"第 %1 / %1 頁"_s.arg(pages));
  // PageUp, Home and PageDown move the same way the buttons do.
  QTest::keyClick(w.get(), Qt::Key_PageUp);
  EXPECT_EQ(w->vspView->previewPage(), pages - 1);
  QTest::keyClick(w.get(), Qt::Key_Home);
  EXPECT_EQ(w->vspView->previewPage(), 1);
  QTest::keyClick(w.get(), Qt::Key_PageDown);
  EXPECT_EQ(w->vspView->previewPage(), 2);
  QTest::mouseClick(w->cmdFirst, Qt::LeftButton);
  EXPECT_EQ(w->vspView->previewPage(), 1);
  // A click on the button bar toggles the zoom; Esc hides the window.
  EXPECT_TRUE(w->vspView->zoomWholePage());
  // A click near the right end of the button bar leaves whole-page zoom for 80 percent.
  QTest::mouseClick(w->vsFrame, Qt::LeftButton, {}, QPoint(w->vsFrame->width() - 300, 5));
  EXPECT_FALSE(w->vspView->zoomWholePage());
  EXPECT_EQ(w->vspView->zoomPercent(), 80);
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// With no pages, cmdSetupPrinter never calls printDialog. Once 150 lines make 3 pages, the dialog
// is offered the range 1 to 3, and returning false prints nothing.
TEST_F(ReportWindowTest, ChoosingAPrinterWithoutPagesOpensNoDialog) {
  int asked = 0;
  w->printDialog = [&](QPrinter&, int& from, int& to) {
    ++asked;
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    return false;  // cancelled: nothing printed
  };
  w->show();
  QTest::mouseClick(w->cmdSetupPrinter, Qt::LeftButton);
  EXPECT_EQ(asked, 0);
  w->vsp->startDoc();
  w->vsp->text(u"1\n"_s.repeated(150));
  w->vsp->endDoc();
  ASSERT_EQ(w->vsp->pageCount(), 3);
  QTest::mouseClick(w->cmdSetupPrinter, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(ReportWindowTest, StampsOfEveryPage) {
  buildReport(*w, 130);
  const int pages = w->vsp->pageCount();
  const PrintDoc& d = *w->vsp;
  for (int n = 1; n <= pages; ++n) {
    // The company heading sits at top 400, centred between the margins to within 2 units.
    const auto heading = test::findText(d, n, u"示範公司"_s);
    ASSERT_TRUE(heading) << "page " << n;
    EXPECT_EQ(heading->rect.top(), 400);
    EXPECT_NEAR(heading->rect.center().x(),
                (d.marginLeft() + d.pageWidth() - d.marginRight()) / 2.0, 2);
    const auto title = test::findText(d, n, u"物料資料列印"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->rect.top(), 700);
    // 300 pixels for 15 points is 20 per point. The page number's 160 is 8 points on the same
    // scale.
    EXPECT_EQ(d.fonts()[title->font].pixelSize(), 300);  // 15 points
    EXPECT_TRUE(d.fonts()[title->font].bold());
    const auto time = test::findText(d, n, u"列印時間: 2004/05/07 09:30:05"_s);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->rect.top(), 900);
    // The print time ends at the right margin.
    EXPECT_NEAR(time->rect.left() + time->rect.width(), d.pageWidth() - d.marginRight(), 1);
    const auto number = test::findText(d, n, u"頁次:%1/%2"_s.arg(n).arg(pages));
    ASSERT_TRUE(number);
    // The page number sits 150 below the start of the bottom band, which begins 1000 above the
    // page's bottom edge.
    EXPECT_EQ(number->rect.top(), d.pageHeight() - 1000 + 150);
    EXPECT_EQ(d.fonts()[number->font].pixelSize(), 160);  // 8 points
  }
}

TEST_F(ReportWindowTest, SignedWindowStampsLogoSignatureAndNumber) {
  frmPrintSign s;
  // 70 characters: 5 for "部門主管:", 29 spaces, 5 for "單位主管:", 27 spaces and 4 for "製表人:".
  EXPECT_EQ(s.fvSignLine.size(), 70);
  EXPECT_EQ(s.fvSignLine,
            u"部門主管:"_s + QString(29, u' ') + u"單位主管:"_s + QString(27, u' ') + u"製表人:"_s);
  s.vsp->startDoc();
  s.ResetPage(20);
  s.vsp->text(u"一頁"_s);
  s.vsp->endDoc();
  const PrintDoc& d = *s.vsp;
  ASSERT_EQ(d.pageCount(), 1);
  const auto logo = test::primsOf(d, 1, PagePrim::Picture);
  ASSERT_EQ(logo.size(), 1u);
  EXPECT_EQ(logo[0]->rect, QRect(800, 500, 480, 480));
  const auto sign = test::findText(d, 1, s.fvSignLine);
  ASSERT_TRUE(sign);
  // The signature line takes the page number's usual place at +150 on the left margin, and the
  // number moves down to +600.
  EXPECT_EQ(sign->rect.top(), d.pageHeight() - 1000 + 150);
  EXPECT_EQ(sign->rect.left(), d.marginLeft());
  const auto number = test::findText(d, 1, u"頁次:1/1"_s);
  ASSERT_TRUE(number);
  EXPECT_EQ(number->rect.top(), d.pageHeight() - 1000 + 600);
  // An empty signature line leaves the number where it stands.
  s.fvSignLine.clear();
  s.vsp->startDoc();
  s.vsp->endDoc();
  // A cleared signature line still leaves the number at +600.
  EXPECT_EQ(test::findText(*s.vsp, 1, u"頁次:1/1"_s)->rect.top(), d.pageHeight() - 1000 + 600);
}

TEST_F(ReportWindowTest, TextWindowStampsAndPaperType) {
  frmVSP7 v;
  v.fvHeader = u"清單"_s;
  PlainTextControl text;
  text.value = u"行\r\n"_s.repeated(130);
  // 130 lines make 3 pages.
  v.PrintTXT(text);
  ASSERT_EQ(v.vsp->pageCount(), 3);
  EXPECT_EQ(v.vsp->orientation(), PrintDoc::Portrait);
  for (int n = 1; n <= 3; ++n) {
    const auto company = test::findText(*v.vsp, n, u"示範公司"_s);
    const auto time = test::findText(*v.vsp, n, u"列印時間: 2004/05/07 09:30:05"_s);
    ASSERT_TRUE(company && time);
    EXPECT_EQ(company->rect.top(), 400);
    // Unlike frmPrint, the company and the time share one line at top 400.
    EXPECT_EQ(time->rect.top(), 400);
    EXPECT_TRUE(test::findText(*v.vsp, n, u"頁次:%1/3"_s.arg(n)));
    EXPECT_TRUE(test::findText(*v.vsp, n, u"清單"_s));
  }
  struct Case {
    std::optional<QString> paper;
    PrintDoc::Orientation want;
  };
  // Only the exact spelling "Landscape" turns the page. Other casings and no paper value give
  // portrait.
  for (const Case& c :
       {Case{u"Landscape"_s, PrintDoc::Landscape}, Case{u"LANDSCAPE"_s, PrintDoc::Portrait},
        Case{u"landscape"_s, PrintDoc::Portrait}, Case{std::nullopt, PrintDoc::Portrait}}) {
    v.PrintTXT(text, c.paper);
    EXPECT_EQ(v.vsp->orientation(), c.want);
  }
  // A file in code page 950; a missing one is reported.
  QFile f(tmpPath(u"a.txt"_s));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(toCp950(u"檔案內容\r\n第二行"_s));
  f.close();
  // The file is read as code page 950.
  v.PrintFile(tmpPath(u"a.txt"_s));
  EXPECT_TRUE(test::findText(*v.vsp, 1, u"檔案內容"_s));
  EXPECT_TRUE(ui.boxes.isEmpty());
  v.PrintFile(tmpPath(u"none.txt"_s));
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_TRUE(ui.boxes[0].text.contains(u"(PrintFile)"_s));
  // A missing file shows one box naming PrintFile, with 53 in its text.
  EXPECT_TRUE(ui.boxes[0].text.contains(u"53"_s));
}

TEST_F(ReportWindowTest, PrintTxtOnThePreviewWindowShowsIt) {
  PlainTextControl text;
  text.value = u"備忘"_s;
  // On the preview window, PrintTXT also shows the window, sets the 1200 left margin and sets 45
  // percent zoom.
  w->PrintTXT(text, u"Landscape"_s);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->vsp->orientation(), PrintDoc::Landscape);
  EXPECT_EQ(w->vsp->marginLeft(), 1200);
  EXPECT_EQ(w->vspView->zoomPercent(), 45);
  EXPECT_TRUE(test::findText(*w->vsp, 1, u"備忘"_s));
}

TEST_F(ReportWindowTest, TextPrintingStartsLeftRegularAndAtTheTopWhateverTheLastReportLeft) {
  PlainTextControl text;
  text.value = u"備忘第一行"_s;
  frmVSP7 v;
  // A second round checks that the first round's own PrintTXT left nothing behind either.
  for (int round = 0; round < 2; ++round) {
    // A report that ends centred and bold, stamped as every report is.
    w->vsp->startDoc();
    w->ResetPage(20);
    w->vsp->setTextAlign(TextAlign::Center);
    w->vsp->setFontBold(true);
    w->vsp->paragraph(u"置中粗體"_s);
    w->vsp->endDoc();
    v.vsp->startDoc();
    v.vsp->setTextAlign(TextAlign::Right);
    v.vsp->setFontBold(true);
    v.vsp->endDoc();

    w->PrintTXT(text);
    v.PrintTXT(text);
    for (const PrintDoc* d :
         {static_cast<const PrintDoc*>(w->vsp), static_cast<const PrintDoc*>(v.vsp)}) {
      const auto line = test::findText(*d, 1, text.value);
      ASSERT_TRUE(line) << "round " << round;
      EXPECT_EQ(line->rect.left(), d->marginLeft());
      EXPECT_EQ(line->rect.top(), d->marginTop());
      // The text starts at the top-left margin in a regular font, and the document's alignment and
      // bold are back to left and off.
      EXPECT_FALSE(d->fonts()[line->font].bold());
      EXPECT_EQ(d->textAlign(), TextAlign::Left)
          << "the stamps leave the document as they found it";
      EXPECT_FALSE(d->fontBold());
    }
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(ReportWindowTest, PrintAndSaveButtonsWaitForTheDocumentToEnd) {
  int printDialogs = 0;
  w->printDialog = [&](QPrinter&, int&, int&) {
    ++printDialogs;
    return false;
  };
  answer = tmpPath(u"kept.csv"_s);
  w->ResetPage(20);
  // A finished report is on show first, so the buttons below are disabled only while the next one
  // is being built.
  w->vsp->startDoc();
  w->vsp->paragraph(u"上一份報表"_s);
  w->vsp->endDoc();
  w->showReport();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

  // The next report is being built while events run.
  w->vsp->startDoc();
  w->AddFGLine(u"半份"_s);
  for (QPushButton* b : {w->cmdSaveDoc, w->cmdSavePdf, w->cmdSaveXlsx, w->cmdPrint, w->cmdPrintPage,
                         w->cmdSetupPrinter}) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }
  w->cmdPrint_Click();
  EXPECT_TRUE(dialogs.isEmpty());
  EXPECT_EQ(printDialogs, 0);
  EXPECT_FALSE(QFile::exists(answer));
  EXPECT_TRUE(ui.boxes.isEmpty());

  // Once the document ends, the same buttons work again.
  w->vsp->endDoc();
  QTest::mouseClick(w->cmdSaveDoc, Qt::LeftButton);
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(QFile::exists(answer));
  QTest::mouseClick(w->cmdSetupPrinter, Qt::LeftButton);
  EXPECT_EQ(printDialogs, 1);
}

// Without a printer (none set up, or no print service) the print buttons say so and offer
// the PDF file instead of a bare printer error.
TEST_F(ReportWindowTest, WithoutAPrinterThePdfIsOffered) {
  buildReport(*w, 5);
  // No printer names: each print button shows one Yes/No warning instead of printDialog. Yes saves
  // the PDF at the dialog's answer, No writes nothing, and cmdPrint is left enabled afterwards.
  w->printerNames = [] { return QStringList(); };
  int printDialogs = 0;
  w->printDialog = [&](QPrinter&, int&, int&) {
    ++printDialogs;
    return false;
  };
  const struct {
    QPushButton* button;
    int answer;
  } cases[] = {{w->cmdPrint, vbYes}, {w->cmdPrintPage, vbNo}, {w->cmdSetupPrinter, vbYes}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    ui.boxes.clear();
    ui.answers << c.answer;
    answer = tmpPath(u"list%1.pdf"_s.arg(++n));
    QTest::mouseClick(c.button, Qt::LeftButton);
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(u"沒有可用的印表機"_s))
        << ui.boxes[0].text.toStdString();
    EXPECT_EQ(ui.boxes[0].style, vbYesNo + vbExclamation);
    EXPECT_EQ(QFile::exists(answer), c.answer == vbYes);
  }
  EXPECT_EQ(printDialogs, 0);
  EXPECT_TRUE(w->cmdPrint->isEnabled());
}

// The company heading from the system parameters.
class ReportHeadingTest : public test::DbTest {};

TEST_P(ReportHeadingTest, HeadingFollowsReportHeaderAndTheCustomerException) {
  gvCustName = u"示範公司"_s;
  struct Case {
    const char16_t* custApp;       // nullptr: no row
    const char16_t* reportHeader;  // nullptr: no row
    const char16_t* printHeading;
    const char16_t* signHeading;
  };
  // A CUSTAPP of KELPAN07, in any case, keeps ReportHeader as typed on frmPrint. Any other value,
  // or no CUSTAPP row, prints it in capitals. frmPrintSign always prints capitals. With no
  // ReportHeader row, both print gvCustName.
  const Case cases[] = {
      {u"KELPAN07", u"Acme Co.", u"Acme Co.", u"ACME CO."},
      {u"kelpan07", u"Acme Co.", u"Acme Co.", u"ACME CO."},
      {u"OTHER", u"Acme Co.", u"ACME CO.", u"ACME CO."},
      {nullptr, u"Acme Co.", u"ACME CO.", u"ACME CO."},
      {u"OTHER", nullptr, u"示範公司", u"示範公司"},
  };
  for (const Case& c : cases) {
    // The table is emptied for each case so that no row from the case before is read.
    cnn->Execute(u"DELETE FROM xxPARAM"_s);
    if (c.custApp)
      cnn->Execute(u"INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('CUSTAPP', '%1')"_s.arg(
          QString::fromUtf16(c.custApp)));
    if (c.reportHeader)
      cnn->Execute(u"INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('ReportHeader', '%1')"_s.arg(
          QString::fromUtf16(c.reportHeader)));
    frmPrint p;
    p.vsp->startDoc();
    p.vsp->endDoc();
    EXPECT_TRUE(test::findText(*p.vsp, 1, QString::fromUtf16(c.printHeading)))
        << test::textsOf(*p.vsp, 1).join(u" | "_s).toStdString();
    // The working value holds the heading printed from the parameter (none: empty).
    const QString fromParam = c.reportHeader ? QString::fromUtf16(c.printHeading) : QString();
    // gvReportHeader holds the heading printed from the parameter, and stays empty when there is
    // no ReportHeader row.
    EXPECT_EQ(p.gvReportHeader, fromParam);
    frmPrintSign s;
    s.vsp->startDoc();
    s.vsp->endDoc();
    EXPECT_TRUE(test::findText(*s.vsp, 1, QString::fromUtf16(c.signHeading)));
    EXPECT_EQ(s.gvReportHeader, c.reportHeader ? QString::fromUtf16(c.signHeading) : QString());
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// The suite runs once for each database backend in MAT_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Db, ReportHeadingTest, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat
