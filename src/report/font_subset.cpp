/*
 * Reads a TrueType font's tables and writes a smaller font file from them for PDF embedding. The
 * byte readers give 0 outside a table, so short or damaged tables yield zeros instead of reads
 * past the end. subsetTrueType checks the tables with hasTrueTypeOutlines and marks the used
 * glyphs and their composite parts. It then rewrites glyf, loca and hmtx up to the last used glyph
 * and joins them with the copied tables under a new directory and checksums.
 */
#include "report/font_subset.h"

#include <algorithm>
#include <map>

namespace mat {

namespace {

// Big-endian fields of font tables; reads outside the table give 0.
quint32 u16(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 2 > b.size()) return 0;
  const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
  return quint32(p[0]) << 8 | p[1];
}
quint32 u32(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 4 > b.size()) return 0;
  const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
qint16 s16(const QByteArray& b, qsizetype at) { return qint16(quint16(u16(b, at))); }

void put16(QByteArray& b, qsizetype at, quint32 v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v);
}
void append16(QByteArray& b, quint32 v) {
  b.append(char(v >> 8));
  b.append(char(v));
}
void append32(QByteArray& b, quint32 v) {
  append16(b, v >> 16);
  append16(b, v & 0xFFFF);
}

quint32 numGlyphsOf(const TrueTypeTables& t) { return u16(t.maxp, 4); }
// head's index format field: 1 means 4-byte loca offsets, otherwise 2-byte offsets stored halved,
// so a stored 0x0100 is byte 512.
bool longLoca(const TrueTypeTables& t) { return s16(t.head, 50) == 1; }

// The byte range of glyph gid in glyf, or false when loca says nothing sound about it.
bool glyphRange(const TrueTypeTables& t, quint32 gid, qsizetype& from, qsizetype& to) {
  if (longLoca(t)) {
    from = u32(t.loca, qsizetype(gid) * 4);
    to = u32(t.loca, qsizetype(gid) * 4 + 4);
  } else {
    from = qsizetype(u16(t.loca, qsizetype(gid) * 2)) * 2;
    to = qsizetype(u16(t.loca, qsizetype(gid) * 2 + 2)) * 2;
  }
  return from <= to && to <= t.glyf.size();
}

// Adds the components of composite glyph gid (and theirs) to used.
void addComponents(const TrueTypeTables& t, quint32 gid, std::vector<bool>& used) {
  std::vector<quint32> todo{gid};
  while (!todo.empty()) {
    const quint32 g = todo.back();
    todo.pop_back();
    qsizetype from = 0, to = 0;
    // Skips glyphs without a 10-byte header or with a non-negative contour count (simple glyphs);
    // composite parts start right after the header.
    if (!glyphRange(t, g, from, to) || to - from < 10 || s16(t.glyf, from) >= 0) continue;
    qsizetype at = from + 10;
    for (;;) {
      if (at + 4 > to) break;
      const quint32 flags = u16(t.glyf, at);
      const quint32 component = u16(t.glyf, at + 2);
      // Only new components are queued, so each glyph is walked at most once and a loop of
      // components ends.
      if (component < used.size() && !used[component]) {
        used[component] = true;
        todo.push_back(component);
      }
      // Each part is flags, glyph id, two arguments of 1 or 2 bytes each, then an optional
      // transform of 2, 4 or 8 bytes.
      at += 4 + ((flags & 0x0001) ? 4 : 2);  // ARG_1_AND_2_ARE_WORDS
      if (flags & 0x0008)                    // WE_HAVE_A_SCALE
        at += 2;
      else if (flags & 0x0040)  // WE_HAVE_AN_X_AND_Y_SCALE
        at += 4;
      else if (flags & 0x0080)  // WE_HAVE_A_TWO_BY_TWO
        at += 8;
      if (!(flags & 0x0020)) break;  // MORE_COMPONENTS
    }
  }
}

quint32 checksum(const QByteArray& table) {
  quint32 sum = 0;
  for (qsizetype i = 0; i < table.size(); i += 4) {
    quint32 word = 0;
    for (int k = 0; k < 4; ++k) word = word << 8 | (i + k < table.size() ? uchar(table[i + k]) : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

TrueTypeTables trueTypeTablesOf(const QRawFont& font) {
  auto table = [&](const char* tag) { return font.fontTable(tag); };
  return {table("head"), table("hhea"), table("maxp"), table("loca"), table("glyf"),
          table("hmtx"), table("cvt "), table("fpgm"), table("prep")};
}

bool hasTrueTypeOutlines(const TrueTypeTables& t) {
  if (t.head.size() < 54 || t.hhea.size() < 36 || t.maxp.size() < 6 || t.glyf.isEmpty())
    return false;
  const quint32 glyphs = numGlyphsOf(t);
  // loca needs one entry past the last glyph. hmtx holds 4-byte metric pairs, then 2-byte side
  // bearings, e.g. 100 glyphs with 90 metrics need at least 360 + 20 = 380 bytes.
  const qsizetype locaSize = qsizetype(glyphs + 1) * (longLoca(t) ? 4 : 2);
  const quint32 metrics = u16(t.hhea, 34);
  return glyphs > 0 && t.loca.size() >= locaSize && metrics > 0 && metrics <= glyphs &&
         t.hmtx.size() >= qsizetype(metrics) * 4 + qsizetype(glyphs - metrics) * 2;
}

QByteArray subsetTrueType(const TrueTypeTables& t, const std::vector<quint32>& usedGlyphs) {
  if (!hasTrueTypeOutlines(t)) return {};
  const quint32 glyphs = numGlyphsOf(t);
  std::vector<bool> used(glyphs, false);
  used[0] = true;  // .notdef
  for (quint32 g : usedGlyphs)
    if (g < glyphs) used[g] = true;
  for (quint32 g = 0; g < glyphs; ++g)
    if (used[g]) addComponents(t, g, used);
  // Trailing unused glyphs are dropped; count stays at least 1 because glyph 0 is always used.
  quint32 count = glyphs;
  while (count > 1 && !used[count - 1]) --count;

  QByteArray glyf, loca, hmtx;
  const quint32 metrics = u16(t.hhea, 34);
  // Every glyph keeps its id. An unused one gets a loca entry equal to the next, so it has no
  // outline, and outlines are padded to 4 bytes to keep offsets aligned.
  for (quint32 g = 0; g < count; ++g) {
    append32(loca, quint32(glyf.size()));
    qsizetype from = 0, to = 0;
    if (used[g] && glyphRange(t, g, from, to)) {
      glyf.append(t.glyf.constData() + from, to - from);
      while (glyf.size() % 4) glyf.append('\0');
    }
    // An empty glyph's metrics are zero: the file then packs into little.
    const quint32 advance = used[g] ? u16(t.hmtx, qsizetype(std::min(g, metrics - 1)) * 4) : 0;
    // Glyphs past the long metrics take the last entry's advance and their side bearing from the
    // trailing array. The new hmtx writes a full pair for every glyph, so hhea's metric count
    // becomes count.
    const quint32 lsb = !used[g]      ? 0
                        : g < metrics ? u16(t.hmtx, qsizetype(g) * 4 + 2)
                                      : u16(t.hmtx, qsizetype(metrics) * 4 + (g - metrics) * 2);
    append16(hmtx, advance);
    append16(hmtx, lsb);
  }
  append32(loca, quint32(glyf.size()));

  QByteArray head = t.head, hhea = t.hhea, maxp = t.maxp;
  put16(head, 8, 0);  // checkSumAdjustment, set below
  put16(head, 10, 0);
  put16(head, 50, 1);  // long loca offsets
  put16(hhea, 34, count);
  put16(maxp, 4, count);
  QByteArray post;  // format 3: no glyph names
  append32(post, 0x00030000);
  post.append(28, '\0');

  // std::map orders the tags bytewise, giving the sorted directory the format needs. It holds
  // pointers, so the tables above must live until out is built.
  std::map<QByteArray, const QByteArray*> tables{{"head", &head}, {"hhea", &hhea}, {"maxp", &maxp},
                                                 {"loca", &loca}, {"glyf", &glyf}, {"hmtx", &hmtx},
                                                 {"post", &post}};
  if (!t.cvt.isEmpty()) tables["cvt "] = &t.cvt;
  if (!t.fpgm.isEmpty()) tables["fpgm"] = &t.fpgm;
  if (!t.prep.isEmpty()) tables["prep"] = &t.prep;

  // Directory search fields: for 10 tables, power is 8 and log2 is 3, giving searchRange 128 and
  // rangeShift 32.
  const quint32 n = quint32(tables.size());
  quint32 power = 1, log2 = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log2;
  }
  QByteArray out;
  append32(out, 0x00010000);
  append16(out, n);
  append16(out, power * 16);
  append16(out, log2);
  append16(out, n * 16 - power * 16);
  quint32 offset = 12 + n * 16;
  qsizetype headOffset = 0;
  for (const auto& [tag, table] : tables) {
    out.append(tag);
    append32(out, checksum(*table));
    append32(out, offset);
    append32(out, quint32(table->size()));
    if (tag == "head") headOffset = offset;
    offset += (quint32(table->size()) + 3) & ~3u;
  }
  for (const auto& [tag, table] : tables) {
    out.append(*table);
    while (out.size() % 4) out.append('\0');
  }
  // The whole-file checksum is taken with the adjustment still zero; the adjustment then makes the
  // file sum to the fixed TrueType constant.
  const quint32 adjustment = 0xB1B0AFBA - checksum(out);
  put16(out, headOffset + 8, adjustment >> 16);
  put16(out, headOffset + 10, adjustment & 0xFFFF);
  return out;
}

QString postScriptNameOf(const QRawFont& font) {
  const QByteArray name = font.fontTable("name");
  const quint32 count = u16(name, 2), strings = u16(name, 4);
  QString mac;
  for (quint32 i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype(i) * 12;
    if (record + 12 > name.size()) break;
    // Only name id 6, the PostScript name, is taken. Records are 12 bytes long from byte 6, and
    // their strings sit at the offset read from byte 4.
    if (u16(name, record + 6) != 6) continue;
    const quint32 platform = u16(name, record);
    const qsizetype length = u16(name, record + 8);
    const qsizetype at = qsizetype(strings) + u16(name, record + 10);
    if (at + length > name.size()) continue;
    // Unicode and Windows entries are UTF-16 big-endian and returned at once. The first Macintosh
    // entry, read as Latin-1, is kept only as a fallback.
    if (platform == 0 || platform == 3) {
      QString text;
      for (qsizetype k = 0; k + 1 < length; k += 2) text.append(QChar(char16_t(u16(name, at + k))));
      return text;
    }
    if (platform == 1 && mac.isEmpty()) mac = QString::fromLatin1(name.constData() + at, length);
  }
  return mac;
}

FontBox fontBoxOf(const TrueTypeTables& t) {
  const double units = u16(t.head, 18);
  // Scales font units to thousandths of the em: with 2048 units per em, an ascender of 1854 gives
  // about 905. Zero units leave the values unscaled.
  const double k = units > 0 ? 1000.0 / units : 1;
  return {s16(t.head, 36) * k, s16(t.head, 38) * k, s16(t.head, 40) * k,
          s16(t.head, 42) * k, s16(t.hhea, 4) * k,  s16(t.hhea, 6) * k};
}

}  // namespace mat
