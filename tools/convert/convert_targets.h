#pragma once
// The targets of mat318-convert: a SQLite file (written to a temporary file beside it and
// renamed into place), a PostgreSQL database (one transaction), and a suite's DAT folder.
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "db/jet/jet_apart.h"

namespace mat::convert {

// Exit codes, distinct by cause.
enum Exit : int {
  kDone = 0,
  kUsage = 1,         // wrong options
  kBadSource = 2,     // the source is missing or not a readable Access file
  kTargetExists = 3,  // the target exists and --replace was not given
  kWriteFailed = 4,   // the target cannot be written (disk, permissions, server)
  kCountDiffers = 5,  // a table's row count differs after the copy
};

// A failure with its exit code and the reason to print.
struct Failure : std::runtime_error {
  Failure(Exit c, const QString& why)
      : std::runtime_error(why.toStdString()), code(c), reason(why) {}
  Exit code;
  QString reason;
};

using detail::CopyProgress;
using detail::TableCopy;

// What a conversion tells while it runs: the rows it will copy in all (the files' own
// counts), then each copied row (CopyProgress).
using Progress = detail::JetCopyProgress;

// SOURCE (an Access file) into a new SQLite file TARGET. Throws Failure; TARGET is then
// as it was.
std::vector<TableCopy> toSqlite(const QString& source, const QString& target, bool replace,
                                const Progress& progress);

// SOURCE into the PostgreSQL database of connStr, in one transaction: tables that exist
// there are refused unless replace (then dropped and made anew). Throws Failure; the
// database is then as it was.
// The string needs no password: libpq takes it from PGPASSWORD or ~/.pgpass, and when
// none is found there askPassword (if given) is asked once. Names are lower-cased, and
// those longer than the server keeps are named as postgresNames says, each told to note.
std::vector<TableCopy> toPostgres(const QString& source, const QString& connStr, bool replace,
                                  const Progress& progress,
                                  const std::function<std::optional<QString>()>& askPassword = {},
                                  const std::function<void(const QString&)>& note = {});

// PostgreSQL keeps the first 63 bytes of a name and drops the rest without a word.
constexpr int kPostgresNameBytes = 63;

// The names as the server is given them (names of one table's columns, or of the
// tables): lower-cased; one longer than 63 bytes cut as the server cuts it (so SQL that
// writes the whole name still finds it), unless another name of the set cuts to the same:
// then each of those gets a shorter cut and "_" and 8 hex digits from its whole name.
// Throws Failure when two names still come out the same.
QStringList postgresNames(const QStringList& names);

// The suite's three files of datFolder (MAT318.MDB, OXMENU.MDB, OXMSG.MDB; names in any
// letter case): each Access file among them is converted to SQLite under its own name,
// the original kept as NAME.MDB.jet. Files that are SQLite already are left alone. All
// are converted first and renamed only when every one succeeded. report(file, copies)
// is called for each converted file, note(text) for each file left alone.
// A run killed between its renames is finished (or undone) by the next run, from a
// journal in the folder; a suite file missing beside its kept original is an error.
void convertSuite(const QString& datFolder, bool replace, const Progress& progress,
                  const std::function<void(const QString&, const std::vector<TableCopy>&)>& report,
                  const std::function<void(const QString&)>& note);

// For tests: called after each file's original was renamed to NAME.MDB.jet, before its
// copy takes the name.
void setSuiteRenameHook(std::function<void(const QString& file)> hook);

}  // namespace mat::convert
