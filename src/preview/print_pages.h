#pragma once
// Report pages on a printer (CUPS through QPrinter).
class QPrinter;

namespace mat {

class PrintDoc;

// Prints pages from..to (1-based, clamped to the document) on the printer, in the
// document's orientation. Throws RunError 482 "Printer error" when the printer refuses.
void printPages(const PrintDoc& doc, QPrinter& printer, int from, int to);

}  // namespace mat
