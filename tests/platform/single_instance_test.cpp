#include "platform/single_instance.h"

#include <QLockFile>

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

}  // namespace
}  // namespace mat
