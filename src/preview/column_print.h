#pragma once
// Column-layout printing: any grid printed as a report without a report definition. The
// grid's columns (widths, alignments, headings in row 0) become the table layout; rows 1
// to the last are the body. PrintReport prints the columns the user chose with
// SetPrintField (their heading turns red, their column mark is "RPT") into frmPrint;
// PrintReportSign prints every visible column into frmPrintSign.
#include <QString>

#include <optional>

#include "platform/program_state.h"
#include "report/column_layout.h"

namespace mat {

class FlexGrid;

// The default title of PrintReportSign; empty unless a program of the suite fills it.
inline QString gvRptTitle;
inline const StateReset resetRptTitle([] { gvRptTitle.clear(); });

// "超過紙張長度，請減少列印欄位或改變欄位寬度"
inline constexpr const char16_t* kTooWideMessage = u"超過紙張長度，請減少列印欄位或改變欄位寬度";

// With all true marks every column "RPT"; otherwise toggles column col's mark and the
// colour of its heading.
void SetPrintField(FlexGrid* grid, int col, bool& all);
// Clears every column's mark and heading colour.
void ReturnPrintField(FlexGrid* grid);

bool PrintReport(FlexGrid* grid, const std::optional<QString>& title = {},
                 const std::optional<QString>& subtitle = {}, double fontSize = 10);
bool PrintReportSign(FlexGrid* grid, const std::optional<QString>& title = {},
                     const std::optional<QString>& subtitle = {}, double fontSize = 10);

}  // namespace mat
