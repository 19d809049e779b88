#include "platform/cp950.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui_services.h"

namespace mat {
namespace {

// The converter's iconv name (tests name one iconv does not know) and its generation, so
// each thread's handles reopen when it changes.
std::mutex nameMutex;
std::string converterName = "CP950";
std::atomic<int> nameGeneration{0};
std::atomic<bool> unavailableReported{false};

// One conversion descriptor per direction and thread; iconv_t is not thread safe.
struct IconvHandle {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  int error = 0;  // errno of a failed iconv_open
  int generation = -1;
  bool toCp950 = false;
  explicit IconvHandle(bool to) : toCp950(to) {}
  ~IconvHandle() { close(); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  void close() {
    if (ok()) iconv_close(cd);
    cd = reinterpret_cast<iconv_t>(-1);
  }
  // Opens the converter when the name changed since; true when it is open.
  bool open() {
    const int g = nameGeneration.load();
    if (g != generation) {
      close();
      std::string name;
      {
        const std::lock_guard<std::mutex> lock(nameMutex);
        name = converterName;
      }
      cd = toCp950 ? iconv_open(name.c_str(), "UTF-8") : iconv_open("UTF-8", name.c_str());
      error = ok() ? 0 : errno;
      generation = g;
    }
    return ok();
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  void reset() { iconv(cd, nullptr, nullptr, nullptr, nullptr); }
};

IconvHandle& encoder() {
  thread_local IconvHandle h(true);
  h.open();
  return h;
}
IconvHandle& decoder() {
  thread_local IconvHandle h(false);
  h.open();
  return h;
}

// Why there is no converter, shown once per process through the Ui services (each
// refused write then carries the same text in its own error).
QString unavailableReason(const IconvHandle& h) {
  const QString reason = QStringLiteral("系統缺少 Big5 (CP950) 字碼轉換 (iconv: %1)，檔案不寫入")
                             .arg(QString::fromLocal8Bit(std::strerror(h.error)));
  if (!unavailableReported.exchange(true)) {
    try {
      ui().msgBox(reason, vbOKOnly + vbCritical, {});
    } catch (...) {
    }
  }
  return reason;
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
  if (!h.ok()) throw Cp950Unavailable(unavailableReason(h));
  // An unmappable character becomes "?": skip its whole UTF-8 sequence.
  return convertAll(
      h, text.toUtf8(), "?",
      [](unsigned char lead) -> size_t {
        return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      },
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
  if (!h.ok()) {
    unavailableReason(h);
    return QString::fromLatin1(bytes);
  }
  // An invalid or truncated sequence: one replacement character per offending byte.
  return QString::fromUtf8(convertAll(
      h, bytes, "\xEF\xBF\xBD", [](unsigned char) -> size_t { return 1; },
      [](const char*, size_t) {}));
}

int cp950Length(const QString& text) { return static_cast<int>(toCp950(text).size()); }

namespace detail {
void useCp950ConverterName(const char* name) {
  {
    const std::lock_guard<std::mutex> lock(nameMutex);
    converterName = name ? name : "CP950";
  }
  unavailableReported = false;
  ++nameGeneration;
}
}  // namespace detail

}  // namespace mat
