#include "platform/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <QProcess>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace mat {
namespace {

QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  ::chmod(QFile::encodeName(path).constData(), mode);
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

bool replace(const QString& target, const QByteArray& bytes, int* err = nullptr) {
  FileReplacement out(target);
  const bool ok = out.open() && out.file().write(bytes) == bytes.size() && out.commit();
  if (err) *err = out.error();
  return ok;
}

// Only the named files are in the folder: no temporary file is left behind.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(
      QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class FileReplacementTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST_F(FileReplacementTest, ReplacesTheDirectoryEntryAndKeepsTheOldFilesMode) {
  // A new file: the modes of the creation mask.
  ASSERT_TRUE(replace(path("new.csv"), "new"));
  EXPECT_EQ(contentOf(path("new.csv")), "new");
  EXPECT_EQ(modeOf(path("new.csv")) & 07777, 0666 & ~fileCreationMask());

  // An existing file: its mode stays, and it is replaced, not rewritten: a second name
  // of the old file still shows the old content.
  writeFile(path("old.pdf"), "old", 0640);
  ASSERT_EQ(::link(QFile::encodeName(path("old.pdf")).constData(),
                   QFile::encodeName(path("kept")).constData()),
            0);
  ASSERT_TRUE(replace(path("old.pdf"), "replaced"));
  EXPECT_EQ(contentOf(path("old.pdf")), "replaced");
  EXPECT_EQ(modeOf(path("old.pdf")) & 07777, 0640u);
  EXPECT_EQ(contentOf(path("kept")), "old");
  EXPECT_EQ(filesIn(dir.path()), (QStringList{u"kept"_qs, u"new.csv"_qs, u"old.pdf"_qs}));
}

TEST_F(FileReplacementTest, ALinkAtTheTargetIsReplacedNotFollowed) {
  writeFile(path("victim"), "someone's data");
  struct Case {
    const char* name;
    const char* linkTo;  // relative to the folder
  } const cases[] = {
      {"link to a file", "victim"},
      {"dangling link", "created-by-link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = path("list.pdf");
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(QString::fromLatin1(c.linkTo), target));
    ASSERT_TRUE(replace(target, "report"));
    EXPECT_TRUE(S_ISREG(modeOf(target)));
    EXPECT_EQ(contentOf(target), "report");
    EXPECT_EQ(contentOf(path("victim")), "someone's data");
    EXPECT_FALSE(QFileInfo::exists(path("created-by-link")));
  }
}

TEST_F(FileReplacementTest, RefusesWhatItMustNotReplaceAndLeavesTheTargetAsItWas) {
  // Another user's link in a sticky shared folder, as /tmp: refused like the kernel
  // refuses to follow it. Making a link of another user needs the right to give files
  // away (root); without it that case is left out.
  const QString shared = path("shared");
  ASSERT_TRUE(QDir().mkdir(shared));
  ::chmod(QFile::encodeName(shared).constData(), 01777);
  const QString planted = shared + u"/list.pdf"_qs;
  ASSERT_TRUE(QFile::link(path("victim"), planted));
  const bool otherOwner = ::lchown(QFile::encodeName(planted).constData(), 65534, 65534) == 0;
  ASSERT_TRUE(QDir().mkdir(path("folder.pdf")));

  struct Case {
    const char* name;
    QString target;
    int err;
    bool applies;
  } const cases[] = {
      {"another user's link in a sticky folder", planted, EPERM, otherOwner},
      {"a folder", path("folder.pdf"), EISDIR, true},
      {"a missing folder", path("missing/list.pdf"), ENOENT, true},
  };
  for (const Case& c : cases) {
    if (!c.applies) continue;
    SCOPED_TRACE(c.name);
    const mode_t before = modeOf(c.target);
    int err = 0;
    EXPECT_FALSE(replace(c.target, "report", &err));
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(modeOf(c.target), before);
  }
  EXPECT_FALSE(QFileInfo::exists(path("victim")));
  EXPECT_EQ(filesIn(shared), QStringList{u"list.pdf"_qs});
}

TEST_F(FileReplacementTest, AnUnfinishedReplacementLeavesTheOldFileWhole) {
  writeFile(path("list.csv"), "old whole file");
  {
    FileReplacement out(path("list.csv"));
    ASSERT_TRUE(out.open());
    out.file().write("half of the new");
    // No commit: the writer failed or the program ended.
  }
  EXPECT_EQ(contentOf(path("list.csv")), "old whole file");
  EXPECT_EQ(filesIn(dir.path()), QStringList{u"list.csv"_qs});

  // A name that must stay free is not taken over.
  FileReplacement keep(path("list.csv"));
  keep.setKeepExisting(true);
  EXPECT_FALSE(keep.open());
  EXPECT_EQ(keep.error(), EEXIST);
  EXPECT_EQ(contentOf(path("list.csv")), "old whole file");
}

// Files and links of another user (made ours to give away as root; without that right
// these cases are left out) decide neither the new file's mode nor where it goes.
TEST_F(FileReplacementTest, AnotherUsersFileOrLinkDecidesNothing) {
  const auto giveAway = [](const QString& p) {
    return ::lchown(QFile::encodeName(p).constData(), 65534, 65534) == 0;
  };
  // A world-writable folder with another user's report in it, writable by all.
  const QString open = path("open");
  ASSERT_TRUE(QDir().mkdir(open));
  ::chmod(QFile::encodeName(open).constData(), 0777);
  const QString planted = open + u"/r.csv"_qs;
  writeFile(planted, "theirs", 0666);
  // A sticky shared folder with another user's link to a folder of the victim's.
  const QString shared = path("shared");
  ASSERT_TRUE(QDir().mkdir(shared));
  ::chmod(QFile::encodeName(shared).constData(), 01777);
  ASSERT_TRUE(QDir().mkdir(path("victim")));
  const QString dirLink = shared + u"/dirlink"_qs;
  ASSERT_TRUE(QFile::link(path("victim"), dirLink));
  if (!giveAway(planted) || !giveAway(dirLink))
    GTEST_SKIP() << "files cannot be given to another user here";

  ASSERT_TRUE(replace(planted, "report"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(planted).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~fileCreationMask()) << "another user's mode was kept";
  EXPECT_EQ(st.st_uid, ::geteuid());

  FileReplacement through(dirLink + u"/x.pdf"_qs);
  EXPECT_FALSE(through.open());
  EXPECT_EQ(through.error(), EPERM);
  EXPECT_TRUE(through.errorString().contains(u"連結"_qs)) << through.errorString().toStdString();
  EXPECT_EQ(filesIn(path("victim")), QStringList());
}

TEST_F(FileReplacementTest, AReadOnlyFileIsRefusedAndALongNameIsReplaced) {
  writeFile(path("kept.pdf"), "keep", 0444);
  FileReplacement out(path("kept.pdf"));
  EXPECT_FALSE(out.open());
  EXPECT_EQ(out.error(), EACCES);
  EXPECT_TRUE(out.errorString().startsWith(u"唯讀檔案"_qs)) << out.errorString().toStdString();
  EXPECT_EQ(contentOf(path("kept.pdf")), "keep");

  // The longest name the folder takes: the temporary file's name is not longer.
  const QString longName = dir.filePath(QString(251, u'n') + u".csv"_qs);
  ASSERT_TRUE(replace(longName, "new")) << longName.size();
  ASSERT_TRUE(replace(longName, "again"));
  EXPECT_EQ(contentOf(longName), "again");
}

// A run killed while it writes leaves its temporary file; the next replacement in the
// folder removes it once it is a minute old, but never a live writer's nor another's.
TEST_F(FileReplacementTest, TemporaryFilesOfKilledRunsAreRemovedLater) {
  const QString target = path("list.csv");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileReplacement out(target);
    if (out.open()) out.file().write("half");
    out.file().flush();
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  QStringList left = filesIn(dir.path());
  ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
  const QString stale = dir.filePath(left[0]);

  const auto age = [](const QString& p, int seconds) {
    const utimbuf t{::time(nullptr) - seconds, ::time(nullptr) - seconds};
    ::utime(QFile::encodeName(p).constData(), &t);
  };
  writeFile(path(".mat318-young.tmp"), "just made");
  writeFile(path(".mat318-live.tmp"), "being written");
  writeFile(path(".other.tmp"), "not ours");
  age(stale, 120);
  age(path(".mat318-live.tmp"), 120);
  age(path(".other.tmp"), 120);
  // The live writer: another process holding the lock on its temporary file.
  QProcess holder;
  holder.start(u"flock"_qs, {u"-x"_qs, path(".mat318-live.tmp"), u"sleep"_qs, u"30"_qs});
  ASSERT_TRUE(holder.waitForStarted());
  QThread::msleep(300);

  ASSERT_TRUE(replace(target, "whole"));
  holder.kill();
  holder.waitForFinished();
  EXPECT_EQ(filesIn(dir.path()), (QStringList{u".mat318-live.tmp"_qs, u".mat318-young.tmp"_qs,
                                              u".other.tmp"_qs, u"list.csv"_qs}));
  EXPECT_EQ(contentOf(target), "whole");
}

}  // namespace
}  // namespace mat
