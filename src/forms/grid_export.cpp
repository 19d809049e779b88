/*
 * Provides the message-bar flash, a blocking wait and two grid-to-file exports. Both exports give
 * exportGrid a function that turns one row into text. exportGrid refuses an empty grid or an
 * existing file, writes every row as code page 950 with CR LF through a FileReplacement, and
 * commits it at the end. Failures are raised as RunError and reported by ShowRunError under the
 * routine's label.
 */
#include "forms/grid_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/error_report.h"
#include "app/run_error.h"
#include "forms/flex_grid.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "platform/ui_services.h"
#include "suite/msg_catalog.h"
#include "text/sql_text.h"

namespace mat {

namespace {

constexpr long kErrNoObject = 91;
constexpr long kErrNoSuchProperty = 438;
constexpr long kErrFileAccess = 75;

// Checking the meta-object first matters because QObject::setProperty with an undeclared name
// quietly adds a dynamic property instead of failing.
void setBarProperty(QWidget* bar, const char* name, const QVariant& value) {
  if (!bar)
    throw RunError(kErrNoObject, QStringLiteral("Object variable or With block variable not set"));
  if (bar->metaObject()->indexOfProperty(name) < 0)
    throw RunError(kErrNoSuchProperty,
                   QStringLiteral("Object doesn't support this property or method"));
  bar->setProperty(name, value);
}

// The shared frame of both exports: the empty-grid and existing-file refusals, then the
// file opened and fed one line per call of lineOf(row) for rows 0 to the last. A failure
// is reported under label; the file is closed on every way out.
bool exportGrid(FlexGrid* grid, const QString& path, const QString& label,
                const std::function<QString(int row)>& lineOf) {
  // Declared outside the guarded body so the FileReplacement lives until guarded has returned,
  // whether the body succeeded or threw.
  std::optional<FileReplacement> out;
  const bool ok = guarded(label, ShowRunError, false, [&](bool& result) {
    if (!grid)
      throw RunError(kErrNoObject,
                     QStringLiteral("Object variable or With block variable not set"));
    if (grid->rows() <= 0) return;
    const QFileInfo info(path);
    // A directory of that name is not refused here. Opening it fails, and the check below reports
    // it as path not found.
    if (info.exists() && !info.isDir()) {
      ui().msgBox(LocalMsg(QStringLiteral("FileExist")), vbOKOnly, QString());
      return;
    }
    // Written whole beside the target, then given the name only while it is still free.
    out.emplace(path);
    out->setKeepExisting(true);
    if (!out->open()) {
      if (info.isDir() || !info.dir().exists())
        throw RunError(errPathNotFound, QStringLiteral("Path not found"));
      throw RunError(kErrFileAccess, QStringLiteral("Path/File access error"));
    }
    for (int r = 0; r < grid->rows(); ++r) {
      // Each line must be written in full. A short write stops the export before commit, so the
      // target name is never given.
      const QByteArray bytes = toCp950(lineOf(r)) + "\r\n";
      if (out->file().write(bytes) != bytes.size())
        throw RunError(kErrFileAccess, QStringLiteral("Path/File access error"));
    }
    // The written file takes the target name only here, so a failed commit still gives false.
    if (!out->commit()) throw RunError(kErrFileAccess, QStringLiteral("Path/File access error"));
    result = true;
  });
  return ok;
}

// The string data types whose cells SaveFG2CSV quotes.
bool isTextType(int type) {
  return type == flexDTString || type == flexDTStringC || type == flexDTStringW;
}

}  // namespace

void DispElaMsg(QWidget* bar, const QString& text, int beeps) {
  guardedSub(QStringLiteral("DispElaMsg"), ShowRunError, [&] {
    // Each property is checked before it is set, so a missing bar or property throws before
    // anything shows. A failure after the flood skips the reset to 0.
    setBarProperty(bar, "Caption", text);
    setBarProperty(bar, "FloodPercent", 100);
    bar->repaint();
    // Lets the repaint and the new caption reach the screen before the thread blocks in WaitSec.
    ui().doEvents();
    for (int i = 0; i < beeps; ++i) ui().beep();
    WaitSec(0.2f);
    setBarProperty(bar, "FloodPercent", 0);
  });
}

void WaitSec(float seconds) {
  // 0.2 s gives 200 ms. 0.0005 s gives 0.5 ms, which is below 1, so there is no sleep.
  const float ms = seconds * 1000.0f;
  if (ms >= 1.0f) QThread::msleep(static_cast<unsigned long>(ms));
}

bool SaveFG2File(FlexGrid* grid, const QString& path) {
  return exportGrid(grid, path, QStringLiteral("SaveFG2File"), [grid](int r) {
    QStringList cells;
    for (int c = 0; c < grid->cols(); ++c) cells << grid->textMatrix(r, c);
    return cells.join(u'\t');
  });
}

bool SaveFG2CSV(FlexGrid* grid, const QString& path) {
  int first = 0;
  return exportGrid(grid, path, QStringLiteral("SaveFG2CSV"), [grid, &first](int r) {
    // The "RNo" test runs once, at row 0, and first keeps its result for later rows; this relies
    // on exportGrid asking for rows in order from 0.
    if (r == 0) first = grid->cols() > 0 && grid->textMatrix(0, 0) == u"RNo" ? 1 : 0;
    QStringList cells;
    for (int c = first; c < grid->cols(); ++c) {
      const QString t = grid->textMatrix(r, c);
      // Row 0 is never quoted, so headings go out as they are.
      cells << (r > 0 && isTextType(grid->colDataType(c)) ? quotedFileText(t) : t);
    }
    return cells.join(u',');
  });
}

}  // namespace mat
