/*
 * Splits a command line in one left-to-right pass with two flags: quoted turns blanks and tabs
 * into ordinary characters, and inWord lets an empty pair of quotes still yield a word.
 */
#include "maintenance/command_line.h"

namespace mat {

std::optional<QStringList> splitCommandLine(const QString& commandLine) {
  QStringList words;
  QString word;
  bool inWord = false;  // a word has begun, even an empty quoted one
  bool quoted = false;  // inside "..."
  for (qsizetype i = 0; i < commandLine.size(); ++i) {
    const QChar c = commandLine.at(i);
    if (quoted) {
      if (c == u'"') {
        quoted = false;
      } else if (c == u'\\' && i + 1 < commandLine.size() && commandLine.at(i + 1) == u'"') {
        word += u'"';
        ++i;
      } else {
        word += c;
      }
    } else if (c == u' ' || c == u'\t') {
      if (inWord) words << word;
      word.clear();
      inWord = false;
    } else if (c == u'"') {
      quoted = true;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words << word;
  return words;
}

}  // namespace mat
