#pragma once
// The one renderer of report pages: the preview, the printer (CUPS through QPrinter)
// and PDF files all paint the primitives of a PrintDoc page through paintPage().
#include <QString>

class QPainter;
class QPrinter;

namespace mat {

class PrintDoc;

// Scales the painter so that one unit is one twip on a device of the given resolution.
void beginTwips(QPainter& painter, double dpiX, double dpiY);

// Paints page n (1-based) on a painter already in twips (beginTwips), white paper
// included when withPaper is true.
void paintPage(const PrintDoc& doc, int page, QPainter& painter, bool withPaper = true);

// Prints pages from..to (1-based, clamped to the document) on the printer, in the
// document's orientation. Throws RunError 482 "Printer error" when the printer refuses.
void printPages(const PrintDoc& doc, QPrinter& printer, int from, int to);

// Writes every page into a PDF file with the fonts embedded. The file is written whole
// or not at all (an existing file stays as it was when writing fails): RunError 75
// "Path/File access error" when it cannot be written.
void writePdf(const PrintDoc& doc, const QString& path);

}  // namespace mat
