#include "platform/cp950.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace mat {
namespace {

// One conversion descriptor per direction and thread; iconv_t is not thread safe.
struct IconvHandle {
  iconv_t cd;
  IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  void reset() { iconv(cd, nullptr, nullptr, nullptr, nullptr); }
};

IconvHandle& encoder() {
  thread_local IconvHandle h("CP950", "UTF-8");
  return h;
}
IconvHandle& decoder() {
  thread_local IconvHandle h("UTF-8", "CP950");
  return h;
}

// Runs the whole input through the converter. On a sequence it cannot convert it
// appends `replacement`, skips `skip(in)` bytes of input, hands those bytes to `lost` and
// goes on, so one bad character never stops the rest.
template <class Skip, class Lost>
QByteArray convertAll(IconvHandle& h, const QByteArray& input, const char* replacement, Skip skip,
                      Lost lost) {
  QByteArray out;
  out.reserve(input.size() * 2);
  const char* in = input.constData();
  size_t inLeft = static_cast<size_t>(input.size());
  char buf[512];
  h.reset();
  while (inLeft > 0) {
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    const size_t r = iconv(h.cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
    out.append(buf, static_cast<qsizetype>(outPtr - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.append(replacement);
      const size_t n = std::min(skip(static_cast<unsigned char>(*in)), inLeft);
      lost(in, n);
      in += n;
      inLeft -= n;
      h.reset();
    }
  }
  return out;
}

}  // namespace

QByteArray toCp950(const QString& text, Cp950Loss& loss) {
  IconvHandle& h = encoder();
  if (!h.ok()) return text.toLatin1();
  // An unmappable character becomes "?": skip its whole UTF-8 sequence.
  return convertAll(
      h, text.toUtf8(), "?",
      [](unsigned char lead) -> size_t { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; },
      [&loss](const char* bytes, size_t n) {
        if (loss.count++ == 0) loss.first = QString::fromUtf8(bytes, qsizetype(n));
      });
}

QByteArray toCp950(const QString& text) {
  Cp950Loss ignored;
  return toCp950(text, ignored);
}

QString fromCp950(const QByteArray& bytes) {
  IconvHandle& h = decoder();
  if (!h.ok()) return QString::fromLatin1(bytes);
  // An invalid or truncated sequence: one replacement character per offending byte.
  return QString::fromUtf8(convertAll(
      h, bytes, "\xEF\xBF\xBD", [](unsigned char) -> size_t { return 1; }, [](const char*, size_t) {}));
}

int cp950Length(const QString& text) { return static_cast<int>(toCp950(text).size()); }

}  // namespace mat
