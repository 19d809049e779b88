#include "preview/column_print.h"

#include <QApplication>
#include <QPalette>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "forms/screen_units.h"
#include "platform/ui_services.h"
#include "preview/frm_print.h"
#include "preview/frm_print_sign.h"
#include "report/column_layout.h"
#include "report/print_doc.h"

namespace mat {

namespace {

const QString kChosen = QString::fromUtf16(kChosenColumnMark);
constexpr long kYellow = 65535;

bool isChosen(const FlexGrid& grid, int c) { return grid.colData(c).toString() == kChosen; }

QColor windowTextColor() { return QApplication::palette().color(QPalette::WindowText); }

// Portrait, or landscape when the table is wider than the portrait page's printable
// width; true when it is too wide even in landscape.
bool chooseOrientation(PrintDoc& vsp, int width) {
  auto printable = [&] { return vsp.pageWidth() - vsp.marginRight() - vsp.marginLeft(); };
  vsp.setOrientation(PrintDoc::Portrait);
  if (width <= printable()) return false;
  vsp.setOrientation(PrintDoc::Landscape);
  return width > printable();
}

QString programTitle() { return QString::fromUtf16(kProgramTitle); }

}  // namespace

void SetPrintField(FlexGrid* grid, int col, bool& all) {
  guardedSub(QStringLiteral("fmWAG264_SetPrintField"), ShowRunError, [&] {
    if (all) {
      for (int c = 0; c < grid->cols(); ++c) grid->setColData(c, kChosen);
      return;
    }
    if (!isChosen(*grid, col)) {
      grid->setCellForeColor(0, col, vbColor(255));
      grid->setColData(col, kChosen);
    } else {
      grid->setCellForeColor(0, col, windowTextColor());
      grid->setColData(col, QString());
    }
  });
}

void ReturnPrintField(FlexGrid* grid) {
  guardedSub(QStringLiteral("fmWAG153_ReturnPrintField"), ShowRunError, [&] {
    for (int c = 0; c < grid->cols(); ++c) {
      grid->setColData(c, QString());
      grid->setCellForeColor(0, c, windowTextColor());
    }
  });
}

namespace {

// What the two printers do differently.
struct ColumnReport {
  bool chosenOnly;    // only the columns marked "RPT" (else every visible one)
  bool keepSubtitle;  // the subtitle becomes a kept line too
  bool skipHiddenRows;
  bool shadeRowHeadings;  // the repeated heading keeps its yellow on later pages
  double titlePoints;
};

// Title, subtitle, the heading row and every data row on the window's document, each
// handed to the kept lines as well; then the document ends and the window shows modal.
void printColumns(ReportWindow& w, const FlexGrid& grid, const ColumnLayout& t,
                  const QString& caption, const std::optional<QString>& subtitle, double fontSize,
                  const ColumnReport& how) {
  PrintDoc& vsp = *w.vsp;
  vsp.startDoc();
  vsp.setTextAlign(TextAlign::Center);
  vsp.setFontSize(how.titlePoints);
  vsp.setFontBold(true);
  vsp.paragraph(caption);
  w.AddFGLine(caption);
  vsp.setTextAlign(TextAlign::Left);
  if (subtitle) {
    vsp.paragraph(*subtitle);
    if (how.keepSubtitle) w.AddFGLine(*subtitle);
  }
  vsp.setFontSize(fontSize);
  vsp.setFontBold(false);
  vsp.setTextAlign(TextAlign::Center);
  vsp.setTableSeparators(QStringLiteral("|;"));
  vsp.addTable(t.layout, QString(), t.heading, QColor(), vbColor(kYellow));
  w.AddFGLine(t.heading);
  const QColor rowHeadingShade = how.shadeRowHeadings ? vbColor(kYellow) : QColor();
  for (int r = 1; r < grid.rows(); ++r) {
    if (how.skipHiddenRows && grid.rowHidden(r)) continue;
    const QString row = columnRowText(grid, r, how.chosenOnly);
    vsp.addTable(t.layout, t.heading, row, rowHeadingShade, QColor(), true);
    w.AddFGLine(row);
  }
  vsp.endDoc();
  w.showReportModal();
}

}  // namespace

bool PrintReport(FlexGrid* grid, const std::optional<QString>& title,
                 const std::optional<QString>& subtitle, double fontSize) {
  return guarded(QStringLiteral("fmWAG475_PrintReport"), ShowRunError, false, [&](bool& done) {
    const QString caption = title ? *title : programTitle();
    const ColumnLayout t = buildColumnLayout(*grid, true);
    frmPrint& w = frmPrint::Default();
    w.ResetPage(40);
    if (chooseOrientation(*w.vsp, t.width))
      ui().msgBox(QString::fromUtf16(kTooWideMessage), vbInformation | vbOKOnly, {});
    printColumns(w, *grid, t, caption, subtitle, fontSize, {true, true, false, false, 14});
    done = true;
  });
}

bool PrintReportSign(FlexGrid* grid, const std::optional<QString>& title,
                     const std::optional<QString>& subtitle, double fontSize) {
  return guarded(QStringLiteral("fmWAG475_PrintReport"), ShowRunError, false, [&](bool& done) {
    QString caption = title ? *title : QString();
    if (!title) caption = gvRptTitle.trimmed().isEmpty() ? programTitle() : gvRptTitle;
    const ColumnLayout t = buildColumnLayout(*grid, false);
    frmPrintSign& w = frmPrintSign::Default();
    chooseOrientation(*w.vsp, t.width);  // too wide even so: printed without a word
    int printed = 0;
    for (int c = 0; c < grid->cols(); ++c) printed += grid->colHidden(c) ? 0 : 1;
    w.ResetPage(printed + 2);
    printColumns(w, *grid, t, caption, subtitle, fontSize, {false, false, true, true, 8});
    done = true;
  });
}

}  // namespace mat
