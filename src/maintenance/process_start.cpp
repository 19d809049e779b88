/*
 * Starts child programs with posix_spawnp and offers three ways to wait for them: a polling loop
 * that lets window events run, a blocking wait on a pidfd with a time limit, and a detached thread
 * that reaps a child nobody waits for. A started child should go through one of them, since
 * waitpid is what frees it. Spawn errors are turned into the suite's error numbers here.
 */
#include "maintenance/process_start.h"

#include <QFile>
#include <QThread>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <thread>
#include <vector>

#include "app/run_error.h"
#include "maintenance/command_line.h"
#include "platform/ui_services.h"
#include "text/paths.h"

extern char** environ;

namespace mat {
namespace {

// A missing file or folder along the path gives 53, a refused permission 75, anything else 5.
long errorOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return errFileNotFound;
    case EACCES:
    case EPERM:
      return errPathFileAccess;
    default:
      return errInvalidCall;
  }
}

// waitpid without WNOHANG's races on EINTR. The pid when it ended, 0 when it runs on,
// -1 on failure.
pid_t waitChild(pid_t pid, int* status, bool block) {
  pid_t r;
  do {
    r = ::waitpid(pid, status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

int normalWindowStyle(std::optional<int> style) {
  return style && *style >= 0 && *style <= 6 ? *style : 6;
}

RunError startError(long errorNumber) {
  switch (errorNumber) {
    case errFileNotFound:
      return RunError(errorNumber, QStringLiteral("File not found"));
    case errPathFileAccess:
      return RunError(errorNumber, QStringLiteral("Path/File access error"));
    default:
      return RunError(errorNumber, QStringLiteral("Invalid procedure call or argument"));
  }
}

StartedProgram startProgram(const QString& commandLine, const QString& workingFolder) {
  const std::optional<QStringList> words = splitCommandLine(commandLine);
  if (!words) return {-1, errInvalidCall};
  return spawnProgram(*words, workingFolder);
}

StartedProgram spawnProgram(const QStringList& words, const QString& workingFolder) {
  if (words.isEmpty() || words.first().isEmpty()) return {-1, errInvalidCall};
  std::vector<QByteArray> args;
  // Only the program word has "\" turned into "/"; arguments pass as written, encoded with the
  // file-name codec.
  args.push_back(QFile::encodeName(fsPath(words.first())));
  for (qsizetype i = 1; i < words.size(); ++i) args.push_back(QFile::encodeName(words.at(i)));
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray folder = QFile::encodeName(fsPath(workingFolder));
  // An empty folder adds no chdir action, so the child starts in our current folder.
  if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
  pid_t pid = -1;
  // args owns the bytes that argv points to and lives until after this call; argv ends with the
  // null that posix_spawnp needs.
  const int err = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return {-1, errorOfErrno(err)};
  return {pid, 0};
}

int exitCodeOfStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::optional<int> pollUntilEnded(pid_t pid, const std::function<void()>& eachRound) {
  for (;;) {
    if (eachRound) eachRound();
    int status = 0;
    const pid_t r = waitChild(pid, &status, false);
    if (r == pid) return exitCodeOfStatus(status);
    if (r < 0) return std::nullopt;
    ui().doEvents();
    QThread::msleep(100);
  }
}

int waitForEnd(pid_t pid, long timeoutMs, int* exitCode) {
  // A pidfd becomes readable when the child ends, so poll gives both the wait and the time limit;
  // the exit status is still collected with waitpid afterwards.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  // poll takes an int, so the limit is capped at INT_MAX ms; a negative limit becomes -1, poll's
  // wait without limit.
  const int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<long>(timeoutMs, INT_MAX));
  int r;
  do {
    r = ::poll(&p, 1, timeout);  // an interrupted wait starts its time anew; good enough
  } while (r < 0 && errno == EINTR);
  ::close(fd);
  if (r < 0) return -1;
  if (r == 0) {
    reapWhenEnded(pid);
    return 258;
  }
  int status = 0;
  if (waitChild(pid, &status, true) != pid) return -1;
  if (exitCode) *exitCode = exitCodeOfStatus(status);
  return 0;
}

void reapWhenEnded(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    waitChild(pid, &status, true);
  }).detach();
}

}  // namespace mat
