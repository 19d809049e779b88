#include "material/material_report.h"

#include <QColor>

#include <vector>

#include "report/kept_lines.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "report/table_text.h"

namespace mat {

namespace {

QColor shadeOf(long bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

QString dateCriteriaLine(const QString& dateB, const QString& dateE) {
  return QStringLiteral("最近進貨日期 ：") + dateB + QStringLiteral(" - ") + dateE;
}

QString materialCriteriaLine(const QString& stkNo1, const QString& stkNo2) {
  return QStringLiteral("物料代號 ：") + stkNo1 + QStringLiteral(" - ") + stkNo2;
}

QString supplierCriteriaLine(const QString& supplier) {
  return QStringLiteral("廠商代號 ：") + supplier;
}

QString materialBodyRow(std::span<const QStringView> cells) {
  qsizetype size = qsizetype(cells.size());
  for (QStringView cell : cells) size += cell.size();
  QString row;
  row.reserve(size);
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) row += u'|';
    appendTableCellText(row, cells[c]);
  }
  return row;
}

MaterialReportResult buildMaterialReport(const MaterialCriteria& criteria, Connection& cnn,
                                         PrintDoc& doc, KeptLines& kept,
                                         const MaterialReportHooks& hooks) {
  const QString where = materialWhere(criteria);
  return buildMaterialReport(criteria, materialSelect(where), where, cnn, doc, kept, hooks);
}

MaterialReportResult buildMaterialReport(const MaterialCriteria& criteria, const QString& select,
                                         const QString& where, Connection& cnn, PrintDoc& doc,
                                         KeptLines& kept, const MaterialReportHooks& hooks) {
  MaterialReportResult result;
  try {
    const QString title = QString::fromUtf16(kMaterialReportTitle);
    // The page set-up the report window's document has from its load on: the first page
    // starts below the same top margin in a run without the window, so both give the same
    // pages.
    reportPageSetup(doc);
    doc.startDoc();
    resetReportPage(doc, kept, kMaterialKeptFields);
    auto keep = [&](const QString& line) {
      kept.add(line, doc.cellSeparator(), doc.rowSeparator());
    };
    keep(title);

    auto criteriaLine = [&](const QString& line) {
      doc.text(line + QStringLiteral("\r\n"));
      doc.setCurrentY(doc.currentY() + 100);
      return line;
    };
    QString last = criteriaLine(dateCriteriaLine(criteria.dateB, criteria.dateE));
    if (!criteria.stkNo1.trimmed().isEmpty() || !criteria.stkNo2.trimmed().isEmpty())
      last = criteriaLine(materialCriteriaLine(criteria.stkNo1, criteria.stkNo2));
    if (const QString suppNo = criteria.suppNo.trimmed(); !suppNo.isEmpty()) {
      // The name of the supplier the query uses; the number itself when no supplier has it.
      QString name;
      if (!suppNameOn(cnn, suppNo, name)) name = suppNo;
      last = criteriaLine(supplierCriteriaLine(name));
    }
    keep(last);

    // The rows are read whole before the table is laid out, so the layout can tell how
    // far it has come.
    std::vector<QString> bodyRows;
    // Every lookup throws on failure: the first error ends the list.
    auto lookup = [&cnn](const QString& no, QString& name) { return suppNameOn(cnn, no, name); };
    readMaterialRows(
        select, where, cnn, lookup,
        [&](std::span<const QStringView> cells) {
          if (hooks.row) hooks.row(cells);
          bodyRows.push_back(materialBodyRow(cells));
        },
        hooks.stop);

    const QString layout = QString::fromUtf16(kMaterialReportLayout);
    const QString heading = QString::fromUtf16(kMaterialReportHeading);
    const QColor shade = shadeOf(kMaterialHeadingShade);
    doc.setTableSeparators(QStringLiteral("|;"));
    doc.setTextAlign(TextAlign::Center);
    doc.addTable(layout, QString(), heading, QColor(), shade);
    keep(heading);
    const int total = int(bodyRows.size());
    for (int r = 0; r < total; ++r) {
      doc.addTable(layout, heading, bodyRows[size_t(r)], shade, QColor(), true);
      keep(bodyRows[size_t(r)]);
      if (hooks.progress) hooks.progress(r + 1, total);
    }
    result.rows = total;
    result.status = total > 0 ? MaterialReportResult::Ok : MaterialReportResult::NoRows;
  } catch (const ProgramEnded&) {
    throw;
  } catch (const RunError& e) {
    result.status = MaterialReportResult::Failed;
    result.error = e;
  } catch (const std::exception& e) {
    result.status = MaterialReportResult::Failed;
    result.error = RunError(errInvalidCall, QString::fromUtf8(e.what()));
  }
  // A failed list does no more database work: its pages are not stamped.
  if (result.status == MaterialReportResult::Failed)
    doc.abandonDoc();
  else
    doc.endDoc();
  return result;
}

}  // namespace mat
