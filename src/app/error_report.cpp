#include "app/error_report.h"

#include "app/clock.h"
#include "app/file_append.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "platform/cp950.h"
#include "platform/ui_services.h"

namespace mat {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The error number as text with the blank a non-negative number gets in front.
QString numberText(long number) {
  return number >= 0 ? u' ' + QString::number(number) : QString::number(number);
}

// Appends the time line and the report text to gvErrFile; a file that cannot be written
// loses the record and nothing else happens.
void appendErrRecord(const QString& report) {
  const QString timeLine =
      QStringLiteral("**記錄時間 - ") + nowLocal().toString(QStringLiteral("yy/MM/dd, HH:mm:ss "));
  try {
    appendFileBytes(gvErrFile, toCp950(timeLine + kCrLf + report));
  } catch (...) {
  }
}

// Shows a report box; a box that fails to show counts as not answered (0).
int showReportBox(const QString& text, int style) {
  try {
    return ui().msgBox(text, style, QString::fromUtf16(kProgramTitle));
  } catch (...) {
    return 0;
  }
}

}  // namespace

QString runErrorReportText(const QString& label) {
  const ErrInfo& e = Err();
  return QStringLiteral("處理程序: (") + label + u')' + kCrLf + QStringLiteral("執行錯誤, 代碼: ") +
         numberText(e.number) + kCrLf + QStringLiteral("訊息: ") + kCrLf + QStringLiteral("     ") +
         e.description + kCrLf + kCrLf;
}

void ShowRunError(const QString& label) {
  ui().beep();
  const QString report = runErrorReportText(label);
  appendErrRecord(report);
  showReportBox(report, vbOKOnly + vbExclamation);
  ui().setBusyPointer(false);
}

int AskRunError(const QString& label) {
  ui().beep();
  const QString report = runErrorReportText(label);
  appendErrRecord(report);
  const int answer =
      showReportBox(report + QStringLiteral("  是否要繼續執行作業?"), vbYesNo + vbExclamation);
  ui().setBusyPointer(false);
  return answer;
}

void LogRunError(const QString& label) { appendErrRecord(runErrorReportText(label)); }

void WriteLog(const QString& text, const QString& path) {
  guardedSub(QStringLiteral("WriteLog"), LogRunError, [&] {
    const QString line = nowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral(" => ") + text + kCrLf;
    appendFileBytes(path.isEmpty() ? gvLogFile : path, toCp950(line));
  });
}

void WriteTEXT(const QString& text, const QString& path) {
  guardedSub(QStringLiteral("WriteTEXT"), ShowRunError,
             [&] { appendFileBytes(path, toCp950(text + kCrLf)); });
}

bool runSteps(const QString& label, std::initializer_list<std::function<void()>> steps) {
  bool clean = true;
  for (const auto& step : steps) {
    try {
      step();
    } catch (const ProgramEnded&) {
      throw;
    } catch (...) {
      clean = false;
      handleCaughtError(label, nullptr);
      if (AskRunError(label) != vbYes) return false;
    }
  }
  return clean;
}

}  // namespace mat
