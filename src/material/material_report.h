#pragma once
// The material list as the print button sends it to the report window: its fixed texts,
// the criteria lines and the body row of one result-grid row.
#include <QString>

namespace mat {

class FlexGrid;

inline constexpr const char16_t* kMaterialReportTitle = u"物料資料列印";
inline constexpr const char16_t* kMaterialReportLayout =
    u"<1100|<1800~|<1200~|<1000|>1200|<1300|<2500~|<700;";
inline constexpr const char16_t* kMaterialReportHeading =
    u"物 料| 名 稱|規      格|單位|最近單價|採購日期|最近廠商|備註;";
inline constexpr long kMaterialHeadingShade = 65535;  // yellow
inline constexpr int kMaterialKeptFields = 20;

// "最近進貨日期 ：" + dateB + " - " + dateE
QString dateCriteriaLine(const QString& dateB, const QString& dateE);
// "物料代號 ：" + stkNo1 + " - " + stkNo2
QString materialCriteriaLine(const QString& stkNo1, const QString& stkNo2);
// "廠商代號 ：" + supplier
QString supplierCriteriaLine(const QString& supplier);

// A grid cell as a table cell: the table's own separators inside the text would split
// the row, so they are printed as their full-width forms (｜ ；).
QString tableCellText(const QString& cell);

// The body row of grid row r: its cells from column 0 to the last, joined with "|" and
// ended with ";".
QString materialBodyRow(const FlexGrid& grid, int r);

}  // namespace mat
