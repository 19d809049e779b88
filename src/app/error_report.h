#pragma once
// The three error reporters and the two log writers. The reporters describe the current
// error (Err()) and append the ERR record to gvErrFile in code page 950.
#include <QString>

#include <functional>
#include <initializer_list>

namespace mat {

// Beeps, appends the ERR record, shows the report in a warning box titled with the
// program's title, resets the mouse pointer.
void ShowRunError(const QString& label);

// As ShowRunError with Yes and No buttons and the question appended; returns vbYes (6),
// vbNo (7) or 0 when the box could not be shown.
int AskRunError(const QString& label);

// Runs the steps in order; a failing step is reported with AskRunError under label, and
// "Yes" goes on with the next step, anything else stops. Returns true when every step
// ran without error.
bool runSteps(const QString& label, std::initializer_list<std::function<void()>> steps);

// Appends the ERR record only.
void LogRunError(const QString& label);

// Appends "YYYY-MM-DD HH:MM:SS => " + text + CRLF to path, or to gvLogFile when empty.
void WriteLog(const QString& text, const QString& path = {});

// Appends text + CRLF to path.
void WriteTEXT(const QString& text, const QString& path);

// The report text of the current error (lines 2 to 6 of the ERR record).
QString runErrorReportText(const QString& label);

}  // namespace mat
