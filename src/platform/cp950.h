#pragma once
// Code page 950 (Big5 with the Microsoft extensions), the byte encoding of every file
// the suite shares: INI, ERR, LOG, CSV and fixed-width text files.
#include <QByteArray>
#include <QString>

#include <exception>

namespace mat {

// Thrown by toCp950 when the C library has no code page 950 converter (iconv cannot open
// "CP950", a system without its gconv modules): nothing is written then, rather than text
// with every Chinese character turned into "?". The first time in a process the reason is
// also shown once through the Ui services; what() gives it to each refused write.
class Cp950Unavailable : public std::exception {
 public:
  explicit Cp950Unavailable(QString reason) : reason_(std::move(reason)), what_(reason_.toUtf8()) {}
  const QString& reason() const { return reason_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString reason_;
  QByteArray what_;
};

// Text to code page 950 bytes. A character the code page cannot hold becomes "?",
// as the Windows conversion does. Throws Cp950Unavailable when there is no converter.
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
// the end of the input. Without a converter each byte is read as Latin-1 (nothing is
// lost by reading), and the reason is shown once as toCp950 shows it.
QString fromCp950(const QByteArray& bytes);

// Width of the text in code page 950 bytes (two per Chinese character). Throws
// Cp950Unavailable when there is no converter.
int cp950Length(const QString& text);

namespace detail {
// Tests: the iconv name the converters open (a name iconv does not know stands for a
// system without the converter) and whether the once-only report is still to come;
// nullptr puts "CP950" back.
void useCp950ConverterName(const char* name);
}  // namespace detail

}  // namespace mat
