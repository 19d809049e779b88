// The query form on a fixture database: load defaults, the query into the grid with
// supplier names, the empty result, the date check, the pickers and the way out.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <cmath>

#include "app/clock.h"
#include "app/globals.h"
#include "db/client.h"
#include "db/schema.h"
#include "forms/click_label.h"
#include "forms/flex_grid.h"
#include "forms/forms_test_support.h"
#include "forms/message_bar.h"
#include "material_form/fm_mat318.h"
#include "platform/program_info.h"
#include "suite/db_globals.h"
#include "suite/msg_catalog.h"
#include "support/db_fixture.h"
#include "support/grid_view.h"

// Texts print as texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace mat {
namespace {

using namespace Qt::StringLiterals;

// Fixture for every form test: each test gets a freshly loaded form over the same supplier and
// material rows, a clock fixed at 2004-05-07 09:30, a message catalogue holding the date error
// text, and pickers that record what they were asked instead of opening a window.
class FormTest : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    gvCalendar = u"YYYY/MM/DD"_s;
    gvDateSep = u"/"_s;
    // PostgreSQL gets an apostrophe and the other backends get #. Date literals built from the
    // date boxes therefore fit the backend the test runs on.
    gvDateQuote = isPostgres() ? u"'"_s : u"#"_s;
    gvUserID = u"ADMIN"_s;
    // Suppliers: S01 named, S02 with a Null name; S09 and "" have no Supp row.
    const char* rows[] = {
        "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', '永豐五金行')",
        "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S02', NULL)",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
        "ReMark) "
        "VALUES ('A001', '六角螺栓', 'M6×20', '支', 'A', 12.5, '2004/05/03 00:00:00', 'S01', "
        "'常備料')",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
        "ReMark) "
        "VALUES ('A002', 'O''Ring 密封圈', 'NBR', '個', 'B', 3, '2004/05/07 13:00:00', 'S01', "
        "NULL)",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
        "ReMark) "
        "VALUES ('B001', '封箱膠帶', '48mm', '卷', 'C', 45, '2004/04/20 00:00:00', 'S09', NULL)",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
        "ReMark) "
        "VALUES ('C001', '影印紙', 'A4', '包', 'A', 120, '2004/05/05 00:00:00', 'S02', NULL)",
    };
    // The rows go in before the form is made, so the first query sees them. Supplier order S01,
    // S02, S09 is what puts C001 before B001 in the unfiltered list.
    for (const char* sql : rows) cnn->Execute(QString::fromUtf8(sql));

    // A message catalogue beside the program.
    setProgramPathForTest(tmpPath(u"MAT318"_s));
    // The catalogue file lies in the same temporary folder as the program path set just above. The
    // ErrorDate row supplies the 日期錯誤 text that the date-check tests expect in the message bar.
    createDatabaseFile(tmpPath(u"OXMSG.MDB"_s));
    {
      Connection msg;
      msg.Open(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + tmpPath(u"OXMSG.MDB"_s));
      applySchema(msg, u"msg"_s, test::sourceSchemaFolder());
      msg.Execute(u"INSERT INTO Msg (MsgID, MsgText) VALUES ('ErrorDate', '日期錯誤')"_s);
    }
    // The tests stop here if the catalogue cannot be opened, because their expected message texts
    // come from it.
    ASSERT_TRUE(InitMsgDB());

    // With the clock at 2004/05/07, load gives a date range from the first of the month,
    // 2004/05/01, to the day itself, 2004/05/07.
    clock = std::make_unique<ClockOverride>(QDateTime(QDate(2004, 5, 7), QTime(9, 30)));
    form = std::make_unique<fmMAT318>();
    // The number box always receives N1 and the name box 名稱. Each call is logged as the trimmed
    // statement plus the two boxes' object names, which shows both which list was asked for and
    // which boxes were filled.
    form->pickers.showPick = [this](const QString& sql, QLineEdit* number, QLineEdit* name) {
      picks << sql.trimmed() + u" -> "_s + number->objectName() + u'/' + name->objectName();
      number->setText(u"N1"_s);
      name->setText(u"名稱"_s);
    };
    // The date picker never refuses and always answers 2004/05/02. That lets a test see which date
    // box it wrote into.
    form->pickers.pickDate = [this](QString& picked) {
      picks << u"date"_s;
      picked = u"2004/05/02"_s;
      return true;
    };
    // Load runs last, once the clock, catalogue and pickers are all in place.
    form->load();
  }
  // Teardown runs roughly in the reverse order of setup. The form goes first, then the catalogue's
  // recordset, command and connection globals, then the program path and the clock, and the base
  // teardown runs last.
  void TearDown() override {
    form.reset();
    gvMsgRst.reset();
    gvMsgCmd.reset();
    gvMsgCnt.reset();
    setProgramPathForTest({});
    clock.reset();
    DbTest::TearDown();
  }

  // Row 0 is the heading row, so the loop starts at row 1. With only the heading the result is an
  // empty list, which matches a case's empty expectation.
  QStringList column(int c) const {
    QStringList out;
    for (int r = 1; r < form->fgList->rows(); ++r) out << form->fgList->textMatrix(r, c);
    return out;
  }
  // The argument order is the same as the criteria lists in the query cases: number from, number
  // to, category, supplier, date from, date to.
  void setCriteria(const QString& no1, const QString& no2, const QString& type, const QString& supp,
                   const QString& dB, const QString& dE) {
    form->txtSTKNo1->setText(no1);
    form->txtSTKNo2->setText(no2);
    form->txtLType->setText(type);
    form->txtSuppNo->setText(supp);
    form->txtDateB->setText(dB);
    form->txtDateE->setText(dE);
  }

  std::unique_ptr<ClockOverride> clock;
  std::unique_ptr<fmMAT318> form;
  QStringList picks;
};

// The version appears in two spellings: V1.0.1 as the heading tooltip and V.1.0.1 in the message
// bar. A grid with one row holds headings only.
TEST_P(FormTest, LoadFillsDefaultsAndHeadings) {
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->txtDateB->text(), u"2004/05/01"_s);
  EXPECT_EQ(form->txtDateE->text(), u"2004/05/07"_s);
  EXPECT_EQ(form->lblHead[2]->text(), u"2004/05/07"_s);
  EXPECT_EQ(form->lblHead[1]->toolTip(), u"V1.0.1"_s);
  EXPECT_EQ(form->elaMsg->caption(), u"V.1.0.1"_s);
  EXPECT_EQ(form->lblStatus->text(), u"ADMIN"_s);
  EXPECT_EQ(form->fgList->rows(), 1);
  const QStringList headings = {u"物料代號"_s, u"物 料 名 稱"_s,  u"規      格"_s, u"單位"_s,
                                u"最近單價"_s, u"最近採購日期"_s, u"最近廠商"_s,   u"備註說明"_s};
  ASSERT_EQ(form->fgList->cols(), 8);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(form->fgList->textMatrix(0, c), headings[c]);
  EXPECT_EQ(form->tabPage->currentIndex(), 0);
}

// WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each 0..1 channel is made linear, then weighted toward green. Pure yellow
  // gives 0.2126 + 0.7152 = 0.9278 and black gives 0.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top. For yellow on black this is (0.9278 + 0.05) / (0 + 0.05) ≈
  // 19.6. Identical colours give 1 and white on black gives 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The F8 hint keeps the suite's yellow, on a ground it can be read on (4.5:1 at least).
TEST_P(FormTest, TheHintIsReadable) {
  const QColor yellow(0xFF, 0xFF, 0x00);
  EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), yellow);
  // The top-left pixel of the label's rendering is taken as its background; the yellow text itself
  // is not sampled there.
  const QImage shot = form->Label1->grab().toImage();
  const QColor ground = shot.pixelColor(0, 0);
  EXPECT_GE(contrast(yellow, ground), 4.5) << ground.name().toStdString();
}

// Traces against the fixture rows. Category B keeps LType A and B and drops B001, whose LType is
// C. The dates 2004/05/01 to 2004/05/07 drop B001 (04/20) and also A002, because A002 was bought
// at 13:00 on the end day and the end date compares as midnight. "O'R" as the lower number matches
// nothing, but it must not cause an error.
TEST_P(FormTest, QueryFillsRowsWithSupplierNames) {
  struct Case {
    const char* shows;
    QStringList criteria;   // no1, no2, type, supp, date from, date to
    QStringList numbers;    // column 0, in grid order
    QStringList suppliers;  // column 6
  };
  const Case cases[] = {
      {"all empty lists everything by supplier number, then material number",
       {"", "", "", "", "", ""},
       {"A001", "A002", "C001", "B001"},
       {"永豐五金行", "永豐五金行", "", ""}},
      {"the category is an upper bound",
       {"", "", "B", "", "", ""},
       {"A001", "A002", "C001"},
       {"永豐五金行", "永豐五金行", ""}},
      {"the end date's literal carries midnight",
       {"", "", "", "", "2004/05/01", "2004/05/07"},
       {"A001", "C001"},
       {"永豐五金行", ""}},
      {"material range and supplier",
       {"A001", "A999", "", "S01", "", ""},
       {"A001", "A002"},
       {"永豐五金行", "永豐五金行"}},
      {"an apostrophe in the criteria is a plain character", {"O'R", "", "", "", "", ""}, {}, {}},
  };
  for (const Case& k : cases) {
    setCriteria(k.criteria[0], k.criteria[1], k.criteria[2], k.criteria[3], k.criteria[4],
                k.criteria[5]);
    // A filled grid switches to page 1 and an empty result stays on page 0, so every case starts
    // again from the criteria page.
    form->tabPage->setCurrentIndex(0);
    form->cmdQRY_Click();
    EXPECT_EQ(column(0), k.numbers) << k.shows;
    EXPECT_EQ(column(6), k.suppliers) << k.shows;
    EXPECT_EQ(form->tabPage->currentIndex(), k.numbers.isEmpty() ? 0 : 1) << k.shows;
  }
  // No box appears across all the cases, so even the apostrophe case ran without a database error.
  EXPECT_TRUE(ui.boxes.isEmpty()) << ui.boxes.value(0).text.toStdString();

  // Every cell of one row: number text without format, the date as the client gives it.
  setCriteria(u"A001"_s, u"A001"_s, {}, {}, {}, {});
  form->cmdQRY_Click();
  // Two rows means the heading plus A001 alone, the range being A001 to A001.
  ASSERT_EQ(form->fgList->rows(), 2);
  const QStringList row = {u"A001"_s, u"六角螺栓"_s,   u"M6×20"_s,      u"支"_s,
                           u"12.5"_s, u"2004/05/03"_s, u"永豐五金行"_s, u"常備料"_s};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(form->fgList->textMatrix(1, c), row[c]) << c;
  // On PostgreSQL both sides of each number comparison are wrapped in lower(). The other backends
  // compare the raw column.
  EXPECT_EQ(
      form->fvWhere,
      isPostgres()
          ? u" Where 1 = 1   and lower(STKNo)  >= lower('A001')   and  lower(STKNo)    <= lower('A001')"_s
          : u" Where 1 = 1   and STKNo  >= 'A001'   and  STKNo    <= 'A001'"_s);
}

// Materials without a supplier (Null or empty) lead the list on every backend, Null
// before empty, each group by material number: the same report from SQLite and PostgreSQL.
TEST_P(FormTest, MaterialsWithoutASupplierComeFirstOnEveryBackend) {
  // Expected order: the Null-supplier rows X001 and Z001 by material number, then Y001 with an
  // empty supplier, then the supplier-ordered rows from setup.
  for (const char* sql :
       {"INSERT INTO STK (STKNo, StkName, LType, BuySuppNo) VALUES ('Z001', '無廠商', 'A', NULL)",
        "INSERT INTO STK (STKNo, StkName, LType, BuySuppNo) VALUES ('Y001', '空廠商', 'A', '')",
        "INSERT INTO STK (STKNo, StkName, LType, BuySuppNo) VALUES ('X001', '無廠商二', 'A', "
        "NULL)"})
    cnn->Execute(QString::fromUtf8(sql));
  setCriteria({}, {}, {}, {}, {}, {});
  form->cmdQRY_Click();
  EXPECT_EQ(column(0), (QStringList{u"X001"_s, u"Z001"_s, u"Y001"_s, u"A001"_s, u"A002"_s,
                                    u"C001"_s, u"B001"_s}));
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// A tab inside STKDscp must not split the cell. Otherwise the remark 末欄 would shift out of column
// 7 and the row would no longer match.
TEST_P(FormTest, TabInsideAValueStaysInItsCell) {
  cnn->Execute(
      u"INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
      u"ReMark) "
      "VALUES ('T001', '墊片', 'M6\t20', '片', 'A', 3, '2004/05/03 00:00:00', 'S01', '末欄')"_s);
  setCriteria(u"T001"_s, u"T001"_s, {}, {}, {}, {});
  form->cmdQRY_Click();
  ASSERT_EQ(form->fgList->rows(), 2);
  const QStringList row = {u"T001"_s, u"墊片"_s,       u"M6\t20"_s,     u"片"_s,
                           u"3"_s,    u"2004/05/03"_s, u"永豐五金行"_s, u"末欄"_s};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(form->fgList->textMatrix(1, c), row[c]) << c;
}

// gvSQL holds the last statement the lookup sent, which lets the exact SQL be compared. A number
// with no Supp row returns false and leaves the passed name untouched. Its apostrophe is doubled
// inside the literal.
TEST_P(FormTest, SupplierLookupIsTheBusinessLibrarysOne) {
  // The form's lookup sends the library's statement, the number trimmed and quoted.
  QString name = u"keep"_s;
  EXPECT_TRUE(form->GetSuppName(u" S01 "_s, name));
  EXPECT_EQ(name, u"永豐五金行"_s);
  EXPECT_EQ(gvSQL, u" Select SuppName ,taxrate From Supp  Where SuppNo  = 'S01'"_s);
  name = u"keep"_s;
  EXPECT_FALSE(form->GetSuppName(u"S'09"_s, name));
  EXPECT_EQ(name, u"keep"_s);
  EXPECT_EQ(gvSQL, u" Select SuppName ,taxrate From Supp  Where SuppNo  = 'S''09'"_s);
}

// "Z" as the lower bound is above every fixture number, so no row qualifies. The grid keeps only
// its heading and the user hears two beeps.
TEST_P(FormTest, NoMatchShowsTheMessageAndKeepsTheCriteriaPage) {
  setCriteria(u"Z"_s, {}, {}, {}, {}, {});
  form->cmdQRY_Click();
  EXPECT_EQ(form->fgList->rows(), 1);
  EXPECT_EQ(form->elaMsg->caption(), u"無資料，請檢查條件"_s);
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(form->tabPage->currentIndex(), 0);
}

// Without the Supp table the material row still fills, but the supplier lookup fails. The box text
// names fmMAT427_GetSuppName as it stands.
TEST_P(FormTest, DatabaseErrorIsReportedUnderTheQueryLabel) {
  cnn->Execute(u"DROP TABLE Supp"_s);
  setCriteria(u"A001"_s, u"A001"_s, {}, {}, {}, {});
  form->cmdQRY_Click();
  // The row stays, with an empty supplier name; the lookup's failure was reported.
  ASSERT_EQ(form->fgList->rows(), 2);
  EXPECT_EQ(form->fgList->textMatrix(1, 6), QString());
  ASSERT_FALSE(ui.boxes.isEmpty());
  EXPECT_TRUE(ui.boxes[0].text.contains(u"fmMAT427_GetSuppName"_s))
      << ui.boxes[0].text.toStdString();
}

// A server session that drops in the middle of a fill (here the supplier lookup of S02
// ends its own backend): one report, the grid with its heading row only, the reason in
// the message bar; the window stays usable and the next query reconnects.
TEST_P(FormTest, ALostConnectionEndsTheFillOnceAndTheNextQueryReconnects) {
  // The swap only works on PostgreSQL. Supp becomes a view whose filter terminates the session's
  // own backend when it reaches S02, so the fill dies part way through, after the S01 rows.
  if (!isPostgres()) GTEST_SKIP() << "a server session to lose";
  cnn->Execute(u"ALTER TABLE Supp RENAME TO supp_rows"_s);
  cnn->Execute(
      u"CREATE FUNCTION supp_gone(no text) RETURNS boolean LANGUAGE plpgsql AS $$ "
      "BEGIN IF no = 'S02' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
      "RETURN true; END $$"_s);
  cnn->Execute(u"CREATE VIEW Supp AS SELECT * FROM supp_rows WHERE supp_gone(SuppNo)"_s);
  setCriteria({}, {}, {}, {}, {}, {});
  // The query button and the print button each meet the lost session. Each must produce exactly
  // one box, reset the grid to its heading, return to page 0 and leave the query button enabled.
  for (auto* button : {form->cmdQRY, form->cmdPrint}) {
    SCOPED_TRACE(button->objectName().toStdString());
    ui.boxes.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QStringList shown;
    for (const RecordedBox& b : ui.boxes) shown << b.text;
    ASSERT_EQ(ui.boxes.size(), 1) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(u"lost"_s)) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(form->fgList->rows(), 1);
    EXPECT_TRUE(form->elaMsg->caption().contains(u"lost"_s))
        << form->elaMsg->caption().toStdString();
    EXPECT_EQ(form->tabPage->currentIndex(), 0);
    EXPECT_TRUE(form->cmdQRY->isEnabled());
  }
  // With the real table restored, the next click reconnects without a box. Five rows means the
  // heading plus the four fixture materials.
  cnn->Execute(u"DROP VIEW Supp"_s);
  cnn->Execute(u"ALTER TABLE supp_rows RENAME TO Supp"_s);
  ui.boxes.clear();
  QTest::mouseClick(form->cmdQRY, Qt::LeftButton);
  EXPECT_TRUE(ui.boxes.isEmpty());
  EXPECT_EQ(form->fgList->rows(), 5);
}

// Moving the focus to the query button triggers validation. A refused date keeps the focus in the
// box and shows 日期錯誤. Eight digits get their separators. Five digits are wiped and refused, and
// the wiped box then passes when left again.
TEST_P(FormTest, DateCheckWhenTheFocusLeaves) {
  struct Case {
    const char* shows;
    const char* typed;
    const char* after;
    bool accepted;
  };
  const Case cases[] = {
      {"eight digits get separators", "20040507", "2004/05/07", true},
      {"an empty box is accepted", "  ", "  ", true},
      {"a short form passes dateAddSep but not the storage check", "2004/5/7", "2004/5/7", false},
      {"five digits empty the box and are refused", "12345", "", false},
  };
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (const Case& k : cases) {
    form->elaMsg->setCaption({});
    form->txtDateB->setFocus();
    form->txtDateB->setText(QString::fromUtf8(k.typed));
    form->cmdQRY->setFocus();  // the query button causes validation
    EXPECT_EQ(form->txtDateB->text(), QString::fromUtf8(k.after)) << k.shows;
    EXPECT_EQ(QApplication::focusWidget() == form->txtDateB, !k.accepted) << k.shows;
    EXPECT_EQ(form->elaMsg->caption(), k.accepted ? QString() : u"日期錯誤"_s) << k.shows;
  }
  // The emptied box is accepted when left again.
  form->cmdQRY->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), form->cmdQRY);
  // Leaving for the exit button does not check.
  form->txtDateE->setFocus();
  form->txtDateE->setText(u"12345"_s);
  form->cmdExit->setFocus();
  EXPECT_EQ(form->txtDateE->text(), u"12345"_s);
}

// Each way in leaves one entry in picks. F8 and label clicks open the number and supplier lists.
// F8 on the category box opens nothing. The date label fills txtDateB, and F8 on the emptied
// txtDateE fills that box. A double click on txtDateB opens the date picker again.
TEST_P(FormTest, PickersOpenFromKeysLabelsAndDoubleClicks) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form->txtSTKNo1, Qt::Key_F8);
  QTest::mouseClick(form->lblStkNo2, Qt::LeftButton);
  QTest::keyClick(form->txtSuppNo, Qt::Key_F8);
  QTest::keyClick(form->txtLType, Qt::Key_F8);  // nothing
  QTest::mouseClick(form->lblBuyDate, Qt::LeftButton);
  form->txtDateE->setText({});
  QTest::keyClick(form->txtDateE, Qt::Key_F8);
  EXPECT_EQ(picks,
            QStringList({u"Select Distinct Stkno,Stkname From Stk -> txtSTKNo1/txtSTKNameB"_s,
                         u"Select Distinct Stkno,Stkname From Stk -> txtSTKNo2/txtStkNameE"_s,
                         u"Select Distinct SuppNo,Suppname From Supp -> txtSuppNo/txtSuppName"_s,
                         u"date"_s, u"date"_s}));
  EXPECT_EQ(form->txtSTKNameB->text(), u"名稱"_s);
  EXPECT_EQ(form->txtDateB->text(), u"2004/05/02"_s);
  EXPECT_EQ(form->txtDateE->text(), u"2004/05/02"_s);
  form->txtDateB->setText({});
  QTest::mouseDClick(form->txtDateB, Qt::LeftButton);
  EXPECT_EQ(form->txtDateB->text(), u"2004/05/02"_s);
  // Enter and the arrows move the focus through the Ui services.
  QTest::keyClick(form->txtSTKNo1, Qt::Key_Return);
  QTest::keyClick(form->txtSTKNo2, Qt::Key_Up);
  EXPECT_EQ(ui.tabs, 1);
  EXPECT_EQ(ui.backTabs, 1);
}

// Three boxes in all: the first exit, the refused close, and the exit answered Yes, which throws
// ProgramEnded. The close with the exit button disabled adds none.
TEST_P(FormTest, ExitAndCloseAskFirst) {
  ui.answers.enqueue(vbNo);
  form->cmdExit_Click();
  ASSERT_EQ(ui.boxes.size(), 1);
  EXPECT_EQ(ui.boxes[0].text, u"確定要離開嗎?"_s);
  EXPECT_EQ(ui.boxes[0].style, vbYesNo + vbInformation);
  EXPECT_TRUE(form->isVisible());

  ui.answers.enqueue(vbNo);
  EXPECT_FALSE(form->close());  // No cancels the close
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ui.boxes.size(), 2);

  ui.answers.enqueue(vbYes);
  EXPECT_THROW(form->cmdExit_Click(), ProgramEnded);

  // With the exit button disabled the window closes without a question.
  form->cmdExit->setEnabled(false);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ui.boxes.size(), 3);
}

// A person's click: the press, the event loop running as it does while the button is
// held, then the release.
void personClick(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint releaseAt = {}) {
  // The press and release are separated by processed events and a 20 ms wait. With no point given,
  // the release lands at the widget's centre.
  QTest::mousePress(w, button);
  QApplication::processEvents();
  QTest::qWait(20);
  QTest::mouseRelease(w, button, {}, releaseAt.isNull() ? w->rect().center() : releaseAt);
  QApplication::processEvents();
}

void activate(QWidget* w) {
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// A tab bar that has focus reports its parent's name, so the tab control shows up as tabPage in
// focus lists.
QString focusName() {
  QWidget* f = QApplication::focusWidget();
  if (!f) return u"(none)"_s;
  // The tab bar stands for its tab control.
  if (qobject_cast<QTabWidget*>(f->parentWidget())) return f->parentWidget()->objectName();
  return f->objectName();
}

// A refused date must block the query whether the button is clicked or reached with Alt+F. Focus
// stays in txtDateB, the message appears, and the grid keeps only its heading.
TEST_P(FormTest, RefusedDateKeepsTheQueryButtonFromActing) {
  activate(form.get());
  struct Case {
    const char* shows;
    const char* typed;
    bool altKey;  // Alt+F instead of a mouse click on 查詢
  };
  const Case cases[] = {
      {"five digits, mouse click", "12345", false},
      {"short form, mouse click", "2004/5/7", false},
      {"five digits, access key", "12345", true},
      {"short form, access key", "2004/5/7", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shows);
    form->elaMsg->setCaption({});
    QTest::mouseClick(form->txtDateB, Qt::LeftButton);
    ASSERT_EQ(focusName(), u"txtDateB"_s);
    form->txtDateB->selectAll();
    QTest::keyClicks(form->txtDateB, QString::fromUtf8(k.typed));
    if (k.altKey) {
      QTest::keyClick(form->txtDateB, Qt::Key_F, Qt::AltModifier);
      // The 300 ms wait covers the moment the access key holds the button down before it acts.
      QTest::qWait(300);  // an access key presses the button for a moment before it acts
    } else {
      personClick(form->cmdQRY);
    }
    EXPECT_EQ(form->elaMsg->caption(), u"日期錯誤"_s);
    EXPECT_EQ(focusName(), u"txtDateB"_s);
    EXPECT_EQ(form->fgList->rows(), 1);  // the query did not run
    EXPECT_EQ(form->tabPage->currentIndex(), 0);
  }
  // A good date lets both run.
  for (bool altKey : {false, true}) {
    // Page and grid are reset first, so an earlier fill cannot satisfy the checks below.
    form->tabPage->setCurrentIndex(0);
    form->fgList->setRows(1);
    QTest::mouseClick(form->txtDateB, Qt::LeftButton);
    form->txtDateB->selectAll();
    QTest::keyClicks(form->txtDateB, u"20040501"_s);
    if (altKey) {
      QTest::keyClick(form->txtDateB, Qt::Key_F, Qt::AltModifier);
      EXPECT_TRUE(QTest::qWaitFor([&] { return form->tabPage->currentIndex() == 1; }, 2000));
    } else {
      personClick(form->cmdQRY);
    }
    // From 2004/05/01 to the default end 2004/05/07 at midnight, A001 (05/03) and C001 (05/05)
    // qualify. A002 at 05/07 13:00 and B001 (04/20) do not.
    EXPECT_EQ(column(0), QStringList({u"A001"_s, u"C001"_s})) << altKey;
    EXPECT_EQ(form->tabPage->currentIndex(), 1);
  }
}

TEST_P(FormTest, FocusedButtonsAnswerEnterAndSpace) {
  // The dialog layer is replaced for this test and restored at its end. Return in txtDateE moves
  // the focus to the exit button. Return and Space on that button must each ask once, and the two
  // No answers keep the form open.
  test::FocusUi focusUi;
  setUi(&focusUi);
  activate(form.get());
  QTest::mouseClick(form->txtDateE, Qt::LeftButton);
  QTest::keyClick(form->txtDateE, Qt::Key_Return);
  ASSERT_EQ(focusName(), u"cmdExit"_s);
  focusUi.answers << vbNo << vbNo;
  QTest::keyClick(form->cmdExit, Qt::Key_Return);
  QTest::keyClick(form->cmdExit, Qt::Key_Space);
  ASSERT_EQ(focusUi.boxes.size(), 2);
  EXPECT_EQ(focusUi.boxes[1].text, u"確定要離開嗎?"_s);
  setUi(&ui);
}

TEST_P(FormTest, OnlyALeftClickOnALabelOpensItsPicker) {
  activate(form.get());
  for (QWidget* label :
       {static_cast<QWidget*>(form->lblStkNo1), static_cast<QWidget*>(form->lblBuyDate)}) {
    // A right click, a middle click, and a left press released 40 pixels outside the label must
    // each open nothing. Only the plain left click after the loop opens the date picker.
    personClick(label, Qt::RightButton);
    personClick(label, Qt::MiddleButton);
    // Pressed on the label, released away from it.
    personClick(label, Qt::LeftButton, QPoint(label->width() + 40, label->height() + 40));
  }
  EXPECT_TRUE(picks.isEmpty()) << picks.join(u'\n').toStdString();
  personClick(form->lblBuyDate);
  EXPECT_EQ(picks, QStringList({u"date"_s}));
}

TEST_P(FormTest, DocksWhenItBecomesTheProgramsActiveForm) {
  // The first activation places the form somewhere other than the origin. After it is moved to
  // 0,0, returning from another application leaves it there. Returning from one of the program's
  // own windows puts it back where it docked.
  activate(form.get());
  const QPoint docked = form->pos();
  ASSERT_NE(docked, QPoint(0, 0));
  form->move(0, 0);
  // Another application takes the focus, then the user comes back: the form stays.
  QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
      nullptr);
  ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
  activate(form.get());
  EXPECT_EQ(form->pos(), QPoint(0, 0));
  // Back from one of the program's own windows: the form docks again.
  {
    // The extra window is destroyed when this block ends, before the form is activated again.
    QWidget other;
    other.resize(200, 100);
    other.show();
    activate(&other);
  }
  activate(form.get());
  EXPECT_EQ(form->pos(), docked);
}

TEST_P(FormTest, TabFollowsTheDesignedOrder) {
  activate(form.get());
  QTest::mouseClick(form->txtSTKNo1, Qt::LeftButton);
  QStringList seen;
  // Thirteen Tabs go round the whole designed order and come back to txtSTKNo1. A Shift+Tab then
  // steps back to txtSuppName.
  for (int i = 0; i < 13; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen << focusName();
  }
  EXPECT_EQ(seen,
            QStringList({u"txtSTKNo2"_s, u"txtLType"_s, u"txtSuppNo"_s, u"txtDateB"_s,
                         u"txtDateE"_s, u"cmdExit"_s, u"tabPage"_s, u"cmdQRY"_s, u"cmdPrint"_s,
                         u"txtStkNameE"_s, u"txtSTKNameB"_s, u"txtSuppName"_s, u"txtSTKNo1"_s}));
  // Shift+Tab walks back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focusName(), u"txtSuppName"_s);
}

TEST_P(FormTest, NewFillShowsTheFirstColumnAndRow) {
  // Enough rows to scroll down, and a remark wide enough to scroll sideways.
  for (int i = 0; i < 60; ++i)
    cnn->Execute(
        u"INSERT INTO STK (STKNo, StkName, BuyDate, BuySuppNo, ReMark) VALUES ('D%1', '長備註', "
        "'2004/05/04 00:00:00', 'S01', '%2')"_s.arg(i, 3, 10, QChar(u'0'))
            .arg(QString(300, u'備')));
  activate(form.get());
  setCriteria({}, {}, {}, {}, {}, {});
  personClick(form->cmdQRY);
  ASSERT_EQ(form->tabPage->currentIndex(), 1);
  QTableView* list = test::gridView(*form->fgList);
  QScrollBar* across = list->horizontalScrollBar();
  QScrollBar* down = list->verticalScrollBar();
  ASSERT_GT(across->maximum(), 0);
  ASSERT_GT(down->maximum(), 0);
  across->setValue(across->maximum());
  down->setValue(down->maximum());
  // The user clicks a cell at the far right of the last rows.
  QWidget* cells = list->viewport();
  // The click lands on a cell near the bottom right, leaving the grid scrolled and its current
  // column away from 0.
  QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(cells->width() - 10, cells->height() - 10));
  ASSERT_GT(form->fgList->col(), 0);
  QTest::keyClick(list, Qt::Key_1, Qt::AltModifier);  // back to the criteria page
  ASSERT_EQ(form->tabPage->currentIndex(), 0);
  personClick(form->cmdQRY);
  ASSERT_EQ(form->tabPage->currentIndex(), 1);
  // After the new query, both bars are back at 0 and row 1, the first row below the heading, is
  // the top row.
  EXPECT_EQ(across->value(), 0);
  EXPECT_EQ(down->value(), 0);
  EXPECT_EQ(form->fgList->topRow(), 1);
}

// Every TEST_P above runs once for each backend listed in MAT_DB_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Db, FormTest, MAT_DB_BACKENDS);

}  // namespace
}  // namespace mat
