#pragma once
// A TrueType font cut down to the glyphs a document uses, for embedding in a PDF file.
// The suite's fonts are collections of some 20 MB; a report uses a few hundred of their
// glyphs.
#include <QByteArray>
#include <QRawFont>

#include <vector>

namespace mat {

// The font's tables as a table of its own (glyph outlines in glyf/loca). Empty tables
// mean the font is of another kind (CFF outlines, bitmaps) or unreadable.
struct TrueTypeTables {
  QByteArray head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep;
};
TrueTypeTables trueTypeTablesOf(const QRawFont& font);

// True when the tables hold readable TrueType outlines, so subsetTrueType can cut them.
bool hasTrueTypeOutlines(const TrueTypeTables& t);

// A TrueType font file that keeps the glyph ids of the font: the glyphs in used (and the
// components of composite ones, and glyph 0) keep their outlines, every other glyph is
// empty, and the glyphs after the highest one used are left out. Empty when the tables
// are not readable TrueType.
QByteArray subsetTrueType(const TrueTypeTables& t, const std::vector<quint32>& used);

// The PostScript name of the font (its name table's name 6), or empty.
QString postScriptNameOf(const QRawFont& font);

// The font's measures from its head and hhea tables, in units of 1/1000 of the em (the
// units of a PDF font descriptor).
struct FontBox {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0, ascent = 0, descent = 0;
};
FontBox fontBoxOf(const TrueTypeTables& t);

}  // namespace mat
