/*
 * Reads one line from standard input with terminal echo switched off and the prompt on standard
 * error. The line is returned as text in the local encoding, and its raw bytes are overwritten
 * first.
 */
#include "platform/terminal_secret.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace mat {

std::optional<QString> askSecretOnTerminal(const QString& prompt) {
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  // Echo goes off before the prompt shows: what is typed after the prompt is never
  // echoed, nor dropped by the switch.
  termios old{};
  // When the settings cannot be read, the line is still read with echo on and nothing is restored.
  const bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (quiet) {
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::fputs(prompt.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
  std::string line;
  bool ended = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // End of input or an error: nothing typed yet gives nullopt, while a partial line is still
    // returned.
    if (n <= 0) {
      ended = line.empty();
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
  std::fputs("\n", stderr);
  // Drops the CR of a line ended with CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  QString typed = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
  std::fill(line.begin(), line.end(), '\0');
  if (ended) return std::nullopt;
  return typed;
}

}  // namespace mat
