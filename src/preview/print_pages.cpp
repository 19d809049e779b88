/*
 * Prints a range of a PrintDoc's pages by painting them itself in twips onto a QPrinter. Failure
 * to start or finish the job becomes RunError 482.
 */
#include "preview/print_pages.h"

#include <QPainter>
#include <QPrinter>

#include "app/run_error.h"
#include "report/page_render.h"
#include "report/print_doc.h"

namespace mat {

void printPages(const PrintDoc& doc, QPrinter& printer, int from, int to) {
  from = qMax(1, from);
  to = qMin(doc.pageCount(), to);
  // A reversed range, such as from 3 on a 2-page document, returns before the printer is touched.
  if (from > to) return;
  printer.setFullPage(true);
  printer.setPageLayout(pageLayoutOf(doc));
  printer.setFromTo(0, 0);  // the pages asked for are painted here, not picked by Qt
  QPainter painter;
  if (!painter.begin(&printer)) throw RunError(482, QStringLiteral("Printer error"));
  beginTwips(painter, printer.logicalDpiX(), printer.logicalDpiY());
  try {
    paintPages(doc, painter, from, to, [&] { return printer.newPage(); });
  } catch (...) {
    // Ends the job before the exception continues on.
    painter.end();
    throw;
  }
  if (!painter.end()) throw RunError(482, QStringLiteral("Printer error"));
}

}  // namespace mat
