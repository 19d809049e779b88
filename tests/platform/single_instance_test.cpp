#include "platform/single_instance.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace mat {
namespace {

// Runs probe in a forked child and returns its exit code: a separate process asking for
// the lock, as a second copy of the program would.
int inChildProcess(bool (*probe)()) {
  const pid_t pid = fork();
  if (pid == 0) _exit(probe() ? 1 : 0);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool otherCopyIsAlone() { return !SingleInstance(u"MATLOCKTEST"_qs).anotherRunning(); }

TEST(SingleInstance, SecondCopyIsNotAlone) {
  EXPECT_EQ(SingleInstance::lockFilePath(u"MAT318"_qs),
            qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/MAT318.lock"_qs);
  {
    SingleInstance first(u"MATLOCKTEST"_qs);
    ASSERT_FALSE(first.anotherRunning());
    EXPECT_TRUE(SingleInstance(u"MATLOCKTEST"_qs).anotherRunning());
    EXPECT_EQ(inChildProcess(otherCopyIsAlone), 0);
    EXPECT_FALSE(SingleInstance(u"OTHERPROGRAM"_qs).anotherRunning());  // per program
  }
  // Released when the first copy ends.
  EXPECT_EQ(inChildProcess(otherCopyIsAlone), 1);
}

TEST(SingleInstance, LockOfADeadProcessIsTakenOver) {
  // A child takes the lock and dies without releasing it.
  const pid_t pid = fork();
  if (pid == 0) {
    QLockFile lock(SingleInstance::lockFilePath(u"MATLOCKTEST"_qs));
    lock.tryLock(0);
    _exit(0);  // no destructor: the lock file stays behind
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_FALSE(SingleInstance(u"MATLOCKTEST"_qs).anotherRunning());
}

// A lock file that cannot be made (here its folder is missing and cannot be made, as
// it would lie under a plain file) proves nothing about other copies: the check is
// skipped, in this process and in any other, and says why.
QString missingLockFolder;

bool otherCopyInMissingFolderIsAlone() {
  return !SingleInstance(u"MATLOCKTEST"_qs, missingLockFolder).anotherRunning();
}

TEST(SingleInstance, LockFileThatCannotBeMadeSkipsTheCheck) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QFile plain(tmp.filePath(u"plain"_qs));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  missingLockFolder = plain.fileName() + u"/run"_qs;

  SingleInstance first(u"MATLOCKTEST"_qs, missingLockFolder);
  EXPECT_FALSE(first.anotherRunning());
  EXPECT_EQ(first.skippedReason(), u"單一執行檢查略過：無法建立鎖定檔 "_qs + missingLockFolder +
                                       u"/MATLOCKTEST.lock (資料夾不存在)"_qs);
  EXPECT_EQ(inChildProcess(otherCopyInMissingFolderIsAlone), 1);
}

TEST(SingleInstance, CheckThatWasMadeGivesNoSkipReason) {
  SingleInstance first(u"MATLOCKTEST"_qs);
  EXPECT_EQ(first.skippedReason(), QString());
  SingleInstance second(u"MATLOCKTEST"_qs);
  EXPECT_TRUE(second.anotherRunning());
  EXPECT_EQ(second.skippedReason(), QString());
}

}  // namespace
}  // namespace mat
