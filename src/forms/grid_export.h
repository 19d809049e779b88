#pragma once
// The message bar helper and the grid exports the suite's windows share.
#include <QString>

class QWidget;

namespace mat {

class FlexGrid;

// Shows text in a message bar (any control with the Qt properties "Caption" and
// "FloodPercent", such as MessageBar): the bar floods to 100 %, pending events run,
// the system beep sounds `beeps` times (none when 0 or less), then after 0.2 s the flood
// goes back to 0; the text stays. A bar without those properties (or none at all) is
// reported with ShowRunError under "DispElaMsg"; the flood may then stay at 100.
void DispElaMsg(QWidget* bar, const QString& text, int beeps = 2);

// Blocks the thread for seconds × 1000 milliseconds, the fraction dropped; the user
// interface does not respond meanwhile. Zero or a negative time returns at once.
void WaitSec(float seconds);

// Writes every row of the grid, heading row included, as one line of cell texts
// separated by tabs (texts as they are, no quoting), code page 950, CR LF line ends.
// False when the grid has no rows (no file is created), when a file of that name exists
// (the catalogue's "FileExist" text in an OK box with the program's title; the file is
// not touched), or on a write failure (reported with ShowRunError under "SaveFG2File";
// lines written before it stay).
bool SaveFG2File(FlexGrid* grid, const QString& path);

// Comma-separated export: the heading line (row 0 as it is), then each data row with
// text columns (data type 8, 30, 31) as QuoteStr literals and every other column as it
// is. A first heading exactly "RNo" leaves column 0 out. Results and failures as
// SaveFG2File, reported under "SaveFG2CSV".
bool SaveFG2CSV(FlexGrid* grid, const QString& path);

}  // namespace mat
