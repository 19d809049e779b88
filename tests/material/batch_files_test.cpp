// The login hand-over and the batch report as users run them, one real process after
// the other: the demo tool hands the login over as the main menu does, then MAT318
// --report takes it over and writes its file. What these show: the store stays the
// user's own, a hand-over that cannot be emptied stops the run, the pair holds when
// repeated, and the report replaces a link at its target instead of writing through it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "material/batch_report.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "platform/settings_store.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

#if defined(MAT318_DEMO_PATH) && defined(MAT318_EXE_PATH)

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

void setMode(const QString& path, mode_t mode) {
  ::chmod(QFile::encodeName(path).constData(), mode);
}

QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BatchFiles : public ::testing::Test {
 protected:
  // One demo tree for all cases: building it is the slow part.
  static void SetUpTestSuite() {
    tmp = new QTemporaryDir;
    ASSERT_EQ(run(QString::fromUtf8(MAT318_DEMO_PATH),
                  {u"--materials"_s, u"20"_s, u"--no-start"_s, tree()}),
              0);
  }
  static void TearDownTestSuite() {
    delete tmp;
    tmp = nullptr;
  }

  // wrapper: a command line the program is started through (a private mount).
  static void prepare(QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MAT318_EXE"_s, QString::fromUtf8(MAT318_EXE_PATH));
    env.remove(u"DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    p.setProcessEnvironment(env);
  }
  static int run(const QString& program, const QStringList& args, QString* err = nullptr,
                 const QStringList& wrapper = {}) {
    QProcess p;
    prepare(p);
    if (wrapper.isEmpty())
      p.start(program, args);
    else
      p.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + args);
    if (!p.waitForFinished(120000)) return -1;
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  static int handOver() {
    return run(QString::fromUtf8(MAT318_DEMO_PATH),
               {u"--handover-only"_s, u"--no-start"_s, tree()});
  }
  static int report(const QStringList& args, QString* err = nullptr,
                    const QStringList& wrapper = {}) {
    return run(tree() + u"/EXE/MAT318"_s, args, err, wrapper);
  }
  static QString tree() { return tmp->filePath(u"suite"_s); }
  static QString out(const QString& name) { return tmp->filePath(name); }
  static QString logText() { return fromCp950(contentOf(tree() + u"/LOG/MAT318.LOG"_s)); }

  static QTemporaryDir* tmp;
};
QTemporaryDir* BatchFiles::tmp = nullptr;

TEST_F(BatchFiles, TheStoreIsTheUsersOwnAndALooserOneIsTightenedOnce) {
  // Made by the tool that plays the main menu, under a mask that takes nothing away.
  QDir(suiteConfigFolder()).removeRecursively();
  const mode_t mask = ::umask(0);
  const int rc = handOver();
  ::umask(mask);
  ASSERT_EQ(rc, 0);
  const QString folder = suiteConfigFolder();
  EXPECT_EQ(modeOf(folder) & 07777, 0700u);
  for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    EXPECT_EQ(modeOf(folder + u'/' + f) & 07777, 0600u) << f.toStdString();

  // A store left readable by an older program: closed at the next start, one LOG line.
  setMode(folder, 0755);
  setMode(settingsStoreFile(), 0644);
  QString err;
  ASSERT_EQ(report({u"--report"_s, out(u"own.csv"_s)}, &err), batchOk) << err.toStdString();
  EXPECT_EQ(modeOf(folder) & 07777, 0700u);
  EXPECT_EQ(modeOf(settingsStoreFile()) & 07777, 0600u);
  ASSERT_EQ(handOver(), 0);
  ASSERT_EQ(report({u"--report"_s, out(u"own.csv"_s)}, &err), batchOk) << err.toStdString();
  EXPECT_EQ(logText().count(u"權限已收緊"_s), 1) << logText().toStdString();
}

// With the store read-only the login cannot be emptied after use: the run stops, every
// time, instead of starting again and again on the same login.
TEST_F(BatchFiles, AHandOverThatCannotBeEmptiedStopsTheRun) {
  ASSERT_EQ(handOver(), 0);
  const QString folder = suiteConfigFolder();
  // Permissions do not hold root back: root gets a read-only mount of the folder, seen
  // only by the started program (a private mount namespace).
  const bool root = ::geteuid() == 0;
  const QStringList readOnly =
      root
          ? QStringList{u"unshare"_s,
                        u"-m"_s,
                        u"sh"_s,
                        u"-c"_s,
                        u"mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$@\""_s,
                        folder}
          : QStringList{};
  if (!root) {
    setMode(settingsStoreFile(), 0400);
    setMode(folder, 0500);
  }
  for (int i = 0; i < 3; ++i) {
    QString err;
    EXPECT_EQ(report({u"--report"_s, out(u"ro.csv"_s)}, &err, readOnly), batchFailed)
        << err.toStdString();
    EXPECT_TRUE(err.contains(u"無法清除主選單交付的登入資料"_s)) << err.toStdString();
  }
  if (!root) {
    setMode(folder, 0700);
    setMode(settingsStoreFile(), 0600);
  }
  EXPECT_FALSE(QFileInfo::exists(out(u"ro.csv"_s)));
  // Writable again: the unused login is taken over once.
  QString err;
  EXPECT_EQ(report({u"--report"_s, out(u"ro.csv"_s)}, &err), batchOk) << err.toStdString();
  EXPECT_NE(report({u"--report"_s, out(u"ro.csv"_s)}, &err), batchOk);
}

// "無法連線主選單資料庫!" once in a while: a run that read the store while the login was
// being handed over found the business connection (never emptied) but not yet the menu's.
// The hand-over is one replacement of the store: a reader sees all of it or none.
TEST_F(BatchFiles, AReaderNeverSeesHalfAHandOver) {
  const QString sys = u"SYS"_s, ox = u"OX"_s;
  const QStringList keys = {u"OXMENUCNTSTR"_s, u"GrpID"_s, u"UserID"_s};
  int reads = 0;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(
        SaveSettings({{sys, ox, keys[0], {}}, {sys, ox, keys[1], {}}, {sys, ox, keys[2], {}}}));
    QProcess tool;
    prepare(tool);
    tool.start(QString::fromUtf8(MAT318_DEMO_PATH),
               {u"--handover-only"_s, u"--no-start"_s, tree()});
    ASSERT_TRUE(tool.waitForStarted());
    do {
      const QStringList login = GetSettings(sys, ox, keys);
      ++reads;
      const int given = int(
          std::count_if(login.begin(), login.end(), [](const QString& v) { return !v.isEmpty(); }));
      ASSERT_TRUE(given == 0 || given == 3)
          << "half a login read: " << login.join(u'|').toStdString();
    } while (!tool.waitForFinished(1));
    ASSERT_EQ(tool.exitCode(), 0);
  }
  EXPECT_GT(reads, 30);
}

// The pair as users run it, repeated: every run finds the whole login.
TEST_F(BatchFiles, HandOverThenReportHoldsWhenRepeated) {
#if defined(__SANITIZE_ADDRESS__)
  const int pairs = 50;  // the sanitizer build runs the same pair several times slower
#else
  const int pairs = 200;
#endif
  int failed = 0;
  QString firstError;
  for (int i = 0; i < pairs; ++i) {
    ASSERT_EQ(handOver(), 0);
    QString err;
    // A date the report refuses: the run stops right after the login is taken over,
    // which keeps the pair quick.
    if (report({u"--report"_s, out(u"pair.csv"_s), u"--date-to"_s, u"2004/13/45"_s}, &err) !=
        batchBadDate) {
      if (!failed) firstError = err;
      ++failed;
    }
  }
  EXPECT_EQ(failed, 0) << firstError.toStdString();
}

// One hand-over, several runs started at once: exactly one takes the login, the others
// say it was used (a start error), round after round.
TEST_F(BatchFiles, OneHandOverStartsExactlyOneRun) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(handOver(), 0);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 8; ++i) {
      auto p = std::make_unique<QProcess>();
      prepare(*p);
      // A date the report refuses: a run that got in stops right after the login.
      p->start(tree() + u"/EXE/MAT318"_s,
               {u"--report"_s, out(u"race%1.csv"_s.arg(i)), u"--date-to"_s, u"2004/13/45"_s});
      runs.push_back(std::move(p));
    }
    int in = 0, used = 0;
    for (auto& p : runs) {
      ASSERT_TRUE(p->waitForFinished(120000));
      const QString err = QString::fromUtf8(p->readAllStandardError());
      if (p->exitCode() == batchBadDate)
        ++in;
      else if (p->exitCode() == batchFailed &&
               err.contains(u"主選單交付的登入已被另一次啟動使用"_s))
        ++used;
      else
        ADD_FAILURE() << p->exitCode() << " " << err.toStdString();
    }
    EXPECT_EQ(in, 1);
    EXPECT_EQ(used, 7);
  }
}

TEST_F(BatchFiles, TheReportReplacesALinkAtItsTargetAndRefusesAPlantedOne) {
  const QString victim = out(u"victim.dat"_s);
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("another user's data");
  f.close();
  // A shared sticky folder where another user planted a link (only root can make a link
  // of another user; without root that case is left out).
  const QString shared = out(u"shared"_s);
  QDir().mkpath(shared);
  setMode(shared, 01777);
  const QString planted = shared + u"/list.pdf"_s;
  QFile::remove(planted);
  QFile::link(victim, planted);
  const bool otherOwner = ::lchown(QFile::encodeName(planted).constData(), 65534, 65534) == 0;

  struct Case {
    const char* name;
    QString target;
    QString linkTo;  // made as the test's own link; empty for the planted one
    int rc;
  } const cases[] = {
      {"own link to a file, PDF", out(u"mine.pdf"_s), victim, batchOk},
      {"own link to a file, CSV", out(u"mine.csv"_s), victim, batchOk},
      {"dangling link", out(u"dangling.pdf"_s), out(u"made-through-link.pdf"_s), batchOk},
      {"another user's link in a sticky folder", planted, {}, batchFailed},
  };
  for (const Case& c : cases) {
    if (c.linkTo.isEmpty() && !otherOwner) continue;
    SCOPED_TRACE(c.name);
    if (!c.linkTo.isEmpty()) {
      QFile::remove(c.target);
      ASSERT_TRUE(QFile::link(c.linkTo, c.target));
    }
    ASSERT_EQ(handOver(), 0);
    QString err;
    EXPECT_EQ(report({u"--report"_s, c.target}, &err), c.rc) << err.toStdString();
    EXPECT_EQ(contentOf(victim), "another user's data");
    EXPECT_FALSE(QFileInfo::exists(out(u"made-through-link.pdf"_s)));
    EXPECT_EQ(S_ISREG(modeOf(c.target)), c.rc == batchOk);
  }
}

// What a shared folder or an old file holds decides nothing it should not: a read-only
// file stays, another user's file gives no mode, another user's link as a folder of the
// path is not followed; a name as long as the folder takes is written.
TEST_F(BatchFiles, TheReportKeepsReadOnlyFilesAndOthersFilesDecideNothing) {
  const QString readOnly = out(u"kept.pdf"_s);
  QFile f(readOnly);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("keep");
  f.close();
  setMode(readOnly, 0444);
  ASSERT_EQ(handOver(), 0);
  QString err;
  EXPECT_EQ(report({u"--report"_s, readOnly}, &err), batchFailed);
  EXPECT_TRUE(err.contains(u"唯讀檔案"_s)) << err.toStdString();
  EXPECT_EQ(contentOf(readOnly), "keep");

  const QString longName = out(QString(246, u'x') + u".pdf"_s);
  ASSERT_EQ(handOver(), 0);
  EXPECT_EQ(report({u"--report"_s, longName}, &err), batchOk) << err.toStdString();
  EXPECT_TRUE(contentOf(longName).startsWith("%PDF"));

  const QString open = out(u"open"_s);
  QDir().mkpath(open);
  setMode(open, 0777);
  const QString planted = open + u"/r.csv"_s;
  QFile p(planted);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.close();
  setMode(planted, 0666);
  const QString shared = out(u"sharedparent"_s), victim = out(u"victimdir"_s);
  QDir().mkpath(shared);
  QDir().mkpath(victim);
  setMode(shared, 01777);
  ASSERT_TRUE(QFile::link(victim, shared + u"/dirlink"_s));
  if (::chown(QFile::encodeName(planted).constData(), 65534, 65534) != 0 ||
      ::lchown(QFile::encodeName(shared + u"/dirlink"_s).constData(), 65534, 65534) != 0)
    GTEST_SKIP() << "files cannot be given to another user here";
  ASSERT_EQ(handOver(), 0);
  EXPECT_EQ(report({u"--report"_s, planted}, &err), batchOk) << err.toStdString();
  EXPECT_EQ(modeOf(planted) & 07777, 0666 & ~fileCreationMask());
  ASSERT_EQ(handOver(), 0);
  EXPECT_EQ(report({u"--report"_s, shared + u"/dirlink/x.pdf"_s}, &err), batchFailed);
  EXPECT_EQ(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList());
}

#endif

}  // namespace
}  // namespace mat
