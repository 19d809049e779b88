#pragma once
// Code page 950 (Big5 with the Microsoft extensions), the byte encoding of every file
// the suite shares: INI, ERR, LOG, CSV and fixed-width text files.
#include <QByteArray>
#include <QString>

namespace mat {

// Text to code page 950 bytes. A character the code page cannot hold becomes "?",
// as the Windows conversion does; never fails.
QByteArray toCp950(const QString& text);

// Characters a conversion to code page 950 turned into "?": how many, and the first.
struct Cp950Loss {
  qsizetype count = 0;
  QString first;  // one whole code point (a surrogate pair stays a pair)
};

// toCp950 that adds the characters it could not hold to loss.
QByteArray toCp950(const QString& text, Cp950Loss& loss);

// Code page 950 bytes to text. A byte sequence that is not valid code page 950 becomes
// U+FFFD for the offending byte and decoding goes on; never fails, never reads past
// the end of the input.
QString fromCp950(const QByteArray& bytes);

// Width of the text in code page 950 bytes (two per Chinese character).
int cp950Length(const QString& text);

}  // namespace mat
