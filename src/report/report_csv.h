#pragma once
// The CSV file of a report's kept lines: one line per grid row, every column of the grid,
// separated by commas, lines ended by CR LF, in code page 950 like every file the suite
// shares. A cell holding a comma, a double quote or a line break is quoted (RFC 4180);
// other cells are written as they stand.
#include <QString>

namespace mat {

class GridCells;

// One field as the file holds it.
QString csvField(const QString& cell);

// Writes the whole file, replacing an existing one only when the write succeeded.
// RunError 75 "Path/File access error" when it cannot be written.
void writeKeptLinesCsv(const GridCells& grid, const QString& path);

}  // namespace mat
