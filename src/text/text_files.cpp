/*
 * Loads and saves whole text files through TextControl, reads raw lines from a device and appends
 * UTF-16 lines. Each routine does its work inside guardedSub or guarded with ShowRunError, so a
 * thrown RunError becomes a report and the routine returns normally. throwFileError picks the
 * error number by whether the file exists.
 */
#include "text/text_files.h"

#include <QFile>

#include "app/error_report.h"
#include "app/file_append.h"
#include "app/run_error.h"
#include "platform/cp950.h"
#include "platform/file_replace.h"
#include "text/paths.h"
#include "text/sql_text.h"
#include "text/text_control.h"

namespace mat {

namespace {

[[noreturn]] void throwFileError(const QFile& file) {
  if (!file.exists()) throw RunError(errFileNotFound, QStringLiteral("File not found"));
  throw RunError(75, QStringLiteral("Path/File access error"));
}

}  // namespace

void TxtLoadFile(const QString& path, TextControl& box) {
  guardedSub(QStringLiteral("TxtLoadFile"), &ShowRunError, [&] {
    QFile file(fsPath(path));
    if (!file.open(QIODevice::ReadOnly)) throwFileError(file);
    const QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    file.close();
    // The file is closed before the error is thrown, and the box is set only after a complete
    // read.
    if (failed) throw RunError(57, QStringLiteral("Device I/O error"));
    box.setText(fromCp950(bytes));
  });
}

void TxtSaveFile(const QString& path, TextControl& box) {
  guardedSub(QStringLiteral("TxtSaveFile"), &ShowRunError, [&] {
    FileReplacement out(fsPath(path));
    if (!out.open()) throw RunError(errPathNotFound, QStringLiteral("Path not found"));
    out.file().write(toCp950(box.text()) + "\r\n");
    if (!out.commit()) throw RunError(75, QStringLiteral("Path/File access error"));
  });
}

bool ReadLine(QIODevice& device, QByteArray& line) {
  return guarded(QStringLiteral("ReadLine"), &ShowRunError, false, [&](bool& r) {
    if (!device.isOpen() || !device.isReadable())
      throw RunError(52, QStringLiteral("Bad file name or number"));
    // Returning here leaves line untouched and r false, unlike an empty line, which empties line.
    if (device.atEnd()) return;
    QByteArray buffer;
    char c = 0;
    while (device.getChar(&c)) {
      if (c == '\r') {
        char next = 0;
        // Tracing "A\rB\r\nC": the lone CR becomes a blank and CR LF ends the line, so the calls
        // give "A B", then "C".
        if (device.peek(&next, 1) == 1 && next == '\n') {
          device.getChar(&next);
          break;
        }
        buffer.append(' ');
        if (device.atEnd()) break;
      } else if (c == '\0') {
        buffer.append(' ');
      } else {
        buffer.append(c);
      }
    }
    line = buffer;
    r = !buffer.isEmpty();
  });
}

void WriteStrCode(const QString& text, const QString& path) {
  guardedSub(QStringLiteral("basBase_WriteStrCode"), &ShowRunError,
             [&] { appendFileBytes(fsPath(path), utf16Bytes(text) + "\r\n"); });
}

}  // namespace mat
