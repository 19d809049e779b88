#pragma once
// The material query as text: the query form's criteria turned into the WHERE clause and
// the SELECT on STK. Pure functions of their arguments and the dialect globals
// (gvDateQuote through QuotDate), so the exact SQL text is testable without a window.
// readMaterialRows runs it and gives each row as the result grid and the report hold it.
#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>

namespace mat {

class Connection;

// The six criteria boxes of the query form, as typed (dates in display form).
struct MaterialCriteria {
  QString stkNo1;  // first material number
  QString stkNo2;  // last material number
  QString lType;   // major category: an upper bound, not an equality
  QString suppNo;  // last supplier number
  QString dateB;   // first last-purchase date
  QString dateE;   // last last-purchase date
};

// " Where 1 = 1" followed by one clause per criterion whose trimmed text is not empty:
// dates through DBDateSave and QuotDate (a date that does not convert gives the literal
// NULL, which selects nothing), texts through CsvText.
QString materialWhere(const MaterialCriteria& criteria);

// The text of a date box as its date check leaves it (separators added to a typed run of
// digits) in shown; false when the text is not blank and is no date of the display
// format. Blank text is left as it is and passes.
bool checkedDateText(const QString& typed, QString& shown);

// The SELECT of the material list for a WHERE clause made by materialWhere, sorted by
// last supplier number, then material number. Materials without a supplier (Null or
// empty) come first on every backend: on PostgreSQL (gvDBType "PG_SQL") the supplier
// order says NULLS FIRST; the text for every other dialect is unchanged.
QString materialSelect(const QString& where);

// The grid columns of one material row, in grid order.
inline constexpr int kMaterialGridCols = 8;

// The heading (column-format string) of the result grid.
inline constexpr const char16_t* kMaterialGridFormat =
    u"物料代號|物 料 名 稱|規      格|單位|最近單價|最近採購日期|最近廠商|備註說明";

// Supplier names of one query run, looked up once per supplier number. A cached miss
// (no Supp row) is kept as well, so a material list of 100,000 rows with 2,000 suppliers
// costs 2,000 lookups instead of 100,000. The lookup itself is the caller's: it returns
// true and sets the name when the supplier exists.
class SuppNameCache {
 public:
  template <class Lookup>
  QString name(const QString& suppNo, Lookup&& lookup) {
    auto it = names_.constFind(suppNo);
    if (it != names_.constEnd()) return *it;
    QString found;
    if (!lookup(suppNo, found)) found.clear();
    names_.insert(suppNo, found);
    return found;
  }
  int size() const { return int(names_.size()); }
  // What a lookup would give, known beforehand: the name, or none (no Supp row).
  void know(const QString& suppNo, const QString& name) { names_.insert(suppNo, name); }

 private:
  QHash<QString, QString> names_;
};

// The supplier name of Supp as GetSuppName reads it (" Select SuppName ,taxrate From
// Supp  Where SuppNo  = " + QuoteStr(no)) on cnn: true with the name when the supplier
// exists, false (name unchanged) when not. A failure throws RunError; nothing is shown.
bool suppNameOn(Connection& cnn, const QString& suppNo, QString& name);

// How a run looks a supplier's name up: true with the name when the supplier exists.
using SuppLookup = std::function<bool(const QString& suppNo, QString& name)>;

// The names of the suppliers of the materials where (materialWhere) selects, read in one
// statement before the rows: those Supp has, and the supplier numbers it has not. The
// empty number (Null too) and numbers with outer blanks (which the lookup drops) are
// looked up here as the lookup does (suppNameOn), before the rows; a number still not
// known by its exact text (another letter case, which some databases take as equal) is
// looked up on its own among the rows, so the names are the ones the lookup gives. A
// failure other than a lost connection leaves the cache as it was (the lookups then report
// it). stop: see readMaterialRows.
void prefetchSupplierNames(Connection& cnn, const QString& where, SuppNameCache& cache,
                           const std::function<void()>& stop = {});

// Runs select (materialSelect of where) on cnn and hands each row to row as the result grid
// holds it: STKNo, STKName, STKDscp, Unit, BuyPrice, BuyDate, the supplier's name
// (prefetchSupplierNames, then lookup for a number that leaves unknown; empty when
// there is none) and ReMark,
// as texts (NULL as empty text). A value holding a tab or a line break stays whole in its
// own cell: the row always has eight cells. The views are
// valid during the call only. Returns the number of rows. A failure of the statement,
// a field or a lookup that throws ends the run with its RunError; nothing is reported
// here.
// stop, when given, is called between the statements and throws to end the read (a
// cancelled run: a name read that failed is not a reason to stop).
int readMaterialRows(const QString& select, const QString& where, Connection& cnn,
                     const SuppLookup& lookup,
                     const std::function<void(std::span<const QStringView> cells)>& row,
                     const std::function<void()>& stop = {});

}  // namespace mat
