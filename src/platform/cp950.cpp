#include "platform/cp950.h"

#include <iconv.h>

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

}  // namespace

QByteArray toCp950(const QString& text) {
  IconvHandle& h = encoder();
  QByteArray out;
  if (!h.ok()) return text.toLatin1();
  out.reserve(text.size() * 2);
  // Convert one character (code point) at a time when a run fails, so an unmappable
  // character becomes "?" and the rest still converts.
  const QByteArray utf8 = text.toUtf8();
  const char* in = utf8.constData();
  size_t inLeft = static_cast<size_t>(utf8.size());
  char buf[256];
  h.reset();
  while (inLeft > 0) {
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    size_t r = iconv(h.cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
    out.append(buf, static_cast<qsizetype>(outPtr - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ (unmappable) or EINVAL (cannot happen on whole UTF-8): skip one code point.
      out.append('?');
      size_t skip = 1;
      const unsigned char lead = static_cast<unsigned char>(*in);
      if (lead >= 0xF0) skip = 4;
      else if (lead >= 0xE0) skip = 3;
      else if (lead >= 0xC0) skip = 2;
      if (skip > inLeft) skip = inLeft;
      in += skip;
      inLeft -= skip;
      h.reset();
    }
  }
  return out;
}

QString fromCp950(const QByteArray& bytes) {
  IconvHandle& h = decoder();
  if (!h.ok()) return QString::fromLatin1(bytes);
  QByteArray out;
  out.reserve(bytes.size() * 2);
  const char* in = bytes.constData();
  size_t inLeft = static_cast<size_t>(bytes.size());
  char buf[512];
  h.reset();
  while (inLeft > 0) {
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    size_t r = iconv(h.cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
    out.append(buf, static_cast<qsizetype>(outPtr - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // Invalid or truncated sequence: one replacement character per offending byte.
      out.append("\xEF\xBF\xBD");
      ++in;
      --inLeft;
      h.reset();
    }
  }
  return QString::fromUtf8(out);
}

int cp950Length(const QString& text) { return static_cast<int>(toCp950(text).size()); }

}  // namespace mat
