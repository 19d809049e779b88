#pragma once
// A command line split into its program and arguments the way a shell splits it, so the
// program can be started without a shell and no text of an argument can ever run a
// second command: blanks and tabs separate words; '...' keeps everything inside as it
// is; "..." keeps everything inside except that \" stands for a quote; quoted and
// unquoted parts written together form one word; "" is an empty word. A backslash outside
// quotes is an ordinary character (the suite writes paths with "\"). Nothing else is
// special: no variables, globs, pipes, redirections or ";".
#include <QStringList>

#include <optional>

namespace mat {

// The words of the command line; nullopt when a quote is left open.
std::optional<QStringList> splitCommandLine(const QString& commandLine);

}  // namespace mat
