// Arbitrary typed text through the date input path (dateAddSep, then DBDateSave) under
// every calendar format and separator, and the same text as a display pattern, an ROC
// text and a date value. Nothing may crash, hang or read out of bounds.
//
// Input: byte 0 picks the calendar format, byte 1 the separator and the text encoding
// (UTF-8, or raw UTF-16 so that lone surrogates come through); the rest is the text.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "app/globals.h"
#include "text/dates.h"

#include "silent_ui.h"

namespace {

const char* const kCalendars[] = {"CCMMDD",     "CC/MM/DD", "YYMMDD",     "YY/MM/DD",
                                  "YYYY/MM/DD", "YYYY/MM",  "DD.MM.YYYY", ""};
const char* const kSeparators[] = {"/", "-", ".", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mat::fuzz::silentUi();
  if (size < 2) return 0;
  const auto calendars = sizeof kCalendars / sizeof *kCalendars;
  const auto separators = sizeof kSeparators / sizeof *kSeparators;
  mat::gvCalendar = QString::fromLatin1(kCalendars[data[0] % calendars]);
  mat::gvDateSep = QString::fromLatin1(kSeparators[data[1] % separators]);
  mat::gvDateQuote = QStringLiteral("'");
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  const auto n = static_cast<qsizetype>(size - 2);
  const QString text = (data[1] & 0x80)
                           ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes), n / 2)
                           : QString::fromUtf8(bytes, n);

  const QString separated = mat::dateAddSep(text);
  const QString stored = mat::DBDateSave(separated);
  mat::DBDateSave(text);
  // What DBDateSave accepts must be a date the rest of the program can use.
  if (!stored.isEmpty() && mat::QuotDate(stored) == QLatin1String("NULL")) __builtin_trap();
  mat::DBDateDisp(stored);
  mat::DBDateDisp(QStringLiteral("2024/05/17"), text);  // the text as a free pattern
  mat::ROC2Date(text);
  mat::QuotDate(text);
  mat::CWeekDay(text);
  return 0;
}
