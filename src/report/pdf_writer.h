#pragma once
// The PDF file of report pages, written directly: one content stream a page, compressed
// once, in the page's own units (twips); a table row's text as one string of glyphs with
// the font's widths; every frame line of a page in one path; the fonts embedded as
// subsets of their TrueType outlines. It draws what paintPage() paints.
#include <QIODevice>
#include <QSize>

namespace mat {

class PrintDoc;

// Writes every page of doc (one empty page when it has none) into out as a PDF file, on
// paper of the given size in points (pageLayoutOf(doc) of page_render.h).
// False when a font the pages use has no TrueType outlines (CFF or bitmap fonts) or may
// not be embedded: what was written is then of no use, and the caller writes the file
// through the painter. A
// failing write stops the writing and is left on out for the caller to report.
bool writeReportPdf(const PrintDoc& doc, QSize paperPoints, QIODevice& out);

}  // namespace mat
