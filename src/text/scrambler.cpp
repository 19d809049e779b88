/*
 * Scrambles text by exclusive-or of code page 950 codes with a key repeated along the text, so the
 * same call undoes itself. Encrypt reports a failure and EncryptPwd stays silent, and EncryptPwd
 * keeps the result as HexOut digits. passwordFromSettings turns such digits back into characters
 * and scrambles them again with scrambleKey().
 */
#include "text/scrambler.h"

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "app/settings.h"
#include "platform/cp950.h"
#include "text/sql_text.h"

namespace mat {

namespace {

const char16_t kDefaultKey[] = u"OX_FEN";

// The code page 950 code of one character.
unsigned codeOf(QChar c) {
  const QByteArray b = toCp950(QString(c));
  if (b.size() == 1) return static_cast<unsigned char>(b[0]);
  if (b.size() == 2)
    return static_cast<unsigned char>(b[0]) * 256u + static_cast<unsigned char>(b[1]);
  return '?';
}

// The character with a code page 950 code; throws error 5 when there is none.
QChar charOf(unsigned code) {
  if (code < 0x80) return QChar(static_cast<char16_t>(code));
  QByteArray b;
  if (code > 0xFF) b.append(static_cast<char>(code >> 8));
  b.append(static_cast<char>(code & 0xFF));
  const QString s = fromCp950(b);
  // The round trip rejects bytes that decode to no single character or to one that encodes back to
  // other bytes, so every result character scrambles back to the code it came from.
  if (s.size() != 1 || s.at(0) == QChar(0xFFFD) || toCp950(s) != b)
    throw RunError(errInvalidCall, QStringLiteral("Invalid procedure call or argument"));
  return s.at(0);
}

QString scrambled(const QString& text, const QString& key) {
  if (text.isEmpty()) return {};
  if (key.isEmpty())
    throw RunError(errInvalidCall, QStringLiteral("Invalid procedure call or argument"));
  QString result = text;
  qsizetype p = 0;
  for (qsizetype i = 0; i < result.size(); ++i) {
    // The key index wraps on its own: with key "K", "AB" gives 0x41^0x4B = 0x0A and 0x42^0x4B =
    // 0x09, both below 0x80 and taken as those characters.
    result[i] = charOf(codeOf(result.at(i)) ^ codeOf(key.at(p)));
    p = (p + 1) % key.size();
  }
  return result;
}

}  // namespace

QString scrambleKey() {
  const QString key = ReadIni(gvIniFile, QStringLiteral("PARAM"), QStringLiteral("ScrambleKey"));
  return key.isEmpty() ? QString::fromUtf16(kDefaultKey) : key;
}

QString Encrypt(const QString& text, const QString& key) {
  return guarded(QStringLiteral("Encrypt"), &ShowRunError, QString(),
                 [&](QString& r) { r = scrambled(text, key); });
}

QString EncryptPwd(const QString& text) {
  return guarded(QStringLiteral("EncryptPwd"), nullptr, QString(),
                 [&](QString& r) { r = HexOut(scrambled(text, scrambleKey())); });
}

QString passwordForSettings(const QString& clear) { return EncryptPwd(clear); }

QString passwordFromSettings(const QString& kept) {
  const QString hex = kept.trimmed();
  // Each scrambled character takes four hex digits, so no other length can be a stored form.
  if (hex.isEmpty() || hex.size() % 4 != 0) return {};
  const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
  // A size mismatch means not every digit pair became a byte.
  if (bytes.size() * 2 != hex.size()) return {};
  QString scrambledText;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
    scrambledText += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
  return guarded(QStringLiteral("passwordFromSettings"), nullptr, QString(),
                 [&](QString& r) { r = scrambled(scrambledText, scrambleKey()); });
}

}  // namespace mat
