// mat318-convert run as a user runs it: Access fixtures into SQLite files and PostgreSQL
// tables that hold exactly the data of the SQLite files the fixtures were made from,
// targets written whole or not at all, a suite's DAT folder converted in one go.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include "convert_targets.h"
#include "db/client.h"
#include "platform/file_replace.h"
#include "support/db_fixture.h"
#include "support/evolved_fixture.h"
#include "support/jet_damage.h"

namespace mat::test {
namespace {

// Each test gets its own temporary folder. run starts the built tool as a separate process and
// leaves its output in out and err, so each check reads what the latest run printed.
class ConvertTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // The check sits in SetUp, so every test of this fixture skips together when Access files
    // cannot be read.
    if (!onceContexts())
      GTEST_SKIP() << "Access files are read only when MAT318_ONCE_CONTEXTS is set";
  }
  // Runs the tool; returns its exit code (-1 for a crash); out and err keep its output.
  int run(const QStringList& args) {
    QProcess p;
    p.start(QString::fromUtf8(MAT318_CONVERT_TOOL), args);
    // A run still going after 300000 ms, five minutes, returns -2. This keeps a hang apart from -1
    // for a crash and from the tool's own exit codes.
    if (!p.waitForFinished(300000)) return -2;
    out = QString::fromUtf8(p.readAllStandardOutput());
    err = QString::fromUtf8(p.readAllStandardError());
    // The exit code counts only on a normal exit. A process ended by a signal gives -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  QString path(const QString& name) const { return tmp.filePath(name); }
  QByteArray bytes(const QString& file) const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }
  std::shared_ptr<Connection> open(const QString& connStr) const {
    auto cnn = std::make_shared<Connection>();
    cnn->setCommandTimeout(0);
    cnn->Open(connStr);
    return cnn;
  }
  // Every table of the source SQLite file reads the same in target.
  void expectSameData(const QString& base, Connection& target, bool withTypes) {
    // The reference is the SQLite fixture under source/ that the Access fixture was made from. It
    // is copied into the temporary folder before it is opened.
    auto src = open(fileConnectionString(
        copyJetFixture(QStringLiteral("source/") + base + QStringLiteral(".sqlite"), tmp.path())));
    const QStringList tables = sqliteTableNames(*src);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString& t : tables) {
      // Rows are compared as text, one line per row, in order. SQLite targets are compared with
      // withTypes set and the PostgreSQL target without it.
      const QStringList want = tableRowTexts(*src, t, withTypes);
      const QStringList got = tableRowTexts(target, t, withTypes);
      // Counts are asserted before the rows, so a short target stops the test instead of indexing
      // past the end of got.
      ASSERT_EQ(got.size(), want.size()) << base.toStdString() << "." << t.toStdString();
      for (int i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << base.toStdString() << "." << t.toStdString();
    }
  }
  // These are files ending in .tmp, hidden or not, in the temporary folder. A finished or refused
  // run must leave none.
  QStringList leftovers() const {
    return QDir(tmp.path())
        .entryList({QStringLiteral("*.tmp"), QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
  }

  // A schema of the test's own on the PostgreSQL server, dropped with what it holds.
  struct ScratchSchema {
    // The name is cv_ followed by the random 64-bit value as 16 zero-padded hex digits; for
    // example, 0x1f gives cv_000000000000001f. Tests running at the same time on one server get
    // different schemas.
    explicit ScratchSchema(std::shared_ptr<Connection> admin)
        : admin(std::move(admin)),
          name(QStringLiteral("cv_%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                           QLatin1Char('0'))) {
      this->admin->Execute(QStringLiteral("CREATE SCHEMA ") + name);
    }
    // CASCADE drops the tables the tool made in the schema as well. Any error is swallowed, since
    // a destructor is noexcept by default and a throw from it would end the program.
    ~ScratchSchema() {
      try {
        admin->Execute(QStringLiteral("DROP SCHEMA ") + name + QStringLiteral(" CASCADE"));
      } catch (...) {
      }
    }
    // The connection that created the schema is kept so the destructor can drop the schema through
    // it.
    std::shared_ptr<Connection> admin;
    QString name;
  };

  // Removed with everything in it when the fixture is destroyed, which takes the converted files
  // with it.
  QTemporaryDir tmp;
  QString out, err;
};

TEST_F(ConvertTool, SqliteTargetHoldsTheSourceDataWithItsNumbering) {
  // Each of the three Access fixtures is converted to SQLite. The source's bytes must be the same
  // after the run.
  for (const char* base : {"MAT318", "OXMENU", "OXMSG"}) {
    SCOPED_TRACE(base);
    const QString name = QString::fromLatin1(base);
    const QString source = copyJetFixture(name + QStringLiteral(".MDB"), tmp.path());
    const QByteArray before = bytes(source);
    const QString target = path(name + QStringLiteral(".converted"));
    // err is printed only when the assertion fails, to show why the tool refused.
    ASSERT_EQ(run({source, target}), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("核對相符"))) << out.toStdString();
    EXPECT_EQ(bytes(source), before);
    // Every SQLite database file begins with this header text, so the prefix shows the target is
    // SQLite and not a copy of the Access file.
    EXPECT_TRUE(bytes(target).startsWith("SQLite format 3"));
    auto cnn = open(fileConnectionString(target));
    EXPECT_EQ(cnn->backendName(), QStringLiteral("sqlite"));  // writable for good
    expectSameData(name, *cnn, true);
  }
  // Auto-numbers carry on after the highest copied one.
  auto cnn = open(fileConnectionString(path(QStringLiteral("MAT318.converted"))));
  // RNo is filled by the database. With the copied rows numbered up to 360, the new row gets 361
  // and not 1.
  cnn->Execute(QStringLiteral("INSERT INTO STK (STKNo) VALUES ('NEW')"));
  EXPECT_EQ(
      cnn->Execute(QStringLiteral("SELECT RNo FROM STK WHERE STKNo = 'NEW'"))->value(0).toInt(),
      361);
  // None of the three runs leaves a temporary file behind.
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(ConvertTool, PostgresTargetHoldsTheSourceDataInOneTransaction) {
  // The server comes from MAT318_PG_CONN. Without it the test skips, after the Access check in
  // SetUp has passed.
  const QString base = qEnvironmentVariable("MAT318_PG_CONN");
  if (base.isEmpty()) GTEST_SKIP() << "no PostgreSQL server (MAT318_PG_CONN)";
  const ScratchSchema scratch(open(base));
  // Search Path places the tool's tables in the scratch schema, which is dropped when the test
  // ends.
  const QString connStr = base + QStringLiteral(";Search Path=") + scratch.name;
  const QString source = copyJetFixture(QStringLiteral("MAT318.MDB"), tmp.path());
  ASSERT_EQ(run({QStringLiteral("--pg"), connStr, source}), 0) << err.toStdString();
  auto cnn = open(connStr);
  expectSameData(QStringLiteral("MAT318"), *cnn, false);
  cnn->Execute(QStringLiteral("INSERT INTO STK (STKNo) VALUES ('NEW')"));
  EXPECT_EQ(
      cnn->Execute(QStringLiteral("SELECT RNo FROM STK WHERE STKNo = 'NEW'"))->value(0).toInt(),
      361);

  // Tables that exist are refused, and nothing of the second copy stays.
  ASSERT_EQ(run({QStringLiteral("--pg=") + connStr, source}), 3) << err.toStdString();
  // The second copy is refused with exit 3 because the tables exist, and the message points to
  // --replace. STK still holds 361 rows: the 360 copied plus the one inserted above, and nothing
  // of the refused run.
  EXPECT_TRUE(err.contains(QStringLiteral("--replace"))) << err.toStdString();
  EXPECT_EQ(cnn->Execute(QStringLiteral("SELECT count(*) FROM STK"))->value(0).toInt(), 361);
  // --replace makes them anew from the source.
  ASSERT_EQ(run({QStringLiteral("--replace"), QStringLiteral("--pg"), connStr, source}), 0)
      << err.toStdString();
  // After --replace, STK is built anew from the source alone, so the inserted row is gone and the
  // count is 360 again.
  EXPECT_EQ(cnn->Execute(QStringLiteral("SELECT count(*) FROM STK"))->value(0).toInt(), 360);
}

// The file as shops have it converts to SQLite and to PostgreSQL equal to its record,
// value by value. PostgreSQL keeps 63 bytes of a name: a longer one keeps the server's own
// cut when no other name shares it (SQL with the whole name still finds it); two that do
// are both renamed, and every renaming is said.
TEST_F(ConvertTool, AFileAsShopsHaveItConvertsEqualToItsRecord) {
  // The fixture's five tables are checked row by row against their record: first in SQLite, then
  // on PostgreSQL when a server is set.
  const QString source = copyJetFixture(QStringLiteral("evolved/EVOLVED.MDB"), tmp.path());
  const std::vector<EvolvedTable> tables = evolvedTables();
  ASSERT_EQ(tables.size(), 5u);
  const QString target = path(QStringLiteral("evolved.sqlite"));
  ASSERT_EQ(run({source, target}), 0) << err.toStdString();
  for (const EvolvedTable& t : tables) {
    // Expected and actual rows come through the same sqliteEvolvedRows reader. One is given
    // evolvedRecord() and the other the converted file.
    const QStringList want = sqliteEvolvedRows(evolvedRecord(), t);
    const QStringList got = sqliteEvolvedRows(target, t);
    ASSERT_EQ(got.size(), want.size()) << t.name.toStdString();
    for (int i = 0; i < want.size(); ++i)
      EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "SQLite " << t.name.toStdString();
  }

  const QString base = qEnvironmentVariable("MAT318_PG_CONN");
  // The SQLite half has already been checked when the test skips here for want of a server.
  if (base.isEmpty()) GTEST_SKIP() << "no PostgreSQL server (MAT318_PG_CONN)";
  const ScratchSchema scratch(open(base));
  const QString connStr = base + QStringLiteral(";Search Path=") + scratch.name;
  ASSERT_EQ(run({QStringLiteral("--pg"), connStr, source}), 0) << err.toStdString();
  auto cnn = open(connStr);
  for (const EvolvedTable& t : tables) {
    QStringList pgColumns;
    const QStringList want = sqliteEvolvedRows(evolvedRecord(), t);
    // The table is looked up lower-cased, as PostgreSQL folds unquoted names. pgColumns receives
    // the server's column names, indexed like t.columns.
    const QStringList got = postgresEvolvedRows(*cnn, t.name.toLower(), t, &pgColumns);
    ASSERT_EQ(got.size(), want.size())
        << t.name.toStdString() << ": " << got.join(u'\n').toStdString();
    for (int i = 0; i < want.size(); ++i)
      EXPECT_EQ(got[i].toStdString(), want[i].toStdString())
          << "PostgreSQL " << t.name.toStdString();
    for (int c = 0; c < int(t.columns.size()); ++c) {
      const QString name = t.columns[size_t(c)].name.toLower();
      // The limit is counted on the UTF-8 form. A name of 21 three-byte characters is 63 bytes and
      // kept whole; one of 22 is 66 bytes and goes to the check below.
      if (name.toUtf8().size() <= 63) {
        EXPECT_EQ(pgColumns[c], name);
        continue;
      }
      // A name over the limit must appear in stdout, followed by 超過, together with the name the
      // server now holds. That name must occur once among the table's columns.
      EXPECT_TRUE(out.contains(t.columns[size_t(c)].name + QStringLiteral(" 超過")) &&
                  out.contains(pgColumns[c]))
          << name.toStdString() << " -> " << pgColumns[c].toStdString() << "\n"
          << out.toStdString();
      EXPECT_EQ(pgColumns.count(pgColumns[c]), 1) << pgColumns[c].toStdString();
    }
  }
  // The long column names that share their first 63 bytes: neither whole name reaches
  // the other's values; the one that shares its cut with no other is found by its whole name.
  const QString longTable = QStringLiteral("小吃店顧客點數兌換與消費明細歷年累計統計報表資料");
  // These two names share their first 63 bytes, so both were renamed. The server cuts either whole
  // name to that shared prefix, which matches no column, and the query throws RunError.
  for (const char* column : {"顧客最近一次來店消費所使用之付款方式與其他甲類備註",
                             "顧客最近一次來店消費所使用之付款方式與其他乙類備註"})
    EXPECT_THROW(cnn->Execute(QStringLiteral("SELECT ") + QString::fromUtf8(column) +
                              QStringLiteral(" FROM ") + longTable),
                 RunError)
        << column;
  // This name is also over 63 bytes, but no other column shares its cut. The server's cut was
  // kept, the whole name in SQL folds to it, and the column's two values are counted.
  EXPECT_EQ(
      cnn->Execute(QStringLiteral(
                       "SELECT count(No顧客會員卡號碼與發卡門市及發卡日期之完整登錄資料) FROM ") +
                   longTable)
          ->value(0)
          .toInt(),
      2);
}

// A target that already exists is refused with exit 3 and stays byte for byte as it was. With
// --replace the same run succeeds and writes SQLite.
TEST_F(ConvertTool, TargetIsWrittenWholeOrNotAtAll) {
  const QString source = copyJetFixture(QStringLiteral("OXMSG.MDB"), tmp.path());
  const QString target = path(QStringLiteral("target.db"));
  QFile t(target);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("keep me");
  t.close();
  EXPECT_EQ(run({source, target}), 3);
  EXPECT_EQ(bytes(target), QByteArray("keep me"));
  EXPECT_EQ(run({QStringLiteral("--replace"), source, target}), 0) << err.toStdString();
  EXPECT_TRUE(bytes(target).startsWith("SQLite format 3"));

  // These are two sources that are not usable Access files: a text file named .MDB, and the first
  // 20000 bytes of a real one.
  QFile text(path(QStringLiteral("TEXT.MDB")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("STKNo,STKName\r\n");
  text.close();
  QFile cut(path(QStringLiteral("CUT.MDB")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bytes(source).left(20000));
  cut.close();
  struct Case {
    const char* what;
    QString source;
  } bad[] = {
      {"missing", path(QStringLiteral("NONE.MDB"))},
      {"text file", path(QStringLiteral("TEXT.MDB"))},
      {"truncated", path(QStringLiteral("CUT.MDB"))},
  };
  // Each bad source gives exit 2, a message naming the source, and no output file.
  for (const Case& c : bad) {
    const QString out = path(QStringLiteral("out.db"));
    EXPECT_EQ(run({c.source, out}), 2) << c.what << ": " << err.toStdString();
    EXPECT_TRUE(err.contains(c.source)) << c.what << ": " << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
  }
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A new target gets the modes of the creation mask (not 0600); any name the folder
// takes is written, however long.
TEST_F(ConvertTool, ANewTargetFollowsTheCreationMaskWhateverItsNameLength) {
  const QString source = copyJetFixture(QStringLiteral("OXMSG.MDB"), tmp.path());
  // The long name is 233 characters plus .sqlite, 240 in all, close to the 255-byte name limit of
  // common Linux file systems.
  for (const QString& name :
       {QStringLiteral("short.sqlite"), QString(233, u'n') + QStringLiteral(".sqlite")}) {
    const QString target = path(name);
    ASSERT_EQ(run({source, target}), 0) << name.size() << ": " << err.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The target's permission bits must be 0666 less the creation mask; for example, a mask of 022
    // gives 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~fileCreationMask()) << name.size();
    EXPECT_TRUE(bytes(target).startsWith("SQLite format 3"));
  }
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A damaged source is refused whole: no target, no kept original, the reason once.
TEST_F(ConvertTool, DamagedSourceIsRefusedAndNothingIsWritten) {
  // exit is expected both for the file alone and inside a suite folder. says is text that the
  // single stderr line must contain.
  struct Case {
    const char* what;
    JetDamage damage;
    int exit;
    const char* says;
  } cases[] = {
      {"a table definition that crashes libmdb", JetDamage::LibmdbCrash, 2,
       "is a damaged Access file"},
      {"one data page zeroed", JetDamage::OneDataPageZeroed, 5, "Table STK"},
      {"every data page zeroed", JetDamage::DataPagesZeroed, 2, "The table list"},
      {"two rows with one key", JetDamage::DuplicateKey, 2, "Table STK"},
  };
  for (const Case& c : cases) {
    const QString source = path(QStringLiteral("BAD.MDB"));
    // Each kind of damage is written fresh to BAD.MDB. Its bytes are kept to show that the suite
    // run below leaves the file unchanged.
    ASSERT_TRUE(writeDamagedJet(c.damage, source)) << c.what;
    const QByteArray original = bytes(source);
    const QString target = path(QStringLiteral("out.sqlite"));
    EXPECT_EQ(run({source, target}), c.exit) << c.what << ": " << err.toStdString();
    EXPECT_TRUE(err.contains(source) && err.contains(QLatin1String(c.says)))
        << c.what << ": " << err.toStdString();
    // Exactly one newline in stderr: the tool's own reason, and nothing the Access library printed
    // itself.
    EXPECT_EQ(err.count(u'\n'), 1)
        << c.what << ": libmdb's own lines reach stderr: " << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target)) << c.what;

    // The same damaged file then goes into a DAT folder as MAT318.MDB, beside a good OXMSG.MDB.
    // The suite run must end with the same code, leave both originals, and add no file, not even a
    // converted OXMSG.
    const QString dat = path(QStringLiteral("DAT"));
    ASSERT_TRUE(QDir().mkpath(dat));
    copyJetFixture(QStringLiteral("OXMSG.MDB"), dat);
    ASSERT_TRUE(QFile::copy(source, dat + QStringLiteral("/MAT318.MDB")));
    EXPECT_EQ(run({QStringLiteral("--suite"), dat}), c.exit) << c.what << ": " << err.toStdString();
    EXPECT_EQ(bytes(dat + QStringLiteral("/MAT318.MDB")), original) << c.what;
    EXPECT_EQ(QDir(dat).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("MAT318.MDB"), QStringLiteral("OXMSG.MDB")}))
        << c.what;
    // The folder and the source are removed so the next case starts from nothing.
    QDir(dat).removeRecursively();
    QFile::remove(source);
  }
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(ConvertTool, SuiteFolderIsConvertedInPlaceKeepingTheOriginals) {
  const QString dat = path(QStringLiteral("DAT"));
  ASSERT_TRUE(QDir().mkpath(dat));
  QMap<QString, QByteArray> originals;
  // The three fixtures are copied in, and their bytes kept to compare with the .jet files
  // afterwards.
  for (const char* f : {"MAT318.MDB", "OXMENU.MDB", "OXMSG.MDB"}) {
    const QString file = copyJetFixture(QString::fromLatin1(f), dat);
    originals[file] = bytes(file);
  }
  ASSERT_EQ(run({QStringLiteral("--suite"), dat}), 0) << err.toStdString();
  for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
    // Converting in place leaves each NAME.MDB as the SQLite database under the same name. The
    // Access original is kept as NAME.MDB.jet, byte for byte.
    EXPECT_TRUE(bytes(it.key()).startsWith("SQLite format 3")) << it.key().toStdString();
    EXPECT_EQ(bytes(it.key() + QStringLiteral(".jet")), it.value()) << it.key().toStdString();
  }
  // The converted OXMENU.MDB opens through a file connection string and holds the data of its
  // source fixture.
  auto cnn = open(fileConnectionString(dat + QStringLiteral("/OXMENU.MDB")));
  expectSameData(QStringLiteral("OXMENU"), *cnn, true);
  // Once converted, the files are left alone.
  ASSERT_EQ(run({QStringLiteral("--suite=") + dat}), 0) << err.toStdString();
  // A second run over converted files succeeds, and stdout says they are already SQLite.
  EXPECT_TRUE(out.contains(QStringLiteral("已是 SQLite"))) << out.toStdString();

  // A kept original is not overwritten without --replace, and then nothing changes.
  const QString again = path(QStringLiteral("DAT2"));
  ASSERT_TRUE(QDir().mkpath(again));
  // DAT2 holds MAT318 and OXMSG, and an OXMSG.MDB.jet with other content already exists.
  for (const char* f : {"MAT318.MDB", "OXMSG.MDB"}) copyJetFixture(QString::fromLatin1(f), again);
  QFile kept(again + QStringLiteral("/OXMSG.MDB.jet"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("older");
  kept.close();
  // The suite is refused whole with exit 3. MAT318.MDB still starts with the Jet header, the old
  // .jet keeps its bytes, and no MAT318.MDB.jet was made.
  EXPECT_EQ(run({QStringLiteral("--suite"), again}), 3);
  EXPECT_TRUE(bytes(again + QStringLiteral("/MAT318.MDB"))
                  .startsWith(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19)));
  EXPECT_EQ(bytes(again + QStringLiteral("/OXMSG.MDB.jet")), QByteArray("older"));
  EXPECT_FALSE(QFileInfo::exists(again + QStringLiteral("/MAT318.MDB.jet")));
}

// Killed between the renames of one file (its original already NAME.MDB.jet, its copy
// not yet in place): the next run finishes the conversion from the folder's journal.
TEST_F(ConvertTool, SuiteConversionKilledBetweenItsRenamesIsFinishedByTheNextRun) {
  const QString dat = path(QStringLiteral("DAT"));
  ASSERT_TRUE(QDir().mkpath(dat));
  QMap<QString, QByteArray> originals;
  for (const char* f : {"MAT318.MDB", "OXMENU.MDB", "OXMSG.MDB"}) {
    const QString file = copyJetFixture(QString::fromLatin1(f), dat);
    originals[file] = bytes(file);
  }
  // The child runs the suite conversion in its own process. The hook sends it SIGKILL as
  // OXMENU.MDB is reached, so no clean-up code of the tool runs.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    convert::setSuiteRenameHook([](const QString& file) {
      if (file.endsWith(QLatin1String("OXMENU.MDB"))) ::kill(::getpid(), SIGKILL);
    });
    // If the hook never fires, the child ends with _exit(0) and the parent's WIFSIGNALED assertion
    // fails. _exit skips the exit handlers of the test framework copied into the child.
    try {
      convert::convertSuite(
          dat, false, {}, [](const QString&, const std::vector<convert::TableCopy>&) {},
          [](const QString&) {});
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion was not stopped";
  // OXMENU.MDB is absent because its original was already moved aside and its copy not yet put in
  // place.
  ASSERT_FALSE(QFileInfo::exists(dat + QStringLiteral("/OXMENU.MDB")));  // as the kill left it

  // The next run completes the interrupted file, says so in stdout, and leaves every file
  // converted with its original kept.
  ASSERT_EQ(run({QStringLiteral("--suite"), dat}), 0) << err.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("完成上次中斷的轉換"))) << out.toStdString();
  for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
    EXPECT_TRUE(bytes(it.key()).startsWith("SQLite format 3")) << it.key().toStdString();
    EXPECT_EQ(bytes(it.key() + QStringLiteral(".jet")), it.value()) << it.key().toStdString();
  }
  auto cnn = open(fileConnectionString(dat + QStringLiteral("/OXMENU.MDB")));
  expectSameData(QStringLiteral("OXMENU"), *cnn, true);
  // No file whose name holds .mat318- remains in the folder once the run has finished.
  EXPECT_EQ(QDir(dat).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".mat318-")),
            QStringList());

  // A database gone with only its original kept is no success.
  ASSERT_TRUE(QFile::remove(dat + QStringLiteral("/OXMSG.MDB")));
  // With OXMSG.MDB gone and only OXMSG.MDB.jet left, the run fails with exit 2 and names the .jet
  // file.
  EXPECT_EQ(run({QStringLiteral("--suite"), dat}), 2);
  EXPECT_TRUE(err.contains(QStringLiteral("OXMSG.MDB.jet"))) << err.toStdString();
}

// Each case starts the tool directly, without the fixture, so no Access setting is needed. Every
// refusal here gives exit 1, and the two --pg strings that are not PostgreSQL are refused before
// the missing source is looked at.
TEST(ConvertToolOptions, HelpVersionAndUnknownOptions) {
  struct Case {
    QStringList args;
    int exit;
    const char* stdoutHas;  // nullptr: stdout must be empty
    const char* stderrHas;  // nullptr: stderr must be empty
  } cases[] = {
      {{"--help"}, 0, "用法", nullptr},
      {{"--version"}, 0, "mat318-convert", nullptr},
      {{"--bogus", "a", "b"}, 1, nullptr, "用法"},
      {{"only-one-file"}, 1, nullptr, "用法"},
      {{"--pg"}, 1, nullptr, "--pg"},
      {{"--pg", "x", "--suite", "y"}, 1, nullptr, "--suite"},
      // Refused before the source is looked at (it does not exist).
      {{"--pg", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.MDB", "NONE.MDB"},
       1,
       nullptr,
       "不是 PostgreSQL 的連線字串"},
      {{"--pg=Host=db1;Database=erp", "NONE.MDB"}, 1, nullptr, "不是 PostgreSQL 的連線字串"},
  };
  for (const Case& c : cases) {
    QProcess p;
    p.start(QString::fromUtf8(MAT318_CONVERT_TOOL), c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const std::string what = c.args.join(u' ').toStdString();
    EXPECT_EQ(p.exitCode(), c.exit) << what;
    if (c.stdoutHas)
      EXPECT_TRUE(out.contains(QString::fromUtf8(c.stdoutHas))) << what << out.toStdString();
    else
      EXPECT_TRUE(out.isEmpty()) << what << out.toStdString();
    // A null stderrHas means stderr must be empty, so --help and --version must print nothing
    // there.
    if (c.stderrHas)
      EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrHas))) << what << err.toStdString();
    else
      EXPECT_TRUE(err.isEmpty()) << what << err.toStdString();
  }
}

}  // namespace
}  // namespace mat::test
