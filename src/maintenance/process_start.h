#pragma once
// Starting a program of a command line as a child process of ours (posix_spawnp: no
// shell, the program looked up on PATH when it names no folder) and watching it end.
#include <QStringList>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace mat {

// A window style of the start routines, 0 to 6; a missing one or one outside 0..6 is 6
// (minimised, without focus).
int normalWindowStyle(std::optional<int> style);

// What the number-returning start routines give when a program cannot be started: the
// error number plus -2147221504 (file not found, 53, gives -2147221451). Always negative,
// never an exit code.
inline constexpr long kStartFailureBase = -2147221504L;
inline long startFailureCode(long errorNumber) { return kStartFailureBase + errorNumber; }

// A started child, or the error number that kept it from starting: 5 for an empty command
// line or one with a quote left open, 53 when the program does not exist, 75 when it may
// not be run, 5 for anything else that kept it from running.
struct StartedProgram {
  pid_t pid = -1;
  long error = 0;
  bool started() const { return pid > 0; }
};

// Splits the command line (command_line.h), turns "\" in the program's path into "/" and
// starts it in workingFolder (the current folder when empty). The child must be waited
// for (waitForEnd, pollUntilEnded) or handed to reapWhenEnded.
StartedProgram startProgram(const QString& commandLine, const QString& workingFolder = {});

// The same for a program and its arguments given word by word.
StartedProgram spawnProgram(const QStringList& words, const QString& workingFolder = {});

// The RunError of a start error number ("File not found" ...).
class RunError;
RunError startError(long errorNumber);

// The exit code of a wait status: the program's own code, or 128 + the signal that
// ended it.
int exitCodeOfStatus(int status);

// Calls eachRound(), then looks whether the child has ended; until it has, lets pending
// window events run (ui().doEvents()) and sleeps 100 ms. The child's exit code; nullopt
// when it cannot be waited for.
std::optional<int> pollUntilEnded(pid_t pid, const std::function<void()>& eachRound = {});

// Waits up to timeoutMs (negative: no limit) for the child to end, without letting events
// run. 0 when it ended (its exit code in *exitCode when given), 258 when the time ran out
// (the child keeps running and is then handed to reapWhenEnded), -1 when the wait failed.
int waitForEnd(pid_t pid, long timeoutMs, int* exitCode = nullptr);

// Collects the child's exit in the background once it ends, so it leaves no zombie.
void reapWhenEnded(pid_t pid);

}  // namespace mat
