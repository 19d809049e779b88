#pragma once
// Moving table data between the database and text files in code page 950, lines ended
// by CR LF: LoadTextToDB inserts a comma-separated file (header of column names, then
// values written as SQL values), DumpTable writes a table tab-separated, SaveRST2CSV
// writes a row set as a file that LoadTextToDB can load again.
#include <QString>

#include <optional>

namespace mat {

class Connection;
class Recordset;

// Inserts every data line of the file into table on gvCnt, one INSERT per line, all in
// one transaction (a savepoint inside the caller's); rowCount = the number of data lines.
// A piece that is empty becomes NULL, one starting with "#" has every "#" turned into an
// apostrophe; the values are bound to the INSERT, never written into it. True when the
// whole file was loaded. Failures: ShowRunError "LoadTextToDB" naming the line, false,
// rowCount untouched, and the table as it was before the load.
bool LoadTextToDB(const QString& path, const QString& table, long& rowCount);

// Writes every row of table (through cnt) tab-separated, date-time stamps as
// "yyyy/mm/dd HH:mm:ss", NULL as nothing; an existing file is replaced. elapsedMs, when
// given, receives the milliseconds the dump took. A NULL first field stops the dump. The
// file is replaced whole (platform/file_replace.h): on any failure the old one stays.
// Failures: ShowRunError "DumpTable", false.
bool DumpTable(Connection& cnt, const QString& table, const QString& path,
               qint64* elapsedMs = nullptr);

// Writes the rows of rs from its current one to the end as a header line and one line
// per row, each value written by its column type (text QuoteStr, dates CsvText or NULL,
// numbers bare); a first column named RNo (any case) is left out. An empty row set gives
// false and no file. The file is replaced whole, append included (the old lines copied
// first): on any failure the old one stays. Failures: ShowRunError "SaveRST2CSV", false.
bool SaveRST2CSV(Recordset& rs, const QString& path, bool append = false);

// A column name without one leading and one trailing quote (" or '); a text shorter than
// two characters, or one that would become empty, comes back unchanged.
QString TrimQuotes(const QString& text);

// One data line of a load file made into the value list of its INSERT.
QString loadValueList(const QString& line);

// The first piece of a value list made by loadValueList that is not one value: a number,
// a text literal ('...' with apostrophes doubled) or NULL, blanks around it allowed.
// Nothing when every piece is one; LoadTextToDB refuses a line with such a piece, since
// anything else could change the statement.
std::optional<QString> invalidLoadValue(const QString& values);

}  // namespace mat
