#include "material/batch_report.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "db/connect.h"
#include "db/db_globals.h"
#include "db/msg_catalog.h"
#include "material/material_report.h"
#include "material/start_settings.h"
#include "material/suite_choice.h"
#include "platform/console_ui.h"
#include "platform/program_info.h"
#include "report/kept_lines.h"
#include "report/page_render.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "report/report_csv.h"
#include "report/suite_fonts.h"
#include "rights/run_rights.h"
#include "text/paths.h"

namespace mat {

namespace {

void say(const QString& text) {
  std::fprintf(stderr, "MAT318: %s\n", qPrintable(text));
  std::fflush(stderr);
}

}  // namespace

bool isBatchRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--report") == 0) return true;
  return false;
}

QString batchUsageText() {
  return QStringLiteral(
      "usage: MAT318 --report <file.pdf|file.csv> [--stk-from NO] [--stk-to NO] [--ltype TYPE]\n"
      "              [--supp NO] [--date-from DATE] [--date-to DATE]\n"
      "Writes the material list (its pages as PDF, or its lines as CSV) for the login the main\n"
      "menu handed over. Dates are written in the configured display format; an option left\n"
      "out leaves its criterion empty.");
}

std::optional<BatchOptions> parseBatchOptions(const QStringList& args, QString& error) {
  BatchOptions o;
  bool haveOutput = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    QString* target = nullptr;
    if (a == QLatin1String("--report")) target = &o.output;
    else if (a == QLatin1String("--stk-from")) target = &o.criteria.stkNo1;
    else if (a == QLatin1String("--stk-to")) target = &o.criteria.stkNo2;
    else if (a == QLatin1String("--ltype")) target = &o.criteria.lType;
    else if (a == QLatin1String("--supp")) target = &o.criteria.suppNo;
    else if (a == QLatin1String("--date-from")) target = &o.criteria.dateB;
    else if (a == QLatin1String("--date-to")) target = &o.criteria.dateE;
    if (!target) {
      error = QStringLiteral("unknown option %1").arg(a);
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = QStringLiteral("%1 needs a value").arg(a);
      return std::nullopt;
    }
    *target = args[++i];
    if (target == &o.output) haveOutput = true;
  }
  if (!haveOutput || o.output.trimmed().isEmpty()) {
    error = QStringLiteral("--report needs the file to write");
    return std::nullopt;
  }
  const QString ext = GetFileExt(o.output).toLower();
  if (ext != QLatin1String("pdf") && ext != QLatin1String("csv")) {
    error = QStringLiteral("the report file must end in .pdf or .csv: %1").arg(o.output);
    return std::nullopt;
  }
  o.pdf = ext == QLatin1String("pdf");
  return o;
}

namespace {

// The start of a normal run without its window: settings, message catalogue and the
// connection. False when it could not be made (the reason is already on standard error).
bool startWithoutWindow() {
  try {
    if (!findSuiteFolder(runDemoTool)) return false;  // outside a suite tree, as a start is
    return guardedSub(QStringLiteral("sub_Main"), ShowRunError, [] {
      QDir::setCurrent(programFolder());
      initGlobalAndStore();
      InitMsgDB();
      InitGCNT();  // ends the program through the Ui services when it cannot connect
    });
  } catch (const ProgramEnded&) {
    return false;
  }
}

// The ERR record of an error met without a window, under the print button's label.
void logReportError(const RunError& error) {
  try {
    throw error;
  } catch (...) {
    setErrFromCurrentException();
  }
  LogRunError(QStringLiteral("fmMAT427_cmdPrint_Click"));
}

}  // namespace

int runBatchReport(int argc, char** argv) {
  // No display is needed: the report is laid out and written off screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  QString error;
  const std::optional<BatchOptions> options = parseBatchOptions(args, error);
  if (!options) {
    say(error);
    std::fprintf(stderr, "%s\n", qPrintable(batchUsageText()));
    return batchUsage;
  }

  static ConsoleUi console;
  setUi(&console);
  substituteSuiteFonts();

  if (!startWithoutWindow()) {
    say(QStringLiteral("the program could not start"));
    return batchFailed;
  }
  // The run right, and the print right as the rights check gives it to the print button.
  QObject buttons;
  QObject printButton(&buttons);
  printButton.setObjectName(QStringLiteral("cmdPrint"));
  QString reason;
  if (!SetRight(programName(), reason, &buttons)) {
    // Only the rights tables refuse; a login that could not be taken over is a start error.
    const bool refused = lastRightFailure() == RightFailure::Refused;
    say((refused ? QStringLiteral("the run right was refused") : QStringLiteral("the program could not start")) +
        (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason.simplified()));
    return refused ? batchRefused : batchFailed;
  }
  if (printButton.property("visible") == QVariant(false)) {
    say(QStringLiteral("the group may not print the material list"));
    return batchRefused;
  }

  MaterialCriteria c = options->criteria;
  for (auto [text, name] : {std::pair{&c.dateB, "--date-from"}, std::pair{&c.dateE, "--date-to"}}) {
    QString shown;
    if (!checkedDateText(*text, shown)) {
      say(QStringLiteral("%1 %2 is no date of the format %3").arg(QLatin1String(name), *text, gvCalendar));
      return batchBadDate;
    }
    *text = shown;  // as the date box shows it after its check
  }

  PrintDoc doc;
  KeptLines kept;
  QString custApp;
  QString reportHeader;
  bool stamped = true;
  const QString title = QString::fromUtf16(kMaterialReportTitle);
  QObject::connect(&doc, &PrintDoc::endDocument, [&] {
    stamped = guardedSub(QStringLiteral("frmPrintSign_vsp_EndDoc"), LogRunError,
                         [&] { stampReportPages(doc, title, custApp, reportHeader); });
  });
  const MaterialReportResult result = buildMaterialReport(c, mainConnection(), doc, kept);
  if (result.status == MaterialReportResult::Failed) {
    logReportError(*result.error);
    say(QStringLiteral("the report could not be built: %1").arg(result.error->description()));
    return batchFailed;
  }
  if (!stamped) {
    say(QStringLiteral("the pages could not be stamped: %1").arg(Err().description));
    return batchFailed;
  }
  try {
    if (options->pdf)
      writePdf(doc, fsPath(options->output));
    else
      writeKeptLinesCsv(kept, fsPath(options->output));
  } catch (const RunError& e) {
    say(QStringLiteral("%1 could not be written: %2").arg(options->output, e.description()));
    return batchFailed;
  }
  return result.status == MaterialReportResult::NoRows ? batchNoRows : batchOk;
}

}  // namespace mat
