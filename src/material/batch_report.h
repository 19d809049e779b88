#pragma once
// The material list without a window: `MAT318 --report <file.pdf|file.csv>` with the
// criteria as options writes the same report the print button builds (its pages as PDF,
// or its kept lines as CSV) and exits. The login hand-over, the connection and the run
// rights are taken exactly as at a normal start (the print button's right included); the
// single-copy check is not made, so it runs beside an open program. It needs no display
// and no widget: a QGuiApplication, the report function and the document alone.
#include <QString>
#include <QStringList>

#include <optional>

#include "material/material_query.h"
#include "report/report_csv.h"

namespace mat {

enum BatchExit : int {
  batchOk = 0,
  batchUsage = 1,    // unknown option, missing value, output not .pdf or .csv
  batchBadDate = 2,  // a date option that is no date of the display format
  batchRefused = 3,  // the run right or the print button's right refused
  batchFailed = 4,   // connection, database or file error
  batchNoRows = 5,   // written, but no material matched the criteria
};

struct BatchOptions {
  QString output;             // the file to write
  bool pdf = true;            // PDF pages, or CSV of the kept lines
  MaterialCriteria criteria;  // an option left out leaves its box empty
  // --csv-encoding: cp950 (the default, what the suite reads) or utf-8 (with a byte-order
  // mark, for spreadsheets and texts code page 950 cannot hold). A PDF ignores it.
  CsvEncoding csvEncoding = CsvEncoding::Cp950;
};

// True when the command line asks for a batch report ("--report" or "--report=...").
bool isBatchRun(int argc, char** argv);

// --help and --version, wherever they stand (not as an option's value): the usage or the
// version on standard output and 0. An unknown "--" option of a window start: the usage
// on standard error and batchUsage. nullopt for every other command line. Reads nothing
// and writes nothing else, so it may run before the display or the hand-over is touched.
std::optional<int> answerHelpOrVersion(int argc, char** argv);

// The options of a batch command line (program name excluded), in "--name value" or
// "--name=value" form. nullopt with the reason in error when they are not usable. The
// output path is kept as given; the run resolves it against the caller's folder.
std::optional<BatchOptions> parseBatchOptions(const QStringList& args, QString& error);

// The usage (Traditional Chinese, option names in ASCII), shown by --help and after a
// command-line error.
QString batchUsageText();

// Runs the batch report and returns the process's exit code: the report function's
// result (written with rows, written without, failed). Creates its own QGuiApplication
// on the offscreen platform.
int runBatchReport(int argc, char** argv);

}  // namespace mat
