/*
 * Marks grid columns for printing and prints a grid as a centred "|;" table in the report preview
 * windows. SetPrintField and ReturnPrintField keep the choice in each column's data as "RPT" and
 * colour the heading cell to match. PrintReport prints only the marked columns, while
 * PrintReportSign prints every visible column and visible row. Both pick the orientation before
 * startDoc, then print the title, the optional subtitle, the shaded heading row and rows 1 on.
 * Each printed line is also kept in the window through AddFGLine.
 */
#include "report/column_print.h"

#include <QApplication>
#include <QPalette>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "forms/screen_units.h"
#include "platform/ui_services.h"
#include "report/frm_print.h"
#include "report/frm_print_sign.h"
#include "report/print_doc.h"

namespace mat {

namespace {

const QString kChosen = QStringLiteral("RPT");
constexpr long kYellow = 65535;

QChar layoutMark(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return u'^';
  if (a & Qt::AlignRight) return u'>';
  return u'<';
}

// A column counts as chosen only when its data reads exactly "RPT"; an empty or other value means
// not chosen.
bool isChosen(const FlexGrid& grid, int c) { return grid.colData(c).toString() == kChosen; }

QColor windowTextColor() { return QApplication::palette().color(QPalette::WindowText); }

// Portrait, or landscape when the table is wider than the portrait page's printable
// width; true when it is too wide even in landscape.
bool chooseOrientation(PrintDoc& vsp, int width) {
  // Read again after each orientation change, since the page width follows the orientation.
  auto printable = [&] { return vsp.pageWidth() - vsp.marginRight() - vsp.marginLeft(); };
  vsp.setOrientation(PrintDoc::Portrait);
  if (width <= printable()) return false;
  vsp.setOrientation(PrintDoc::Landscape);
  return width > printable();
}

// Cells of row r for the columns that pass the same filter as buildColumnLayout, so each row lines
// up with the layout; empty when no column passes.
QString rowText(const FlexGrid& grid, int r, bool chosenOnly) {
  QString row;
  for (int c = 0; c < grid.cols(); ++c) {
    if (grid.colHidden(c) || (chosenOnly && !isChosen(grid, c))) continue;
    row += grid.textMatrix(r, c) + u'|';
  }
  if (!row.isEmpty()) row.back() = u';';
  return row;
}

QString programTitle() { return QString::fromUtf16(kProgramTitle); }

}  // namespace

void SetPrintField(FlexGrid* grid, int col, bool& all) {
  guardedSub(QStringLiteral("fmWAG264_SetPrintField"), ShowRunError, [&] {
    // With all set, every column is marked, col is ignored and no heading colour changes.
    if (all) {
      for (int c = 0; c < grid->cols(); ++c) grid->setColData(c, kChosen);
      return;
    }
    // Otherwise col toggles: marking colours its heading cell, and unmarking restores the window
    // text colour.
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
    // Clears every mark and heading colour that SetPrintField set.
    for (int c = 0; c < grid->cols(); ++c) {
      grid->setColData(c, QString());
      grid->setCellForeColor(0, c, windowTextColor());
    }
  });
}

ColumnLayout buildColumnLayout(const FlexGrid& grid, bool chosenOnly) {
  ColumnLayout out;
  for (int c = 0; c < grid.cols(); ++c) {
    if (grid.colHidden(c) || (chosenOnly && !isChosen(grid, c))) continue;
    const int w = grid.colWidth(c);
    out.layout += layoutMark(grid.colAlignment(c)) + QString::number(w) + u'|';
    out.width += w;
    out.heading += (grid.rows() > 0 ? grid.textMatrix(0, c) : QString()) + u'|';
  }
  if (out.layout.isEmpty()) throw RunError(errInvalidCall, QStringLiteral("Invalid procedure call or argument"));
  out.layout.back() = u';';
  out.heading.back() = u';';
  return out;
}

bool PrintReport(FlexGrid* grid, const std::optional<QString>& title,
                 const std::optional<QString>& subtitle, double fontSize) {
  return guarded(QStringLiteral("fmWAG475_PrintReport"), ShowRunError, false, [&](bool& done) {
    const QString caption = title ? *title : programTitle();
    // Throws RunError when no column is chosen, before anything is printed, so done stays unset.
    const ColumnLayout t = buildColumnLayout(*grid, true);
    frmPrint& w = frmPrint::Default();
    w.ResetPage(40);
    PrintDoc& vsp = *w.vsp;
    // Too wide even in landscape only warns; the report still prints in landscape.
    if (chooseOrientation(vsp, t.width)) ui().msgBox(QString::fromUtf16(kTooWideMessage), vbInformation | vbOKOnly, {});
    vsp.startDoc();
    vsp.setTextAlign(TextAlign::Center);
    vsp.setFontSize(14);
    vsp.setFontBold(true);
    vsp.paragraph(caption);
    w.AddFGLine(caption);
    vsp.setTextAlign(TextAlign::Left);
    if (subtitle) {
      vsp.paragraph(*subtitle);
      w.AddFGLine(*subtitle);
    }
    vsp.setFontSize(fontSize);
    vsp.setFontBold(false);
    vsp.setTextAlign(TextAlign::Center);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.addTable(t.layout, QString(), t.heading, QColor(), vbColor(kYellow));
    w.AddFGLine(t.heading);
    // Row 0 is the heading row printed above, so body rows start at 1.
    for (int r = 1; r < grid->rows(); ++r) {
      const QString row = rowText(*grid, r, true);
      vsp.addTable(t.layout, t.heading, row, QColor(), QColor(), true);
      w.AddFGLine(row);
    }
    vsp.endDoc();
    w.showReportModal();
    done = true;
  });
}

bool PrintReportSign(FlexGrid* grid, const std::optional<QString>& title,
                     const std::optional<QString>& subtitle, double fontSize) {
  return guarded(QStringLiteral("fmWAG475_PrintReport"), ShowRunError, false, [&](bool& done) {
    QString caption = title ? *title : QString();
    // Without a title, the global report title is used unless it is blank; in that case the
    // program title is used.
    if (!title) caption = gvRptTitle.trimmed().isEmpty() ? programTitle() : gvRptTitle;
    const ColumnLayout t = buildColumnLayout(*grid, false);
    frmPrintSign& w = frmPrintSign::Default();
    PrintDoc& vsp = *w.vsp;
    // Unlike PrintReport, a table too wide for landscape gets no message here.
    chooseOrientation(vsp, t.width);
    int printed = 0;
    // ResetPage gets the visible column count plus two; hidden columns are left out of the count.
    for (int c = 0; c < grid->cols(); ++c) printed += grid->colHidden(c) ? 0 : 1;
    w.ResetPage(printed + 2);
    vsp.startDoc();
    vsp.setTextAlign(TextAlign::Center);
    vsp.setFontSize(8);
    vsp.setFontBold(true);
    vsp.paragraph(caption);
    w.AddFGLine(caption);
    vsp.setTextAlign(TextAlign::Left);
    if (subtitle) vsp.paragraph(*subtitle);
    vsp.setFontSize(fontSize);
    vsp.setFontBold(false);
    vsp.setTextAlign(TextAlign::Center);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.addTable(t.layout, QString(), t.heading, QColor(), vbColor(kYellow));
    w.AddFGLine(t.heading);
    for (int r = 1; r < grid->rows(); ++r) {
      // Hidden rows are skipped here, while PrintReport prints every row.
      if (grid->rowHidden(r)) continue;
      const QString row = rowText(*grid, r, false);
      vsp.addTable(t.layout, t.heading, row, vbColor(kYellow), QColor(), true);
      w.AddFGLine(row);
    }
    vsp.endDoc();
    w.showReportModal();
    done = true;
  });
}

}  // namespace mat
