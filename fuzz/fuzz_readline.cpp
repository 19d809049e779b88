// ReadLine and the byte-field routines over arbitrary bytes: every line read is cut into
// fields and justified again. Lines never hold CR LF or zero bytes and the reading always
// ends.
#include <QBuffer>

#include <cstddef>
#include <cstdint>

#include "platform/test_ui.h"
#include "platform/ui_services.h"
#include "text/byte_fields.h"
#include "text/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mat::RecordingUi ui;
  mat::setUi(&ui);
  ui.boxes.clear();
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  buffer.open(QIODevice::ReadOnly);
  QByteArray line;
  size_t reads = 0;
  while (true) {
    const bool ok = mat::ReadLine(buffer, line);
    if (++reads > size + 1) __builtin_trap();  // every call consumes at least one byte
    if (ok) {
      if (line.isEmpty() || line.contains('\0') || line.contains("\r\n")) __builtin_trap();
      const int n = static_cast<int>(line.size());
      for (int start = 0; start <= n + 1; start += 3) {
        const QString field = mat::MidBStr(line, start, 5);
        mat::MidBTrim(line, start, 5);
        if (mat::PadRightB(field, 6).size() > 6) __builtin_trap();
        mat::PadLeftB(field, 3);
        mat::ZeroPadB(field, 1);
      }
      mat::AnsiTrim(line);
      mat::GetStrokeCnt(mat::AnsiTrim(line));
      mat::HexDumpA(line, 7);
    } else if (buffer.atEnd()) {
      break;
    }
  }
  return 0;
}
