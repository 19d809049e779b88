#pragma once
// The material list "物料資料列印" as a document, without a window: the criteria lines,
// the query, the yellow heading row and one table row per material, on a PrintDoc and
// its kept lines. The print button of the query form shows what it builds in the report
// window; the batch run writes it to a file.
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>

#include "app/run_error.h"
#include "material/material_query.h"

namespace mat {

class Connection;
class KeptLines;
class PrintDoc;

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

// The body row of one material: its cells joined with "|", each through tableCellText
// so a "|" or ";" of the data stays inside its cell. A body string of one row needs no
// ";" at its end; without it the report's pages and kept lines share the row's text.
QString materialBodyRow(std::span<const QStringView> cells);

struct MaterialReportResult {
  enum Status { Ok, NoRows, Failed };
  Status status = Ok;
  int rows = 0;                   // materials in the list
  std::optional<RunError> error;  // Failed: the first error met
};

// What a caller follows while the report is built (all optional). The rows are read on a
// thread of their own while the table is laid out on the caller's: stop and row are
// called on the reading thread, progress on the caller's.
struct MaterialReportHooks {
  // Between the statements: throws to stop the report (a cancelled run).
  std::function<void()> stop;
  // Each material as the result grid holds it, as it is read; throws to stop the report.
  std::function<void(std::span<const QStringView> cells)> row;
  // While the table is laid out: rows done of the total, after each row. The total is
  // the number of rows counted before they are read, and exact once every row is read (a
  // list changed meanwhile by another user may move it); never below done.
  std::function<void(int done, int total)> progress;
};

// Builds the list on doc and kept: sets the page up as the report window's document is
// from its load (reportPageSetup), starts the document, sets the page up as the report
// window's ResetPage does (kept lines of kMaterialKeptFields cells), keeps the title,
// prints the criteria lines (dates always; material numbers when either is given; the
// supplier's name, or its number when Supp has none, when a supplier is given) and keeps
// the last of them, runs the material query on cnn, prints the heading row (kept) and
// one row per material (kept), and ends the document, which runs the page stamping of
// whoever listens to its end. Texts are used as given (dates in display form).
//
// Result: Ok with the rows, NoRows when nothing matched (the document then holds the
// title, the criteria and the heading), Failed with the first error met (the statement,
// a lookup, the document): nothing more is read after it and nothing is reported here,
// so the caller reports it once. The document is ended in every case, so a window
// showing it never waits for an end that does not come.
MaterialReportResult buildMaterialReport(const MaterialCriteria& criteria, Connection& cnn,
                                         PrintDoc& doc, KeptLines& kept,
                                         const MaterialReportHooks& hooks = {});
// The same with the SELECT made beforehand (materialSelect of where, materialWhere of the
// criteria): it reads no program-wide setting, so a worker thread can build the list.
MaterialReportResult buildMaterialReport(const MaterialCriteria& criteria, const QString& select,
                                         const QString& where, Connection& cnn, PrintDoc& doc,
                                         KeptLines& kept, const MaterialReportHooks& hooks = {});

}  // namespace mat
