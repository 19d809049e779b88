#pragma once
// The one renderer of report pages: the preview, the printer (CUPS through QPrinter,
// preview/print_pages.h) and PDF files all paint the primitives of a PrintDoc page
// through paintPage().
#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;

namespace mat {

class PrintDoc;

// Scales the painter so that one unit is one twip on a device of the given resolution.
void beginTwips(QPainter& painter, double dpiX, double dpiY);

// Paints page n (1-based) on a painter already in twips (beginTwips), white paper
// included when withPaper is true.
void paintPage(const PrintDoc& doc, int page, QPainter& painter, bool withPaper = true);

// A4 in the document's orientation, without margins (the pages hold their own).
QPageLayout pageLayoutOf(const PrintDoc& doc);

// Paints pages from..to on a paged device, calling nextPage between two pages. Throws
// RunError 482 "Printer error" when nextPage answers false.
void paintPages(const PrintDoc& doc, QPainter& painter, int from, int to,
                const std::function<bool()>& nextPage);

// Writes every page into a PDF file with the fonts embedded. The file is written whole
// or not at all (an existing file stays as it was when writing fails): RunError 75
// "Path/File access error" when it cannot be written.
// The pages are written by writeReportPdf (pdf_writer.h), or by the painter's PDF engine
// when a font has no TrueType outlines.
void writePdf(const PrintDoc& doc, const QString& path);
// The same file written through the painter's PDF engine whatever the fonts: what
// writePdf falls back to, and what its pages are compared with.
void writePdfThroughPainter(const PrintDoc& doc, const QString& path);

}  // namespace mat
