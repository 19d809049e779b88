// The three strings of a report table (layout, heading, body) through PrintDoc::addTable
// inside a document, under both separator settings. A bad layout is refused with its
// RunError; anything else is laid out, ends, and keeps every row frame between the top
// and bottom margins. One document and one application serve the whole run, so a long
// run shows whether their caches grow.
//
// Input: byte 0 sets the separators (bit 0: "|;" or "#;"), whether a second table is
// appended to the first (bit 1), the alignment (bits 2-3), the shades (bits 4-5) and the
// font size (bits 6-7); the rest is layout, heading and body, separated by zero bytes,
// each cut to 4 KB.
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/run_error.h"
#include "report/print_doc.h"

#include "silent_ui.h"

namespace {

constexpr qsizetype kMaxPart = 4096;

QGuiApplication* app = nullptr;

}  // namespace

// Font matching keeps fontconfig's patterns for the life of the process; they are not
// the document's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  app = new QGuiApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mat::PrintDoc doc;
  mat::fuzz::silentUi();
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const QList<QByteArray> parts =
      QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
  auto part = [&parts](qsizetype i) {
    return i < parts.size() ? QString::fromUtf8(parts[i].left(kMaxPart)) : QString();
  };
  const QString layout = part(0);
  const QString heading = part(1);
  const QString body = part(2);

  static const double kSizes[] = {10, 8, 16, 300};
  static const mat::TextAlign kAligns[] = {mat::TextAlign::Left, mat::TextAlign::Center,
                                           mat::TextAlign::Right, mat::TextAlign::Left};
  doc.setTableSeparators(flags & 1 ? QStringLiteral("#;") : QStringLiteral("|;"));
  doc.setTextAlign(kAligns[(flags >> 2) & 3]);
  doc.setFontSize(kSizes[(flags >> 6) & 3]);
  const QColor headingShade = flags & 0x10 ? QColor(Qt::lightGray) : QColor();
  const QColor bodyShade = flags & 0x20 ? QColor(Qt::yellow) : QColor();

  doc.startDoc();
  try {
    doc.addTable(layout, heading, body, headingShade, bodyShade);
    if (flags & 2) doc.addTable(layout, heading, body, headingShade, bodyShade, true);
  } catch (const mat::RunError& e) {
    if (e.number() != mat::errInvalidCall) __builtin_trap();  // only a bad layout is refused
  }
  doc.endDoc();

  if (doc.pageCount() < 1 || doc.building()) __builtin_trap();
  const int top = doc.marginTop();
  const int bottom = doc.pageHeight() - doc.marginBottom();
  for (int p = 1; p <= doc.pageCount(); ++p) {
    for (const mat::PagePrim& prim : doc.page(p).prims) {
      if (prim.kind != mat::PagePrim::Frames && prim.kind != mat::PagePrim::Shade) continue;
      if (prim.rect.top() < top || prim.rect.top() + prim.rect.height() > bottom) __builtin_trap();
    }
  }
  return 0;
}
