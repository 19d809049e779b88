#include "report/report_csv.h"

#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"

namespace mat {

QString csvField(const QString& cell) {
  if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
    return cell;
  QString quoted = cell;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

void writeKeptLinesCsv(const FlexGrid& grid, const QString& path) {
  FileReplacement out(path);
  auto fail = [&] {
    throw RunError(errPathFileAccess, QStringLiteral("Path/File access error：") + out.errorString(), {}, path);
  };
  if (!out.open()) fail();
  QFile& file = out.file();
  const int cols = grid.cols();
  QString line;
  for (int r = 0; r < grid.rows(); ++r) {
    line.clear();
    for (int c = 0; c < cols; ++c) {
      if (c > 0) line += u',';
      line += csvField(grid.textMatrix(r, c));
    }
    line += QStringLiteral("\r\n");
    if (file.write(toCp950(line)) < 0) fail();
  }
  if (!out.commit()) fail();
}

}  // namespace mat
