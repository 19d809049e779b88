#include "material/batch_report.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include "app/globals.h"
#include "app/run_error.h"
#include "forms/suite_fonts.h"
#include "material/fm_mat318.h"
#include "mat318_version.h"
#include "material/start.h"
#include "platform/command_options.h"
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

// The options that take a value; the word after one is its value whatever it looks like.
const QStringList& batchValueOptions() {
  static const QStringList options = {
      QStringLiteral("--report"),   QStringLiteral("--stk-from"),  QStringLiteral("--stk-to"),
      QStringLiteral("--ltype"),    QStringLiteral("--supp"),      QStringLiteral("--date-from"),
      QStringLiteral("--date-to")};
  return options;
}

bool isBatchRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--report") == 0 || std::strncmp(argv[i], "--report=", 9) == 0)
      return true;
  return false;
}

QString batchUsageText() {
  return QStringLiteral(
      "用法：\n"
      "  MAT318                       開啟物料資料列印視窗 (由主選單交付登入)\n"
      "  MAT318 --report 檔案.pdf|檔案.csv [選項]\n"
      "                               不開視窗，把物料資料表寫成 PDF 頁面或 CSV 報表行\n"
      "\n"
      "選項：\n"
      "  --stk-from 料號              物料編號起\n"
      "  --stk-to 料號                物料編號迄\n"
      "  --ltype 類別                 大類別\n"
      "  --supp 廠商編號              最近進貨廠商\n"
      "  --date-from 日期             最近進貨日期起 (依設定的顯示格式)\n"
      "  --date-to 日期               最近進貨日期迄\n"
      "  --help                       顯示本說明後結束\n"
      "  --version                    顯示版本後結束\n"
      "選項也可寫成 --名稱=值；未給的條件留空。相對路徑以執行時所在的資料夾為準。\n"
      "\n"
      "結束代碼：\n"
      "  0  完成\n"
      "  1  命令列錯誤\n"
      "  2  日期錯誤\n"
      "  3  執行或列印權限被拒\n"
      "  4  啟動、資料庫或檔案錯誤 (原因寫到標準錯誤)\n");
}

std::optional<int> answerHelpOrVersion(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  args = expandOptionValues(args, batchValueOptions());
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (batchValueOptions().contains(args[i])) {
      ++i;
    } else if (args[i] == QLatin1String("--help")) {
      std::fputs(batchUsageText().toUtf8().constData(), stdout);
      return 0;
    } else if (args[i] == QLatin1String("--version")) {
      std::printf("MAT318 版本 %s\n", MAT318_VERSION);
      return 0;
    } else if (!isBatchRun(argc, argv) && args[i].startsWith(QLatin1String("--"))) {
      say(QStringLiteral("unknown option %1").arg(args[i]));
      std::fputs(batchUsageText().toUtf8().constData(), stderr);
      return batchUsage;
    }
  }
  return std::nullopt;
}

std::optional<BatchOptions> parseBatchOptions(const QStringList& given, QString& error) {
  const QStringList args = expandOptionValues(given, batchValueOptions());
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
    std::fputs(batchUsageText().toUtf8().constData(), stderr);
    return batchUsage;
  }
  // Where the caller stands, before the start makes the program folder current.
  BatchOptions run = *options;
  run.output = QDir::current().absoluteFilePath(fsPath(run.output));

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

  const MaterialCriteria& c = run.criteria;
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
    if (run.pdf)
      writePdf(*report.vsp, run.output);
    else
      writeKeptLinesCsv(*report.fgList, run.output);
  } catch (const RunError& e) {
    say(QStringLiteral("%1 could not be written: %2").arg(run.output, e.description()));
    return batchFailed;
  }
  return batchOk;
}

}  // namespace mat
