#pragma once
// Starting other programs from a suite program: another suite program with the current
// login handed over, a program waited for, a document opened with its program.
// Command lines are split into words as the suite writes them (command_line.h) and started
// without a shell. A window style (0 hidden; 1 normal with focus; 2 minimised with focus;
// 3 maximised with focus; 4 normal without focus; 6 minimised without focus; missing or
// outside 0..6 means 6) is taken by the routines; X11 gives no way to hand it to another
// program's first window, so the program shows its windows as it always does.
#include <QString>

#include <optional>

namespace mat {

// Writes the login hand-over ("SYS", "OX": "OXMENUCNTSTR" = gvMenuCntStr, "GrpID" =
// gvGrpID, "UserID" = gvUserID) to the settings store and starts the command line
// without waiting. False after reporting a failure with ShowRunError under "SetIDRun";
// entries written before the failure stay written.
bool SetIDRun(const QString& commandLine);

// Starts the command line and waits for the program to end, letting window events run
// every 100 ms. The program's exit code (128 + the signal for a program killed by one),
// the start failure code (process_start.h) when it could not be started, -1 when it
// could not be waited for.
long ShellAndWait(const QString& commandLine, std::optional<int> windowStyle = std::nullopt);

// As ShellAndWait; meanwhile, once the program's top-level window shows (X11), a window
// whose title begins with "FINISHED" (any letter case) is asked to close, so a terminal
// window that stays open after its command ended ends the wait. Without an X11 display it
// waits like ShellAndWait.
long ShellWaitClose(const QString& commandLine, std::optional<int> windowStyle = std::nullopt);

// Starts the command line and waits for its end without letting events run, for at most
// timeoutMs (negative: no limit): 0 ended, 258 time limit reached (the program keeps
// running), -1 wait failed; or the start failure code.
long ShellWaitTime(const QString& commandLine, std::optional<int> windowStyle = std::nullopt,
                   long timeoutMs = -1);

// Starts the command line and returns the X11 id of the program's first top-level window,
// looked for once without waiting: 0 when it has none yet, when there is no display or
// when the program could not be started.
long ShellHwnd(const QString& commandLine, std::optional<int> windowStyle = std::nullopt);

// Opens the document with the desktop's program for its type (xdg-open, started in the
// document's folder). Above 32 when the opener took it (42); 2 when the document does not
// exist; 5 when it may not be read; 31 when no program opens it or the opener could not
// be started. Waits up to 2 seconds for the opener's verdict; an opener still running
// then counts as success.
long OpenDoc(const QString& documentPath);

}  // namespace mat
