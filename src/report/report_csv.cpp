#include "report/report_csv.h"

#include "app/file_error.h"
#include "app/run_error.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "report/cell_number.h"
#include "report/grid_cells.h"

namespace mat {

namespace {

// A number as the program types one in a spreadsheet (the report's spreadsheet file
// writes it as a number cell): sign, digits with thousands commas, decimals.
bool isTypedNumber(const QString& cell) {
  return cell == cell.trimmed() && xlsxNumber(cell).has_value();
}

bool startsAFormula(const QString& cell) {
  if (cell.isEmpty()) return false;
  switch (cell.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
      return true;
    default:
      return false;
  }
}

}  // namespace

QString csvField(const QString& cell) {
  const QString text = startsAFormula(cell) && !isTypedNumber(cell) ? u'\'' + cell : cell;
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

QString csvLossNotice(const CsvLoss& loss) {
  if (loss.count == 0) return {};
  return QStringLiteral(
             "%1 個字元無法以 Big5 (CP950) 儲存，已存為「?」，第一個：%2；要保留請存成 UTF-8 CSV")
      .arg(loss.count)
      .arg(loss.first);
}

CsvLoss writeKeptLinesCsv(const GridCells& grid, const QString& path, CsvEncoding encoding) {
  FileReplacement out(path);
  // A write that fails before the commit (a disk that fills) leaves the reason with the
  // temporary file, not with the replacement.
  auto fail = [&] {
    const QString why = !out.errorString().isEmpty()
                            ? out.errorString()
                            : fileWriteReason(path, 0, out.file().errorString());
    throw RunError(errPathFileAccess, QStringLiteral("Path/File access error：") + why, {}, path);
  };
  if (!out.open()) fail();
  QFile& file = out.file();
  Cp950Loss lost;
  if (encoding == CsvEncoding::Utf8Bom && file.write("\xEF\xBB\xBF", 3) != 3) fail();
  const int cols = grid.cols();
  QString line;
  for (int r = 0; r < grid.rows(); ++r) {
    line.clear();
    for (int c = 0; c < cols; ++c) {
      if (c > 0) line += u',';
      line += csvField(grid.textMatrix(r, c));
    }
    line += QStringLiteral("\r\n");
    QByteArray bytes;
    try {
      bytes = encoding == CsvEncoding::Utf8Bom ? line.toUtf8() : toCp950(line, lost);
    } catch (const Cp950Unavailable& e) {  // the old file stays as it was
      throw RunError(errInvalidCall, e.reason(), {}, path);
    }
    if (file.write(bytes) < 0) fail();
  }
  if (!out.commit()) fail();
  return CsvLoss{lost.count, lost.first};
}

}  // namespace mat
