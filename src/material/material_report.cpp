#include "material/material_report.h"

#include "forms/flex_grid.h"

namespace mat {

QString dateCriteriaLine(const QString& dateB, const QString& dateE) {
  return QStringLiteral("最近進貨日期 ：") + dateB + QStringLiteral(" - ") + dateE;
}

QString materialCriteriaLine(const QString& stkNo1, const QString& stkNo2) {
  return QStringLiteral("物料代號 ：") + stkNo1 + QStringLiteral(" - ") + stkNo2;
}

QString supplierCriteriaLine(const QString& supplier) {
  return QStringLiteral("廠商代號 ：") + supplier;
}

QString tableCellText(const QString& cell) {
  if (!cell.contains(u'|') && !cell.contains(u';')) return cell;
  QString t = cell;
  t.replace(u'|', u'｜');
  t.replace(u';', u'；');
  return t;
}

QString materialBodyRow(const FlexGrid& grid, int r) {
  QString row;
  for (int c = grid.fixedCols(); c < grid.cols(); ++c) {
    if (c > grid.fixedCols()) row += u'|';
    row += tableCellText(grid.textMatrix(r, c));
  }
  return row + u';';
}

}  // namespace mat
