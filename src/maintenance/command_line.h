#pragma once
// A command line split into its program and arguments the way the suite's programs write
// them, so the program can be started without a shell and no text of an argument can ever
// run a second command: blanks and tabs separate words; "..." keeps everything inside as
// it is, except that \" stands for a quote; quoted and unquoted parts written together
// form one word; "" is an empty word. An apostrophe is an ordinary character (O'Brien is
// a name, not an open quote), and so is a backslash outside quotes (the suite writes
// paths with "\"). Nothing else is special: no variables, globs, pipes, redirections or
// ";".
#include <QStringList>

#include <optional>

namespace mat {

// The words of the command line; nullopt when a double quote is left open.
std::optional<QStringList> splitCommandLine(const QString& commandLine);

}  // namespace mat
