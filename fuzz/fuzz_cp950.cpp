// The code page 950 decoder over arbitrary bytes: it must never fail or read past the
// input, and text it produces must encode back to bytes that decode to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/cp950.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = mat::fromCp950(bytes);
  const QByteArray again = mat::toCp950(text);
  if (text.contains(QChar(0xFFFD))) return 0;  // replaced bytes do not come back
  if (mat::fromCp950(again) != text) std::abort();
  if (mat::cp950Length(text) != again.size()) std::abort();
  return 0;
}
