#pragma once
// Options of the product's command lines, given as "--name value" or "--name=value".
#include <QStringList>

namespace mat {

// args with every "--name=value" of an option that takes a value written as the two words
// "--name" and "value" (split at the first "="), so a parser sees one form only. The word
// after such an option is its value whatever it looks like ("--supp --x=1" keeps
// "--x=1" whole). "=" on an option without a value stays, so the parser refuses it.
QStringList expandOptionValues(const QStringList& args, const QStringList& valueOptions);

}  // namespace mat
