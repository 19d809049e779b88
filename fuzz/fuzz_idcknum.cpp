// The number input check and the number patterns on arbitrary text and formats: the
// first byte splits the input into the typed text and the format (both code page 950).
#include <cstddef>
#include <cstdint>

#include "platform/cp950.h"
#include "platform/test_ui.h"
#include "platform/ui_services.h"
#include "text/numerals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mat::RecordingUi ui;
  mat::setUi(&ui);
  ui.boxes.clear();
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QString text = mat::fromCp950(rest.left(static_cast<qsizetype>(split)));
  const QString format = mat::fromCp950(rest.mid(static_cast<qsizetype>(split)));
  QString out;
  const qint16 r = mat::IdCkNum(text, format, out);
  if (r != 0 && r != 1) __builtin_trap();
  if (r == 1 && !out.isEmpty()) __builtin_trap();
  mat::formatDecimalText(text, format);
  mat::formatNumber(text.size() * -1.5, format);
  mat::CAMT(text);
  return 0;
}
