#include "material/batch_report.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include "app/globals.h"
#include "app/run_error.h"
#include "forms/suite_fonts.h"
#include "material/fm_mat318.h"
#include "material/start.h"
#include "platform/console_ui.h"
#include "report/frm_print.h"
#include "report/page_render.h"
#include "report/report_csv.h"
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

int runBatchReport(int argc, char** argv) {
  // No display is needed: the report is laid out and written off screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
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

  bool refused = false;
  StartSteps steps = realStartSteps();
  steps.anotherCopyRunning = [] { return CopyCheck{}; };  // runs beside an open copy
  steps.showForm = [](fmMAT318*) {};
  steps.setRight = [&refused](const QString& progId, QString& reason, fmMAT318* form) {
    const bool ok = SetRight(progId, reason, form);
    // A login that could not be emptied from the store is a start error, no refusal.
    refused = !ok && lastRightFailure() == RightFailure::Refused;
    return ok;
  };
  try {
    Main(steps);
  } catch (const ProgramEnded&) {
    say(refused ? QStringLiteral("the run right was refused") : QStringLiteral("the program could not start"));
    return refused ? batchRefused : batchFailed;
  }
  fmMAT318* form = gvMainForm;
  if (!form) {
    say(QStringLiteral("the program could not start"));
    return batchFailed;
  }
  if (form->cmdPrint->isHidden()) {
    say(QStringLiteral("the group may not print the material list"));
    return batchRefused;
  }

  const MaterialCriteria& c = options->criteria;
  for (const auto& [text, name] : {std::pair{c.dateB, "--date-from"}, std::pair{c.dateE, "--date-to"}}) {
    QString shown;
    if (!checkedDateText(text, shown)) {
      say(QStringLiteral("%1 %2 is no date of the format %3").arg(QLatin1String(name), text, gvCalendar));
      return batchBadDate;
    }
  }
  form->txtSTKNo1->setText(c.stkNo1);
  form->txtSTKNo2->setText(c.stkNo2);
  form->txtLType->setText(c.lType);
  form->txtSuppNo->setText(c.suppNo);
  QString shown;
  checkedDateText(c.dateB, shown);
  form->txtDateB->setText(shown);
  checkedDateText(c.dateE, shown);
  form->txtDateE->setText(shown);

  const int boxesBefore = console.shown;
  form->printReport(false);
  if (console.shown != boxesBefore) {
    say(QStringLiteral("the report could not be built"));
    return batchFailed;
  }
  frmPrint& report = frmPrint::Default();
  try {
    if (options->pdf)
      writePdf(*report.vsp, fsPath(options->output));
    else
      writeKeptLinesCsv(*report.fgList, fsPath(options->output));
  } catch (const RunError& e) {
    say(QStringLiteral("%1 could not be written: %2").arg(options->output, e.description()));
    return batchFailed;
  }
  return batchOk;
}

}  // namespace mat
