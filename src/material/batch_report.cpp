#include "material/batch_report.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include "app/error_report.h"
#include "app/globals.h"
#include "app/run_error.h"
#include "db/database_target.h"
#include "mat318_version.h"
#include "material/material_report.h"
#include "material/start_settings.h"
#include "material/suite_choice.h"
#include "platform/command_options.h"
#include "platform/console_ui.h"
#include "platform/program_info.h"
#include "report/kept_lines.h"
#include "report/page_render.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "report/report_csv.h"
#include "report/suite_fonts.h"
#include "rights/run_rights.h"
#include "suite/connect.h"
#include "suite/db_globals.h"
#include "suite/msg_catalog.h"
#include "text/paths.h"

namespace mat {

namespace {

void say(const QString& text) {
  std::fprintf(stderr, "MAT318: %s\n", qPrintable(text));
  std::fflush(stderr);
}

QtMessageHandler qtDefaultMessages = nullptr;

// A scheduled run has no desktop session, so Qt notes that XDG_RUNTIME_DIR is not set
// (and uses a private folder instead). cron mails whatever a job prints: that note would
// come with every run, so it is dropped; every other Qt message goes on as before.
void withoutSessionNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg &&
      text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  qtDefaultMessages(type, context, text);
}

}  // namespace

// The options that take a value; the word after one is its value whatever it looks like.
const QStringList& batchValueOptions() {
  static const QStringList options = {
      QStringLiteral("--report"),  QStringLiteral("--stk-from"),    QStringLiteral("--stk-to"),
      QStringLiteral("--ltype"),   QStringLiteral("--supp"),        QStringLiteral("--date-from"),
      QStringLiteral("--date-to"), QStringLiteral("--csv-encoding")};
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
      "  --csv-encoding cp950|utf-8   CSV 的編碼：cp950 (預設，套裝系統讀取的 Big5)\n"
      "                               或 utf-8 (含 BOM，給試算表及 Big5 沒有的字)\n"
      "  --help                       顯示本說明後結束\n"
      "  --version                    顯示版本後結束\n"
      "選項也可寫成 --名稱=值；未給的條件留空。相對路徑以執行時所在的資料夾為準。\n"
      "\n"
      "結束代碼：\n"
      "  0  完成\n"
      "  1  命令列錯誤\n"
      "  2  日期錯誤\n"
      "  3  執行或列印權限被拒\n"
      "  4  啟動、資料庫或檔案錯誤 (原因寫到標準錯誤)\n"
      "  5  已寫出，但沒有符合條件的物料\n");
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
    QString encoding;
    if (a == QLatin1String("--report"))
      target = &o.output;
    else if (a == QLatin1String("--csv-encoding"))
      target = &encoding;
    else if (a == QLatin1String("--stk-from"))
      target = &o.criteria.stkNo1;
    else if (a == QLatin1String("--stk-to"))
      target = &o.criteria.stkNo2;
    else if (a == QLatin1String("--ltype"))
      target = &o.criteria.lType;
    else if (a == QLatin1String("--supp"))
      target = &o.criteria.suppNo;
    else if (a == QLatin1String("--date-from"))
      target = &o.criteria.dateB;
    else if (a == QLatin1String("--date-to"))
      target = &o.criteria.dateE;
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
    if (target == &encoding) {
      const QString e = encoding.toLower();
      if (e == QLatin1String("cp950") || e == QLatin1String("big5")) {
        o.csvEncoding = CsvEncoding::Cp950;
      } else if (e == QLatin1String("utf-8") || e == QLatin1String("utf8")) {
        o.csvEncoding = CsvEncoding::Utf8Bom;
      } else {
        error = QStringLiteral("--csv-encoding must be cp950 or utf-8, not %1").arg(encoding);
        return std::nullopt;
      }
    }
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

// The ERR record of an error met without a window, under the label of the window's
// routine that meets it there.
void logReportError(const RunError& error, const QString& label) {
  try {
    throw error;
  } catch (...) {
    setErrFromCurrentException();
  }
  LogRunError(label);
}

}  // namespace

int runBatchReport(int argc, char** argv) {
  // No display is needed: the report is laid out and written off screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qtDefaultMessages = qInstallMessageHandler(withoutSessionNotes);
  QGuiApplication app(argc, argv);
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
    say((refused ? QStringLiteral("the run right was refused")
                 : QStringLiteral("the program could not start")) +
        (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason.simplified()));
    return refused ? batchRefused : batchFailed;
  }
  if (printButton.property("visible") == QVariant(false)) {
    say(QStringLiteral("the group may not print the material list"));
    return batchRefused;
  }

  MaterialCriteria c = run.criteria;
  for (auto [text, name] : {std::pair{&c.dateB, "--date-from"}, std::pair{&c.dateE, "--date-to"}}) {
    QString shown;
    if (!checkedDateText(*text, shown)) {
      say(QStringLiteral("%1 %2 is no date of the format %3")
              .arg(QLatin1String(name), *text, gvCalendar));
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
    logReportError(*result.error, QStringLiteral("fmMAT427_cmdPrint_Click"));
    say(QStringLiteral("the report could not be built: %1").arg(result.error->description()));
    return batchFailed;
  }
  if (!stamped) {
    say(QStringLiteral("the pages could not be stamped: %1").arg(Err().description));
    return batchFailed;
  }
  try {
    refuseDatabaseTarget(run.output);  // never the suite's database, whatever its name
    if (run.pdf) {
      writePdf(doc, run.output);
    } else {
      // Written whole all the same; the user learns what code page 950 could not hold.
      const QString lost = csvLossNotice(writeKeptLinesCsv(kept, run.output, run.csvEncoding));
      if (!lost.isEmpty()) say(lost);
    }
  } catch (const RunError& e) {
    logReportError(e, run.pdf ? QStringLiteral("frmPrintSign_cmdSavePdf_Click")
                              : QStringLiteral("frmPrintSign_cmdSaveDoc_Click"));
    say(QStringLiteral("%1 could not be written: %2").arg(run.output, e.description()));
    return batchFailed;
  }
  return result.status == MaterialReportResult::NoRows ? batchNoRows : batchOk;
}

}  // namespace mat
