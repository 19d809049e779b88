// The material list as a function (no window): what it prints and keeps, its result,
// and where it stops; and the batch report run as users schedule it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "app/globals.h"
#include "app/settings.h"
#include "db/client.h"
#include "material/batch_report.h"
#include "material/material_report.h"
#include "platform/cp950.h"
#include "report/kept_lines.h"
#include "report/print_doc.h"
#include "report/report_test_support.h"
#include "suite/db_globals.h"
#include "support/cups_queue.h"
#include "support/db_fixture.h"
#include "support/material_rows.h"
#include "support/scoped_locale.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

class MaterialReportFunction : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    test::addReportMaterials(*cnn, isPostgres());
  }
  QStringList keptLines() const {
    QStringList out;
    for (int r = 0; r < kept.rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < kept.cols(); ++c) cells << kept.textMatrix(r, c);
      while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
      out << cells.join(u'|');
    }
    return out;
  }
  MaterialReportResult build(const MaterialCriteria& c, const MaterialReportHooks& hooks = {}) {
    return buildMaterialReport(c, *cnn, doc, kept, hooks);
  }
  PrintDoc doc;
  KeptLines kept;
};

TEST_P(MaterialReportFunction, BuildsTheListWithoutAWindowAndSaysWhetherAnythingMatched) {
  struct Case {
    const char* name;
    MaterialCriteria criteria;
    MaterialReportResult::Status status;
    QStringList kept;  // after the title
    QStringList printed;
  };
  const Case cases[] = {
      {"dates only",
       {{}, {}, {}, {}, u"2004/05/01"_s, u"2004/05/07"_s},
       MaterialReportResult::Ok,
       {u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s,
        u"物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註"_s,
        u"A001|六角螺栓|M6×20|支|12.5|2004/05/03|永豐五金行|常備料"_s},
       {u"最近進貨日期 ：2004/05/01 - 2004/05/07"_s}},
      {"every criterion, the supplier's name printed and its line kept",
       {u"A"_s, u"A999"_s, {}, u"S01"_s, {}, {}},
       MaterialReportResult::Ok,
       {u"廠商代號 ：永豐五金行"_s,
        u"物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註"_s,
        u"A001|六角螺栓|M6×20|支|12.5|2004/05/03|永豐五金行|常備料"_s,
        u"A002|O-Ring｜密封圈；NBR|NBR|個|3|2004/05/07 13:00:00|永豐五金行"_s},
       {u"最近進貨日期 ： - "_s, u"物料代號 ：A - A999"_s, u"廠商代號 ：永豐五金行"_s}},
      {"no match: the heading alone, and the unknown supplier by its number",
       {{}, {}, {}, u"S77"_s, {}, {}},
       MaterialReportResult::NoRows,
       {u"廠商代號 ：S77"_s, u"物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註"_s},
       {u"最近進貨日期 ： - "_s, u"廠商代號 ：S77"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MaterialReportResult r = build(c.criteria);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.rows, int(c.kept.size()) - 2);
    EXPECT_FALSE(r.error);
    EXPECT_FALSE(doc.building());
    EXPECT_EQ(kept.cols(), kMaterialKeptFields);
    EXPECT_EQ(keptLines(), QStringList{u"物料資料列印"_s} + c.kept);
    const QStringList texts = test::textsOf(doc, 1);
    for (const QString& line : c.printed) EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    EXPECT_TRUE(texts.contains(u"物 料"_s));
    EXPECT_EQ(test::primsOf(doc, 1, PagePrim::Frames).size(), size_t(1 + r.rows));
  }
}

TEST_P(MaterialReportFunction, HandsEachRowOnAndTellsHowFarTheLayoutHasCome) {
  QStringList rows;
  QList<int> done;
  MaterialReportHooks hooks;
  hooks.row = [&](std::span<const QStringView> cells) {
    QStringList t;
    for (QStringView c : cells) t << c.toString();
    rows << t.join(u'\t');
  };
  hooks.progress = [&](int n, int total) {
    EXPECT_EQ(total, 3);
    done << n;
  };
  EXPECT_EQ(build({}, hooks).status, MaterialReportResult::Ok);
  ASSERT_EQ(rows.size(), 3);
  // The grid's texts: the separators stay as they are there, the supplier's name is looked up.
  EXPECT_EQ(rows[1], u"A002\tO-Ring|密封圈;NBR\tNBR\t個\t3\t2004/05/07 13:00:00\t永豐五金行\t"_s);
  EXPECT_EQ(done, (QList<int>{1, 2, 3}));
}

TEST_P(MaterialReportFunction, ATabOrLineBreakInAValueStaysInItsCell) {
  // What the kept lines hold is what the CSV, the preview and the spreadsheet show.
  cnn->Execute(
      u"INSERT INTO STK (STKNo, StkName, STKDscp, Unit, LType, BuyPrice, BuyDate, BuySuppNo, "
      u"ReMark) "
      "VALUES ('T001', '\tTAB', '上\r\n下', '片', 'A', 3, '2004/05/03 00:00:00', 'S01', '備註')"_s);
  MaterialCriteria c;
  c.stkNo1 = c.stkNo2 = u"T001"_s;
  ASSERT_EQ(build(c).status, MaterialReportResult::Ok);
  ASSERT_EQ(kept.rows(), 4);
  const QStringList want = {u"T001"_s, u"\tTAB"_s,      u"上\r\n下"_s,   u"片"_s,
                            u"3"_s,    u"2004/05/03"_s, u"永豐五金行"_s, u"備註"_s};
  for (int col = 0; col < want.size(); ++col) EXPECT_EQ(kept.textMatrix(3, col), want[col]) << col;
  EXPECT_EQ(kept.textMatrix(3, 8), QString());
  // On the page the remark stands in its own column.
  const QStringList texts = test::textsOf(doc, 1);
  EXPECT_TRUE(texts.contains(u"備註"_s)) << texts.join(u'|').toStdString();
}

TEST_P(MaterialReportFunction, StopsAtTheFirstErrorAndEndsTheDocument) {
  // A failed list is not stamped: the stamps would read the database again (after a lost
  // server, connect again) only for pages nobody keeps.
  int stamped = 0;
  QObject::connect(&doc, &PrintDoc::endDocument, [&] { ++stamped; });
  int rowsHanded = 0;
  MaterialReportHooks hooks;
  hooks.row = [&](std::span<const QStringView>) { ++rowsHanded; };

  // The supplier names cannot be read: the first lookup ends the run (two suppliers
  // would otherwise fail one after the other).
  cnn->Execute(u"DROP TABLE Supp"_s);
  MaterialReportResult r = build({}, hooks);
  EXPECT_EQ(r.status, MaterialReportResult::Failed);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(rowsHanded, 0);
  EXPECT_FALSE(doc.building());
  EXPECT_EQ(keptLines(), (QStringList{u"物料資料列印"_s, u"最近進貨日期 ： - "_s}));

  // The connection is gone: nothing more is tried after the first statement.
  cnn->Close();
  r = build({{}, {}, {}, u"S01"_s, {}, {}}, hooks);
  EXPECT_EQ(r.status, MaterialReportResult::Failed);
  ASSERT_TRUE(r.error);
  EXPECT_FALSE(r.error->description().isEmpty());
  EXPECT_EQ(keptLines(), QStringList{u"物料資料列印"_s});
  EXPECT_FALSE(doc.building());
  EXPECT_TRUE(ui.boxes.isEmpty());  // the caller reports it
  EXPECT_EQ(stamped, 0);
}

INSTANTIATE_TEST_SUITE_P(Db, MaterialReportFunction, MAT_DB_BACKENDS);

TEST(BatchOptions, ParsedOrRefusedWithAReason) {
  struct Case {
    QStringList args;
    bool ok;
    const char16_t* reason;
  };
  const Case cases[] = {
      {{u"--report"_s, u"/tmp/a.pdf"_s}, true, u""},
      {{u"--report"_s, u"/tmp/a.CSV"_s, u"--stk-from"_s, u"A"_s, u"--date-to"_s, u"2004/05/07"_s},
       true,
       u""},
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
  const auto o = parseBatchOptions(
      {u"--report"_s, u"x.csv"_s, u"--supp"_s, u"S01"_s, u"--date-from"_s, u"1/2"_s}, error);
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
    env.remove(u"XDG_RUNTIME_DIR"_s);  // nor a desktop session, as under cron
    if (!locale.isEmpty()) {
      env.insert(u"LANG"_s, locale);
      env.insert(u"LC_ALL"_s, locale);
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // The login hand-over of the demo tree (the program empties it at each start).
  void handOver() {
    ASSERT_EQ(
        run(QString::fromUtf8(MAT318_DEMO_PATH), {u"--handover-only"_s, u"--no-start"_s, tree()}),
        0);
  }
  int report(const QStringList& args, QString* err = nullptr, const QString& workingFolder = {}) {
    return run(tree() + u"/EXE/MAT318"_s, args, err, workingFolder);
  }
  QString tree() const { return tmp.filePath(u"suite"_s); }
  // A database of its own on the test server, in pg (its connection string), dropped
  // when the test ends; false when there is no server.
  bool makeServerDatabase() {
    if (qEnvironmentVariableIsEmpty("MAT318_PG_CONN")) return false;
    const QString base = qEnvironmentVariable("MAT318_PG_CONN");
    admin.Open(base);
    db = u"t_batch_%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    admin.Execute(u"CREATE DATABASE "_s + db);
    pg = QString(base).replace(QRegularExpression(u"Database=[^;]*"_s), u"Database="_s + db);
    return true;
  }
  void TearDown() override {
    if (!db.isEmpty()) admin.Execute(u"DROP DATABASE "_s + db + u" WITH (FORCE)"_s);
  }
  QTemporaryDir tmp;
  QString locale;  // LANG and LC_ALL of the programs run; empty: the test's own
  Connection admin;
  QString db, pg;
};

TEST_F(BatchRun, WritesThePdfOrTheKeptLinesAndSaysWhyItCannot) {
  ASSERT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                {u"--materials"_s, u"120"_s, u"--no-start"_s, tree()}),
            0);
  const QString pdf = tmp.filePath(u"list.pdf"_s);
  QString err;
  ASSERT_EQ(report({u"--report"_s, pdf}, &err), batchOk) << err.toStdString();
  EXPECT_EQ(err, QString());  // cron mails whatever a job prints: a good run prints nothing
  EXPECT_GE(test::pdfPageCount(pdf), 3);
  EXPECT_TRUE(test::pdfText(pdf).contains(u"物料資料列印"_s));

  handOver();
  const QString csv = tmp.filePath(u"list.csv"_s);
  ASSERT_EQ(report({u"--report"_s, csv, u"--date-from"_s, u"2000/01/01"_s}, &err), batchOk)
      << err.toStdString();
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
  QFile errFile(tree() + u"/LOG/MAT318.ERR"_s);  // the reason in the ERR file as well
  ASSERT_TRUE(errFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(errFile.readAll()).contains(u"frmPrintSign_cmdSavePdf_Click"_s));
  EXPECT_EQ(report({u"--report"_s, pdf, u"--colour"_s}, &err), batchUsage);
  EXPECT_EQ(report({u"--report"_s, csv, u"--csv-encoding=latin1"_s}, &err), batchUsage);
  EXPECT_TRUE(err.contains(u"--csv-encoding must be cp950 or utf-8"_s)) << err.toStdString();

  // A name code page 950 cannot hold: "?" in the suite's code page, with one notice on
  // stderr; kept whole in UTF-8 after a byte-order mark.
  {
    Connection data;
    data.Open(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + tree() + u"/DAT/MAT318.MDB"_s);
    data.Execute(
        u"UPDATE STK SET StkName = '堃記螺栓' WHERE STKNo = (SELECT MIN(STKNo) FROM STK)"_s);
  }
  for (const QString& encoding : {u"cp950"_s, u"utf-8"_s}) {
    SCOPED_TRACE(encoding.toStdString());
    handOver();
    ASSERT_EQ(report({u"--report"_s, csv, u"--csv-encoding"_s, encoding}, &err), batchOk)
        << err.toStdString();
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const bool utf8 = encoding == u"utf-8"_s;
    EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), utf8);
    EXPECT_EQ((utf8 ? QString::fromUtf8(bytes) : fromCp950(bytes))
                  .contains(utf8 ? u"堃記螺栓"_s : u"?記螺栓"_s),
              true);
    EXPECT_EQ(err.contains(u"1 個字元無法以 Big5 (CP950) 儲存，已存為「?」，第一個：堃"_s), !utf8)
        << err.toStdString();
  }

  // A relative output path (in the "=" form too) is where the caller stands, not the
  // program folder the start makes current.
  const QString caller = tmp.filePath(u"caller"_s);
  ASSERT_TRUE(QDir().mkpath(caller));
  handOver();
  ASSERT_EQ(report({u"--report=rel.csv"_s}, &err, caller), batchOk) << err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(caller + u"/rel.csv"_s));
  EXPECT_FALSE(QFileInfo::exists(tree() + u"/EXE/rel.csv"_s));

  // Nothing matches: the list is written all the same (title, criteria, heading), and the
  // exit code says so.
  handOver();
  ASSERT_EQ(report({u"--report"_s, csv, u"--stk-from"_s, u"ZZZ"_s}, &err), batchNoRows)
      << err.toStdString();
  QFile empty(csv);
  ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
  EXPECT_EQ(fromCp950(empty.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts).size(), 3);
}

// The batch report under a comma-decimal locale (the demo suite built and the report run
// with LANG=de_DE.UTF-8) writes the same CSV as under C.UTF-8, on every backend context.
class BatchInLocale : public BatchRun {
 protected:
  void SetUp() override {
    const test::ScopedLocale de(test::kCommaDecimalLocale);
    ASSERT_TRUE(de.active()) << "the locale " << test::kCommaDecimalLocale
                             << " is missing: run scripts/setup";
    makeServerDatabase();
  }
  // The CSV of the demo suite built and reported under the locale, with the print time
  // taken out.
  QString csvUnder(const QString& name, const QStringList& native, const QString& odbc) {
    locale = name;
    QString err;
    EXPECT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                  native + QStringList{u"--rebuild"_s, u"--materials"_s, u"360"_s, u"--no-start"_s,
                                       tree()},
                  &err),
              0)
        << err.toStdString();
    if (!odbc.isEmpty()) {
      EXPECT_EQ(
          run(QString::fromUtf8(MAT318_DEMO_PATH),
              native + QStringList{u"--cnt"_s, odbc, u"--handover-only"_s, u"--no-start"_s, tree()},
              &err),
          0)
          << err.toStdString();
    }
    const QString csv = tmp.filePath(u"list.csv"_s);
    QFile::remove(csv);
    EXPECT_EQ(report({u"--report"_s, csv}, &err), batchOk) << err.toStdString();
    locale.clear();
    return test::reportTextWithoutTime(csv);
  }
};

TEST_F(BatchInLocale, WritesTheSameCsvAsUnderC) {
  struct Case {
    const char* shows;
    bool server, odbc;
  };
  const Case cases[] = {
      {"SQLite", false, false},
      {"PostgreSQL", true, false},
      {"SQLite through ODBC", false, true},
      {"PostgreSQL through ODBC", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    if (c.server && pg.isEmpty()) {
      if (test::postgresRequired()) ADD_FAILURE() << "no PostgreSQL server";
      continue;
    }
    if (c.odbc && !test::onceContexts()) continue;
    const QStringList native = c.server ? QStringList{u"--pg"_s, pg} : QStringList{};
    const QString odbc =
        !c.odbc ? QString()
        : c.server
            ? test::odbcConnectionString(test::DbKind::OdbcPostgres, pg, u"mat318demo"_s)
            : test::odbcConnectionString(test::DbKind::OdbcSqlite, tree() + u"/DAT/MAT318.MDB"_s);
    const QString underC = csvUnder(u"C.UTF-8"_s, native, odbc);
    const QString underDe = csvUnder(QString::fromLatin1(test::kCommaDecimalLocale), native, odbc);
    // The list holds amounts with fractions, so a comma-decimal reading would show.
    EXPECT_TRUE(underC.contains(QRegularExpression(u"\\d\\.\\d"_s))) << underC.toStdString();
    const QStringList a = underC.split(u'\n'), b = underDe.split(u'\n');
    qsizetype differ = 0, first = -1;
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
      if (a.value(i) == b.value(i)) continue;
      ++differ;
      if (first < 0) first = i;
    }
    EXPECT_EQ(differ, 0) << "of " << a.size() << " lines; the first, line " << first + 1
                         << ":\n  C:  " << a.value(first).toStdString()
                         << "\n  de: " << b.value(first).toStdString();
  }
}

// The batch report on a server that freezes (its backend stopped with SIGSTOP in the
// middle of the supplier lookups) or drops the session: the run ends within the command
// time-out with exit 4, one message on stderr and one ERR record, and writes no file.
class BatchOnServer : public BatchRun {
 protected:
  void SetUp() override {
    if (!makeServerDatabase()) GTEST_SKIP() << "no PostgreSQL server";
  }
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
    data.Execute(
        u"CREATE OR REPLACE FUNCTION supp_gone(no text) RETURNS boolean LANGUAGE plpgsql "
        "AS $$ BEGIN IF no = 'S0002' THEN %1; END IF; RETURN true; END $$"_s.arg(
            QLatin1String(c.action)));
    data.Execute(
        u"CREATE OR REPLACE VIEW Supp AS SELECT * FROM supp_rows WHERE supp_gone(SuppNo)"_s);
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
        auto rs = admin.Execute(
            u"SELECT pid FROM pg_stat_activity WHERE datname = '%1' AND "
            "state = 'active' AND query LIKE '%%SuppName%%'"_s.arg(db));
        if (!rs->Eof())
          frozen = rs->value(0).toInt();
        else
          QThread::msleep(10);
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
    if (!test::onceContexts())
      GTEST_SKIP() << "ODBC contexts run only when MAT318_ONCE_CONTEXTS is set";
    BatchOnServer::SetUp();
  }
  // The report written after a hand-over with handOverArgs (none: the tree's own
  // connection string), with the print time taken out.
  QString written(const QString& file, const QStringList& handOverArgs,
                  const QStringList& criteria) {
    QString err;
    EXPECT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                  handOverArgs + QStringList{u"--handover-only"_s, u"--no-start"_s, tree()}, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(report(QStringList{u"--report"_s, file} + criteria, &err), batchOk)
        << err.toStdString();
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
    ASSERT_EQ(run(demo, native + QStringList{u"--rebuild"_s, u"--materials"_s, u"300"_s,
                                             u"--no-start"_s, tree()}),
              0);
    const QString odbc =
        c.server
            ? test::odbcConnectionString(test::DbKind::OdbcPostgres, pg, u"mat318demo"_s)
            : test::odbcConnectionString(test::DbKind::OdbcSqlite, tree() + u"/DAT/MAT318.MDB"_s);
    const QStringList overOdbc = native + QStringList{u"--cnt"_s, odbc};
    for (const QStringList& criterion : criteria) {
      for (const char* ext : {"csv", "pdf"}) {
        const QString a =
            written(tmp.filePath(u"native."_s + QLatin1String(ext)), native, criterion);
        const QString b =
            written(tmp.filePath(u"odbc."_s + QLatin1String(ext)), overOdbc, criterion);
        EXPECT_GT(a.count(u'\n'), 3) << a.toStdString();
        EXPECT_EQ(b, a) << ext;
      }
    }
  }
}

#endif

}  // namespace
}  // namespace mat
