// The INI reader and writer over arbitrary bytes: the first line of the input names the
// section and key to look up, the rest is the file. Reading must never fail, and a value
// written must read back (blanks around it and a zero byte aside).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/cp950.h"
#include "platform/ini_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype nl = input.indexOf('\n');
  const QByteArray head = nl < 0 ? input : input.left(nl);
  const QByteArray content = nl < 0 ? QByteArray() : input.mid(nl + 1);
  const qsizetype eq = head.indexOf('=');
  const QString section = mat::fromCp950(eq < 0 ? head : head.left(eq));
  const QString key = eq < 0 ? QStringLiteral("k") : mat::fromCp950(head.mid(eq + 1));

  (void)mat::iniProfileRead(content, section, key);

  const QString value = QStringLiteral("v1");
  const QByteArray written = mat::iniProfileWrite(content, section, key, value);
  const QString s = section.trimmed(), k = key.trimmed();
  // Names that cannot be written back unchanged are skipped: empty ones, and ones holding
  // characters the file's syntax or code page 950 gives another meaning.
  const bool plain = !s.isEmpty() && !k.isEmpty() && mat::fromCp950(mat::toCp950(s)) == s &&
                     mat::fromCp950(mat::toCp950(k)) == k && !s.contains(u']') &&
                     !s.contains(u'\n') && !s.contains(u'\r') && !k.contains(u'=') &&
                     !k.contains(u'\n') && !k.contains(u'\r') && !k.startsWith(u'[') &&
                     !s.contains(QChar(0)) && !k.contains(QChar(0)) && !s.contains(QChar(0x1A)) &&
                     !k.contains(QChar(0x1A)) && !s.contains(QChar(0xFFFD)) &&
                     !k.contains(QChar(0xFFFD));
  if (plain && mat::iniProfileRead(written, section, key) != value) std::abort();
  return 0;
}
