// The TrueType subsetter of the PDF writer on font tables of any content: a damaged or
// hostile font file reaches it through the fonts fontconfig offers. Whatever the tables
// hold, it gives a font file or nothing, and reads and writes nothing outside them.
//
// Input: the nine tables (head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep), each
// given by a two-byte big-endian length and its bytes; the bytes after them are the used
// glyph ids, two bytes each.
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/font_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto part = [&] {
    if (at + 2 > size) return QByteArray();
    const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
    QByteArray bytes(reinterpret_cast<const char*>(data + at + 2), qsizetype(length));
    at += 2 + length;
    return bytes;
  };
  mat::TrueTypeTables t;
  for (QByteArray* table :
       {&t.head, &t.hhea, &t.maxp, &t.loca, &t.glyf, &t.hmtx, &t.cvt, &t.fpgm, &t.prep})
    *table = part();
  std::vector<quint32> used;
  for (; at + 1 < size; at += 2) used.push_back(quint32(data[at]) << 8 | data[at + 1]);
  const QByteArray font = mat::subsetTrueType(t, used);
  if (mat::hasTrueTypeOutlines(t) == font.isEmpty()) __builtin_trap();
  (void)mat::fontBoxOf(t);
  return 0;
}
