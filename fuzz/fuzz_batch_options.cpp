// The command line of a batch report: arbitrary argument lists through parseBatchOptions,
// the date check of both date options, and the query the accepted criteria make. A list
// is refused with a reason, or gives options whose report file ends in .pdf or .csv;
// an accepted date is one the query can use; the query prepares in SQLite as one
// statement, whatever the texts hold.
//
// Input: byte 0 picks the display date format (bits 0-2), the date quote of the dialect
// (bit 3: "'" or "#") and the date separator (bits 4-5); the rest is the argument list,
// split at zero bytes and line feeds, as UTF-8.
#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "app/globals.h"
#include "material/batch_report.h"
#include "material/material_query.h"
#include "text/dates.h"

#include "one_statement.h"
#include "silent_ui.h"

namespace {

const char* const kCalendars[] = {"YYYY/MM/DD", "CCMMDD",  "CC/MM/DD",   "YYMMDD",
                                  "YY/MM/DD",   "YYYY/MM", "DD.MM.YYYY", ""};
const char* const kSeparators[] = {"/", "-", ".", ""};

// The query as the SQLite connection sends it must prepare as exactly one statement.
bool preparesAsOneStatement(const QString& query) {
  static sqlite3* db = mat::fuzz::memoryDatabase(
      "CREATE TABLE STK (STKNo TEXT, StkName TEXT, STKDscp TEXT, Unit TEXT, BuyPrice REAL, "
      "BuyDate TEXT, BuySuppNo TEXT, LType TEXT, ReMark TEXT)");
  return mat::fuzz::preparesAsOneStatement(db, query);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mat::fuzz::silentUi();
  if (size < 1 || size > 4096) return 0;
  mat::gvCalendar = QString::fromLatin1(kCalendars[data[0] & 7]);
  mat::gvDateQuote = data[0] & 8 ? QStringLiteral("#") : QStringLiteral("'");
  mat::gvDateSep = QString::fromLatin1(kSeparators[(data[0] >> 4) & 3]);
  static const QRegularExpression argEnd(QStringLiteral("[\\x{0}\\n]"));
  const QStringList args =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(argEnd);

  QString error;
  std::optional<mat::BatchOptions> options = mat::parseBatchOptions(args, error);
  if (!options) {
    if (error.isEmpty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const QString ext = options->output.section(u'.', -1).toLower();
  if (!(options->pdf ? ext == u"pdf" : ext == u"csv")) __builtin_trap();

  mat::MaterialCriteria criteria = options->criteria;
  for (QString* date : {&criteria.dateB, &criteria.dateE}) {
    QString shown;
    if (!mat::checkedDateText(*date, shown)) return 0;  // refused as no date
    if (!shown.trimmed().isEmpty() && mat::QuotDate(mat::DBDateSave(shown)) == u"NULL")
      __builtin_trap();  // accepted, yet the query would select nothing
    *date = shown;       // the date box holds the checked text
  }
  if (!preparesAsOneStatement(mat::materialSelect(mat::materialWhere(criteria)))) __builtin_trap();
  return 0;
}
