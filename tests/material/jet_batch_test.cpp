// A suite whose DAT folder holds the suite's own Access files: the program logs in
// (menu database), looks its messages up (catalogue) and prints the material list from
// them exactly as from the SQLite files they were made from.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "material/batch_report.h"
#include "support/cups_queue.h"
#include "support/db_fixture.h"
#include "support/jet_damage.h"

namespace mat::test {
namespace {

#if defined(MAT318_DEMO_PATH) && defined(MAT318_EXE_PATH)
class JetSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onceContexts())
      GTEST_SKIP() << "Access files are read only when MAT318_ONCE_CONTEXTS is set";
    ASSERT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH), {QStringLiteral("--no-start"), tree()}), 0);
  }
  int run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAT318_EXE"), QString::fromUtf8(MAT318_EXE_PATH));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), tmp.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // The DAT folder's three databases replaced by the fixture's Access files (jet) or by
  // the SQLite files they were made from, under the suite's names.
  void useFiles(bool jet) {
    for (const char* base : {"MAT318", "OXMENU", "OXMSG"}) {
      const QString name = QString::fromLatin1(base);
      const QString from = jet ? name + QStringLiteral(".MDB")
                               : QStringLiteral("source/") + name + QStringLiteral(".sqlite");
      ASSERT_FALSE(
          copyJetFixture(from, tree() + QStringLiteral("/DAT"), name + QStringLiteral(".MDB"))
              .isEmpty());
    }
  }
  // The report as the batch run writes it, with the print time taken out.
  QString report(const QString& file, const QStringList& criteria) {
    EXPECT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                  {QStringLiteral("--handover-only"), QStringLiteral("--no-start"), tree()}),
              0);
    const int code = run(tree() + QStringLiteral("/EXE/MAT318"),
                         QStringList{QStringLiteral("--report"), file} + criteria);
    EXPECT_EQ(code, batchOk) << err.toStdString();
    return reportTextWithoutTime(file);
  }
  QString tree() const { return tmp.filePath(QStringLiteral("suite")); }
  QTemporaryDir tmp;
  QString err;
};

TEST_F(JetSuite, BatchReportFromAccessFilesEqualsTheSqliteOne) {
  const QStringList criteria[] = {
      {},
      {QStringLiteral("--date-from"), QStringLiteral("2025/01/01"), QStringLiteral("--supp"),
       QStringLiteral("S0020")},
  };
  for (const QStringList& c : criteria) {
    useFiles(false);
    const QString csvSqlite = report(tmp.filePath(QStringLiteral("sqlite.csv")), c);
    const QString pdfSqlite = report(tmp.filePath(QStringLiteral("sqlite.pdf")), c);
    useFiles(true);
    const QString csvJet = report(tmp.filePath(QStringLiteral("jet.csv")), c);
    const QString pdfJet = report(tmp.filePath(QStringLiteral("jet.pdf")), c);
    EXPECT_GT(csvSqlite.count(u'\n'), 3) << csvSqlite.toStdString();
    EXPECT_EQ(csvJet, csvSqlite);
    EXPECT_EQ(pdfJet, pdfSqlite);
  }
}

// A damaged main database ends the batch run with exit 4 and the reason naming the file;
// no report is written and nothing of libmdb's own output reaches standard error.
TEST_F(JetSuite, ADamagedAccessFileEndsTheBatchRunWithOneReason) {
  useFiles(true);
  struct Case {
    const char* what;
    JetDamage damage;
    const char* says;
  } cases[] = {
      {"a table definition that crashes libmdb", JetDamage::LibmdbCrash,
       "is a damaged Access file"},
      {"one data page zeroed", JetDamage::OneDataPageZeroed,
       "350 rows read, its definition says 360"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeDamagedJet(c.damage, tree() + QStringLiteral("/DAT/MAT318.MDB"))) << c.what;
    const QString out = tmp.filePath(QStringLiteral("damaged.csv"));
    ASSERT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                  {QStringLiteral("--handover-only"), QStringLiteral("--no-start"), tree()}),
              0);
    EXPECT_EQ(run(tree() + QStringLiteral("/EXE/MAT318"), {QStringLiteral("--report"), out}),
              batchFailed)
        << c.what << ": " << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String(c.says))) << c.what << ": " << err.toStdString();
    // The program's own lines only: libmdb's ("CRITICAL: ...", "warning: ...") are in the reason.
    for (const QString& line : err.trimmed().split(u'\n'))
      EXPECT_TRUE(line.startsWith(QStringLiteral("物料資料列印:")) ||
                  line.startsWith(QStringLiteral("MAT318:")))
          << c.what << ": " << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
  }
}
#endif

}  // namespace
}  // namespace mat::test
