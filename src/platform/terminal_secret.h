#pragma once
// A secret (a password) typed on the terminal, so that it never stands on a command line
// where every user sees it with ps.
#include <QString>

#include <optional>

namespace mat {

// One line typed on the terminal of standard input without echo, the prompt written to
// standard error; nullopt when standard input is no terminal or ends before a line.
std::optional<QString> askSecretOnTerminal(const QString& prompt);

}  // namespace mat
