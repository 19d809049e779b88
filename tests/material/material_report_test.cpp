// The print button: the material list on the report window, in the order and with the
// texts the report is built from, and the batch report run as users schedule it.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "app/clock.h"
#include "app/globals.h"
#include "app/settings.h"
#include "db/client.h"
#include "db/db_globals.h"
#include "forms/flex_grid.h"
#include "forms/message_bar.h"
#include "material/batch_report.h"
#include "material/fm_mat318.h"
#include "material/material_report.h"
#include "platform/cp950.h"
#include "platform/test_ui.h"
#include "report/frm_print.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "support/cups_queue.h"
#include "support/db_fixture.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

class MaterialReportTest : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    gvCalendar = u"YYYY/MM/DD"_s;
    gvDateSep = u"/"_s;
    gvDateQuote = isPostgres() ? u"'"_s : u"#"_s;
    gvCustName = u"示範公司"_s;
    const char* rows[] = {
        "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S01', '永豐五金行')",
        "INSERT INTO Supp (SuppNo, SuppName) VALUES ('S02', '大同行')",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, ReMark) "
        "VALUES ('A001', '六角螺栓', 'M6×20', '支', 'A', 12.5, '2004/05/03 00:00:00', 'S01', '常備料')",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, ReMark) "
        "VALUES ('A002', 'O-Ring|密封圈;NBR', 'NBR', '個', 'B', 3, '2004/05/07 13:00:00', 'S01', NULL)",
        "INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, ReMark) "
        "VALUES ('B001', '封箱膠帶', '48mm', '卷', 'C', 45, '2004/04/20 00:00:00', 'S02', NULL)",
    };
    for (const char* sql : rows) cnn->Execute(QString::fromUtf8(sql));
    clock = std::make_unique<ClockOverride>(QDateTime(QDate(2004, 5, 7), QTime(9, 30)));
    form = std::make_unique<fmMAT318>();
    form->load();
  }
  void TearDown() override {
    form.reset();
    clock.reset();
    DbTest::TearDown();
  }
  void setCriteria(const QString& no1, const QString& no2, const QString& supp, const QString& dB,
                   const QString& dE) {
    form->txtSTKNo1->setText(no1);
    form->txtSTKNo2->setText(no2);
    form->txtLType->clear();
    form->txtSuppNo->setText(supp);
    form->txtDateB->setText(dB);
    form->txtDateE->setText(dE);
  }
  QStringList keptLines() const {
    QStringList out;
    const FlexGrid& g = *frmPrint::Default().fgList;
    for (int r = 0; r < g.rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < g.cols(); ++c) cells << g.textMatrix(r, c);
      while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
      out << cells.join(u'|');
    }
    return out;
  }
  void clickPrint() {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
  }
  std::unique_ptr<ClockOverride> clock;
  std::unique_ptr<fmMAT318> form;
};

TEST_P(MaterialReportTest, CriteriaLinesPrintedAndTheLastOneKept) {
  struct Case {
    const char16_t *no1, *no2, *supp, *dB, *dE;
    QStringList printed;
    int rows;
  };
  const Case cases[] = {
      {u"", u"", u"", u"2004/05/01", u"2004/05/07", {u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s}, 1},
      {u"", u"", u"", u"", u"", {u"最近進貨日期 ： - "_s}, 3},
      {u"A001", u"", u"", u"", u"", {u"最近進貨日期 ： - "_s, u"物料代號 ：A001 - "_s}, 3},
      {u"A", u"A999", u"S01", u"2004/05/01", u"2004/05/07",
       {u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s, u"物料代號 ：A - A999"_s, u"廠商代號 ：永豐五金行"_s}, 1},
      // A supplier typed by hand prints its own name, or its number when no supplier has it.
      {u"", u"", u"S77", u"", u"", {u"最近進貨日期 ： - "_s, u"廠商代號 ：S77"_s}, 0},
  };
  for (const Case& c : cases) {
    setCriteria(QString::fromUtf16(c.no1), QString::fromUtf16(c.no2), QString::fromUtf16(c.supp),
                QString::fromUtf16(c.dB), QString::fromUtf16(c.dE));
    form->txtSuppName->setText(u"上次挑選的廠商"_s);
    clickPrint();
    frmPrint& w = frmPrint::Default();
    EXPECT_TRUE(w.isVisible());
    const QStringList kept = keptLines();
    ASSERT_EQ(kept.size(), 3 + c.rows);
    EXPECT_EQ(kept[0], u"物料資料列印"_s);
    EXPECT_EQ(kept[1], c.printed.last());
    EXPECT_EQ(kept[2], u"物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註"_s);
    const QStringList texts = test::textsOf(*w.vsp, 1);
    for (const QString& line : c.printed) EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    EXPECT_FALSE(texts.join(u'\n').contains(u"上次挑選的廠商"_s));
    EXPECT_EQ(form->fgList->rows() - form->fgList->fixedRows(), c.rows);
    // The criteria lines stand one under the other, 100 twips apart beyond a line.
    std::vector<int> tops;
    for (const QString& line : c.printed) tops.push_back(test::findText(*w.vsp, 1, line)->rect.top());
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i] - tops[i - 1], 100);
    w.hide();
  }
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_P(MaterialReportTest, RowsAsTheGridHoldsThemWithTheSeparatorsKeptInsideTheirCell) {
  setCriteria(u"A001"_s, u"A002"_s, QString(), QString(), QString());
  clickPrint();
  const QStringList kept = keptLines();
  ASSERT_EQ(kept.size(), 5);
  EXPECT_EQ(kept[3], u"A001|六角螺栓|M6×20|支|12.5|2004/05/03|永豐五金行|常備料"_s);
  EXPECT_EQ(kept[4], u"A002|O-Ring｜密封圈；NBR|NBR|個|3|2004/05/07 13:00:00|永豐五金行"_s);
  const PrintDoc& d = *frmPrint::Default().vsp;
  EXPECT_TRUE(test::findText(d, 1, u"12.5"_s));
  // The heading row (yellow) and two rows, centred.
  const auto shades = test::primsOf(d, 1, PagePrim::Shade);
  ASSERT_EQ(shades.size(), 1u);
  EXPECT_EQ(QColor(shades[0]->color), QColor(255, 255, 0));
  EXPECT_EQ(test::primsOf(d, 1, PagePrim::Frames).size(), 3u);
}

TEST_P(MaterialReportTest, NoMatchStillShowsTheHeadingAndAHundredRowsKeepAHundredAndThree) {
  setCriteria(u"Z"_s, QString(), QString(), QString(), QString());
  clickPrint();
  EXPECT_EQ(keptLines().size(), 3);
  EXPECT_TRUE(frmPrint::Default().isVisible());
  EXPECT_EQ(form->fgList->rows(), form->fgList->fixedRows());
  frmPrint::Default().hide();

  for (int i = 0; i < 100; ++i)
    cnn->Execute(u"INSERT INTO STK (STKNo, StkName, BuySuppNo) VALUES ('M%1', '物料%1', 'S02')"_s.arg(i, 3, 10, QChar(u'0')));
  setCriteria(u"M"_s, u"M999"_s, QString(), QString(), QString());
  clickPrint();
  EXPECT_EQ(keptLines().size(), 103);
  const PrintDoc& d = *frmPrint::Default().vsp;
  EXPECT_GE(d.pageCount(), 2);
  EXPECT_TRUE(test::findText(d, d.pageCount(), u"M099"_s));
  EXPECT_EQ(test::textsOf(d, 2).first(), u"物 料"_s);  // the heading opens page 2 as well
  EXPECT_EQ(form->elaMsg->floodPercent(), 0);
  EXPECT_TRUE(form->cmdPrint->isEnabled());
  EXPECT_TRUE(ui.boxes.isEmpty());
}

// Records the message bar's flood each time the report lets pending events run.
class ProgressUi : public RecordingUi {
 public:
  explicit ProgressUi(MessageBar* bar) : bar_(bar) {}
  void doEvents() override {
    RecordingUi::doEvents();
    floods << bar_->floodPercent();
  }
  QList<int> floods;

 private:
  MessageBar* bar_;
};

TEST_P(MaterialReportTest, LongReportsShowTheirProgressAndLetTheWindowRepaint) {
  for (int chunk = 0; chunk < 8; ++chunk) {
    QStringList values;
    for (int i = 0; i < 500; ++i)
      values << u"('L%1', '長報表物料%1', 'S01')"_s.arg(chunk * 500 + i, 5, 10, QChar(u'0'));
    cnn->Execute(u"INSERT INTO STK (STKNo, StkName, BuySuppNo) VALUES "_s + values.join(u','));
  }
  setCriteria(u"L"_s, u"L99999"_s, QString(), QString(), QString());
  ProgressUi progress(form->elaMsg);
  setUi(&progress);
  clickPrint();
  setUi(&ui);
  EXPECT_TRUE(progress.boxes.isEmpty());
  EXPECT_EQ(keptLines().size(), 3 + 4000);
  ASSERT_FALSE(progress.floods.isEmpty()) << "the report never let the window repaint";
  EXPECT_TRUE(std::is_sorted(progress.floods.begin(), progress.floods.end()));
  EXPECT_GT(progress.floods.first(), 0);
  EXPECT_LE(progress.floods.last(), 100);
  EXPECT_EQ(form->elaMsg->floodPercent(), 0);  // cleared when the report is done
}

INSTANTIATE_TEST_SUITE_P(Db, MaterialReportTest, MAT_DB_BACKENDS);

TEST(BatchOptions, ParsedOrRefusedWithAReason) {
  struct Case {
    QStringList args;
    bool ok;
    const char16_t* reason;
  };
  const Case cases[] = {
      {{u"--report"_s, u"/tmp/a.pdf"_s}, true, u""},
      {{u"--report"_s, u"/tmp/a.CSV"_s, u"--stk-from"_s, u"A"_s, u"--date-to"_s, u"2004/05/07"_s}, true, u""},
      {{u"--report"_s}, false, u"--report needs a value"},
      {{u"--report"_s, u"/tmp/a.txt"_s}, false, u"must end in .pdf or .csv"},
      {{u"--report"_s, u"a.pdf"_s, u"--colour"_s, u"red"_s}, false, u"unknown option --colour"},
      {{u"--stk-from"_s, u"A"_s}, false, u"--report needs the file"},
      {{u"--report"_s, u"a.pdf"_s, u"--supp"_s}, false, u"--supp needs a value"},
      {{u"--report=/tmp/a.pdf"_s, u"--supp=S=1"_s}, true, u""},
      {{u"--report=a.pdf"_s, u"--colour=red"_s}, false, u"unknown option --colour=red"},
  };
  for (const Case& c : cases) {
    QString error;
    const auto o = parseBatchOptions(c.args, error);
    EXPECT_EQ(o.has_value(), c.ok) << c.args.join(u' ').toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf16(c.reason))) << error.toStdString();
  }
  QString error;
  const auto o = parseBatchOptions({u"--report"_s, u"x.csv"_s, u"--supp"_s, u"S01"_s, u"--date-from"_s, u"1/2"_s}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->pdf);
  EXPECT_EQ(o->criteria.suppNo, u"S01"_s);
  EXPECT_EQ(o->criteria.dateB, u"1/2"_s);
  EXPECT_TRUE(o->criteria.stkNo1.isEmpty());
  const auto eq = parseBatchOptions({u"--report=x.pdf"_s, u"--supp=S=1"_s}, error);
  ASSERT_TRUE(eq);
  EXPECT_EQ(eq->output, u"x.pdf"_s);
  EXPECT_EQ(eq->criteria.suppNo, u"S=1"_s);
}

#if defined(MAT318_DEMO_PATH) && defined(MAT318_EXE_PATH)
// A demo suite tree with the built program, and the batch report run on it.
class BatchRun : public ::testing::Test {
 protected:
  int run(const QString& program, const QStringList& args, QString* err = nullptr,
          const QString& workingFolder = {}) {
    QProcess p;
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MAT318_EXE"_s, QString::fromUtf8(MAT318_EXE_PATH));
    env.remove(u"DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);  // the batch report needs no display of its own
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // The login hand-over of the demo tree (the program empties it at each start).
  void handOver() {
    ASSERT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH), {u"--handover-only"_s, u"--no-start"_s, tree()}), 0);
  }
  int report(const QStringList& args, QString* err = nullptr, const QString& workingFolder = {}) {
    return run(tree() + u"/EXE/MAT318"_s, args, err, workingFolder);
  }
  QString tree() const { return tmp.filePath(u"suite"_s); }
  QTemporaryDir tmp;
};

TEST_F(BatchRun, WritesThePdfOrTheKeptLinesAndSaysWhyItCannot) {
  ASSERT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH), {u"--materials"_s, u"120"_s, u"--no-start"_s, tree()}), 0);
  const QString pdf = tmp.filePath(u"list.pdf"_s);
  QString err;
  ASSERT_EQ(report({u"--report"_s, pdf}, &err), batchOk) << err.toStdString();
  EXPECT_GE(test::pdfPageCount(pdf), 3);
  EXPECT_TRUE(test::pdfText(pdf).contains(u"物料資料列印"_s));

  handOver();
  const QString csv = tmp.filePath(u"list.csv"_s);
  ASSERT_EQ(report({u"--report"_s, csv, u"--date-from"_s, u"2000/01/01"_s}, &err), batchOk) << err.toStdString();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = fromCp950(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), 3 + 120);
  EXPECT_TRUE(lines[1].startsWith(u"最近進貨日期 ：2000/01/01 - ,"_s)) << lines[1].toStdString();

  handOver();
  EXPECT_EQ(report({u"--report"_s, csv, u"--date-to"_s, u"2004/13/45"_s}, &err), batchBadDate);
  EXPECT_TRUE(err.contains(u"2004/13/45"_s));
  // The hand-over was used by the run before: a start error naming that, no refusal.
  EXPECT_EQ(report({u"--report"_s, csv}, &err), batchFailed);
  EXPECT_TRUE(err.contains(u"主選單交付的登入已被另一次啟動使用"_s)) << err.toStdString();
  handOver();
  EXPECT_EQ(report({u"--report"_s, tmp.filePath(u"missing/list.pdf"_s)}, &err), batchFailed);
  EXPECT_EQ(report({u"--report"_s, pdf, u"--colour"_s}, &err), batchUsage);

  // A relative output path (in the "=" form too) is where the caller stands, not the
  // program folder the start makes current.
  const QString caller = tmp.filePath(u"caller"_s);
  ASSERT_TRUE(QDir().mkpath(caller));
  handOver();
  ASSERT_EQ(report({u"--report=rel.csv"_s}, &err, caller), batchOk) << err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(caller + u"/rel.csv"_s));
  EXPECT_FALSE(QFileInfo::exists(tree() + u"/EXE/rel.csv"_s));
}

// The batch report on a server that freezes (its backend stopped with SIGSTOP in the
// middle of the supplier lookups) or drops the session: the run ends within the command
// time-out with exit 4, one message on stderr and one ERR record, and writes no file.
class BatchOnServer : public BatchRun {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("MAT318_PG_CONN")) GTEST_SKIP() << "no PostgreSQL server";
    const QString base = qEnvironmentVariable("MAT318_PG_CONN");
    admin.Open(base);
    db = u"t_batch_%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    admin.Execute(u"CREATE DATABASE "_s + db);
    pg = QString(base).replace(QRegularExpression(u"Database=[^;]*"_s), u"Database="_s + db);
  }
  void TearDown() override {
    if (!db.isEmpty()) admin.Execute(u"DROP DATABASE "_s + db + u" WITH (FORCE)"_s);
  }
  Connection admin;
  QString db, pg;
};

TEST_F(BatchOnServer, AFrozenOrDroppedServerEndsTheRunOnceWithExit4) {
  const QString demo = QString::fromUtf8(MAT318_DEMO_PATH);
  ASSERT_EQ(run(demo, {u"--pg"_s, pg, u"--materials"_s, u"300"_s, u"--no-start"_s, tree()}), 0);
  WriteIni(tree() + u"/DAT/OXPARAM.INI"_s, u"PARAM"_s, u"CmdTimeout"_s, u"2"_s);
  Connection data;
  data.Open(pg + u";Search Path=mat318demo"_s);
  data.Execute(u"ALTER TABLE Supp RENAME TO supp_rows"_s);
  struct Case {
    const char* shows;
    const char* action;  // what the lookup of supplier S0002 does to its backend
    bool freeze;
  };
  const Case cases[] = {
      {"backend frozen", "PERFORM pg_sleep(60)", true},
      {"session dropped", "PERFORM pg_terminate_backend(pg_backend_pid())", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    data.Execute(u"CREATE OR REPLACE FUNCTION supp_gone(no text) RETURNS boolean LANGUAGE plpgsql "
                 "AS $$ BEGIN IF no = 'S0002' THEN %1; END IF; RETURN true; END $$"_s
                     .arg(QLatin1String(c.action)));
    data.Execute(u"CREATE OR REPLACE VIEW Supp AS SELECT * FROM supp_rows WHERE supp_gone(SuppNo)"_s);
    ASSERT_EQ(run(demo, {u"--pg"_s, pg, u"--handover-only"_s, u"--no-start"_s, tree()}), 0);
    const QString errFile = tree() + u"/LOG/MAT318.ERR"_s;
    QFile::remove(errFile);
    const QString pdf = tmp.filePath(u"list.pdf"_s);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    p.setProcessEnvironment(env);
    p.start(tree() + u"/EXE/MAT318"_s, {u"--report"_s, pdf});
    int frozen = 0;
    if (c.freeze) {
      // The backend sleeping in the lookup, stopped where it stands.
      for (int i = 0; i < 3000 && !frozen && p.state() != QProcess::NotRunning; ++i) {
        auto rs = admin.Execute(u"SELECT pid FROM pg_stat_activity WHERE datname = '%1' AND "
                                "state = 'active' AND query LIKE '%%SuppName%%'"_s.arg(db));
        if (!rs->Eof()) frozen = rs->value(0).toInt();
        else QThread::msleep(10);
      }
      ASSERT_NE(frozen, 0) << "the lookup never ran";
      ASSERT_EQ(::kill(frozen, SIGSTOP), 0);
    }
    const bool finished = p.waitForFinished(120000);
    if (frozen) {
      ::kill(frozen, SIGCONT);
      admin.Execute(u"SELECT pg_terminate_backend(%1)"_s.arg(frozen));
    }
    ASSERT_TRUE(finished);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), batchFailed) << err.toStdString();
    EXPECT_EQ(err.count(u"was lost"_s), 1) << err.toStdString();
    QFile f(errFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("was lost"), 1);
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

// The demo suite reached through the ODBC drivers (the SQLite file through the SQLite
// ODBC driver, the server through psqlODBC) prints the same list, as CSV lines and as PDF
// text, as through our own clients. Run once: it tests the drivers as much as our code.
class BatchOverOdbc : public BatchOnServer {
 protected:
  void SetUp() override {
    if (!test::onceContexts()) GTEST_SKIP() << "ODBC contexts run only when MAT318_ONCE_CONTEXTS is set";
    BatchOnServer::SetUp();
  }
  // The report written after a hand-over with handOverArgs (none: the tree's own
  // connection string), with the print time taken out.
  QString written(const QString& file, const QStringList& handOverArgs, const QStringList& criteria) {
    QString err;
    EXPECT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                  handOverArgs + QStringList{u"--handover-only"_s, u"--no-start"_s, tree()}, &err), 0)
        << err.toStdString();
    EXPECT_EQ(report(QStringList{u"--report"_s, file} + criteria, &err), batchOk) << err.toStdString();
    return test::reportTextWithoutTime(file);
  }
};

TEST_F(BatchOverOdbc, GivesTheSameListAsTheNativeClients) {
  const QString demo = QString::fromUtf8(MAT318_DEMO_PATH);
  struct Case {
    const char* shows;
    bool server;
  };
  const QStringList criteria[] = {
      {},
      {u"--date-from"_s, u"2025/01/01"_s, u"--supp"_s, u"S0020"_s},
  };
  for (const Case& c : {Case{"SQLite file", false}, Case{"PostgreSQL server", true}}) {
    SCOPED_TRACE(c.shows);
    const QStringList native = c.server ? QStringList{u"--pg"_s, pg} : QStringList{};
    ASSERT_EQ(run(demo, native + QStringList{u"--rebuild"_s, u"--materials"_s, u"300"_s, u"--no-start"_s, tree()}), 0);
    const QString odbc = c.server ? test::odbcConnectionString(test::DbKind::OdbcPostgres, pg, u"mat318demo"_s)
                                  : test::odbcConnectionString(test::DbKind::OdbcSqlite, tree() + u"/DAT/MAT318.MDB"_s);
    const QStringList overOdbc = native + QStringList{u"--cnt"_s, odbc};
    for (const QStringList& criterion : criteria) {
      for (const char* ext : {"csv", "pdf"}) {
        const QString a = written(tmp.filePath(u"native."_s + QLatin1String(ext)), native, criterion);
        const QString b = written(tmp.filePath(u"odbc."_s + QLatin1String(ext)), overOdbc, criterion);
        EXPECT_GT(a.count(u'\n'), 3) << a.toStdString();
        EXPECT_EQ(b, a) << ext;
      }
    }
  }
}

#endif

}  // namespace
}  // namespace mat
