// mat318-convert: turns a suite's Access (Jet) files into SQLite files or PostgreSQL
// tables for good (opening an Access file directly only reads it).
//
//   mat318-convert [--replace] SOURCE.MDB TARGET
//   mat318-convert [--replace] --pg CONNSTR SOURCE.MDB
//   mat318-convert [--replace] --suite DATFOLDER
//
// The source is never changed; a target is written whole or not at all. Usage and
// results go to standard output, errors to standard error; the exit codes are those of
// convert_targets.h.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "convert_targets.h"
#include "mat318_version.h"
#include "platform/terminal_secret.h"

namespace {

using namespace mat::convert;

constexpr const char* kVersion = MAT318_VERSION;

// Shown in full on standard output by --help, and after the reason on standard error by usageError
// for each option error, so a wrong call always shows the accepted forms.
const char* usageText() {
  return "用法：\n"
         "  mat318-convert [--replace] 來源.MDB 目的檔\n"
         "      把 Access 資料庫轉成 SQLite 資料庫檔。\n"
         "  mat318-convert [--replace] --pg 連線字串 來源.MDB\n"
         "      把 Access 資料庫的資料表複製到 PostgreSQL 資料庫（連線字串與 mat318-demo --pg "
         "相同）。\n"
         "      連線字串不必寫密碼（寫在命令列上別人用 ps 看得到）：密碼取自 PGPASSWORD 或\n"
         "      ~/.pgpass，都沒有時在終端機上詢問。\n"
         "  mat318-convert [--replace] --suite DAT資料夾\n"
         "      一次轉換套件的 MAT318.MDB、OXMENU.MDB、OXMSG.MDB：原檔改名為 名稱.MDB.jet 保留，\n"
         "      轉好的 SQLite 檔沿用原名，設定檔與連線字串都不必改。\n"
         "\n"
         "選項：\n"
         "  --replace      目的檔、資料表或 .jet 備份已存在時覆蓋（否則拒絕）\n"
         "  --pg 連線字串  轉到 PostgreSQL（也可寫成 --pg=連線字串）\n"
         "  --suite 資料夾 轉換套件 DAT 資料夾的三個檔案（也可寫成 --suite=資料夾）\n"
         "  --help         顯示本說明後結束\n"
         "  --version      顯示版本後結束\n"
         "\n"
         "來源檔不會被修改；目的資料庫只會整個寫好或完全不寫（SQLite 先寫暫存檔再更名，\n"
         "PostgreSQL 在同一個交易中完成）。完成時逐表核對筆數。\n"
         "\n"
         "結束代碼：\n"
         "  0  完成\n"
         "  1  選項錯誤\n"
         "  2  來源檔不存在或不是可讀取的 Access 資料庫\n"
         "  3  目的已存在且未加 --replace\n"
         "  4  無法寫入目的（磁碟、權限或資料庫伺服器）\n"
         "  5  複製後筆數不符\n";
}

// A one-line bar on standard error, only when that is a terminal.
class ProgressBar {
 public:
  // shown_ is fixed once, by whether standard error is a terminal; when it is redirected, step
  // draws nothing and finish prints nothing, so logs get no carriage-return lines.
  ProgressBar() : shown_(::isatty(STDERR_FILENO)) {}
  // Running finish here ends a drawn line even when main leaves by an early return.
  ~ProgressBar() { finish(); }
  // The returned callbacks capture this, so the bar must outlive every use of them; main declares
  // it before the try block, so it lives until main returns.
  Progress progress() {
    Progress p;
    p.start = [this](qint64 total) {
      total_ = total;
      clock_.start();
    };
    p.step = [this](const QString& table, qint64 tableRows, qint64 allRows) {
      if (!shown_) return;
      // Throttles drawing: a table's first step (tableRows 0) always draws, and other steps at
      // most once per 100 ms. For example, after a draw at 0 ms, steps at 30 and 90 ms are skipped
      // and the one at 120 ms draws. last_ starts at -1000, so the first step is never held back;
      // before start, nothing is throttled.
      if (tableRows != 0 && clock_.isValid() && clock_.elapsed() - last_ < 100) return;
      last_ = clock_.isValid() ? clock_.elapsed() : 0;
      draw(table, tableRows, allRows);
    };
    return p;
  }
  // Puts a newline only after something was drawn, then resets drawn_, so repeated calls print one
  // newline at most; main calls it before printing results so they begin on a fresh line.
  void finish() {
    if (shown_ && drawn_) std::fprintf(stderr, "\n");
    drawn_ = false;
  }

 private:
  void draw(const QString& table, qint64 tableRows, qint64 allRows) {
    constexpr int width = 30;
    // The total is never below allRows, so a low declared count cannot overfill the bar. With
    // total_ 1000 and allRows 250: 7 of 30 marks (7.5 cut down) and 25%. With allRows 1200: total
    // 1200, a full bar and 100%.
    const qint64 total = std::max<qint64>(total_, allRows);
    // A zero total, such as a source with no declared rows, shows a full bar at 100% rather than
    // dividing by zero.
    const int filled = total > 0 ? int(allRows * width / total) : width;
    const int percent = total > 0 ? int(allRows * 100 / total) : 100;
    // The leading \r returns to the line start, so each draw overwrites the last; the table name
    // is padded to 12 columns.
    std::fprintf(stderr, "\r[%s%s] %3d%%  %-12s %8lld 筆", QByteArray(filled, '#').constData(),
                 QByteArray(width - filled, '-').constData(), percent, qPrintable(table),
                 static_cast<long long>(tableRows));
    std::fflush(stderr);
    drawn_ = true;
  }
  bool shown_;
  bool drawn_ = false;
  qint64 total_ = 0;
  qint64 last_ = -1000;
  QElapsedTimer clock_;
};

// Lists each copy's name and rowsWritten under a heading; it is reached only after a conversion
// returned without throwing.
void printCounts(const QString& what, const std::vector<TableCopy>& copies) {
  std::printf("%s\n", qPrintable(what));
  for (const TableCopy& c : copies)
    std::printf("  %-20s %10lld 筆（核對相符）\n", qPrintable(c.name),
                static_cast<long long>(c.rowsWritten));
}

// Returns kUsage, which main passes on as the exit code.
int usageError(const QString& why) {
  std::fprintf(stderr, "mat318-convert: %s\n\n%s", qPrintable(why), usageText());
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // mid(1) drops the program name; Qt options in argv are not removed by QCoreApplication, so they
  // reach this loop like any other argument.
  QStringList args = app.arguments().mid(1);
  bool replace = false;
  QString pg, suite;
  bool pgGiven = false, suiteGiven = false;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args[i];
    const auto valueOf = [&](const QString& name, QString& out, bool& given) -> bool {
      if (a == name) {
        if (i + 1 >= args.size()) return false;
        out = args[++i];
      } else {
        out = a.mid(name.size() + 1);
      }
      given = true;
      return true;
    };
    // --help and --version end the run as soon as they are reached; an unknown option earlier in
    // the list has already failed.
    if (a == QLatin1String("--help")) {
      std::printf("%s", usageText());
      return kDone;
    }
    if (a == QLatin1String("--version")) {
      std::printf("mat318-convert 版本 %s\n", kVersion);
      return kDone;
    }
    if (a == QLatin1String("--replace")) {
      replace = true;
    } else if (a == QLatin1String("--pg") || a.startsWith(QLatin1String("--pg="))) {
      if (!valueOf(QStringLiteral("--pg"), pg, pgGiven))
        return usageError(QStringLiteral("--pg 後面要有連線字串"));
    } else if (a == QLatin1String("--suite") || a.startsWith(QLatin1String("--suite="))) {
      if (!valueOf(QStringLiteral("--suite"), suite, suiteGiven))
        return usageError(QStringLiteral("--suite 後面要有資料夾"));
    } else if (a == QLatin1String("--")) {
      files += args.mid(i + 1);
      break;
    } else if (a.startsWith(u'-') && a.size() > 1) {
      return usageError(QStringLiteral("不認得的選項 %1").arg(a));
    } else {
      files << a;
    }
  }
  if (pgGiven && suiteGiven) return usageError(QStringLiteral("--pg 與 --suite 不能同時使用"));
  if ((pgGiven && pg.isEmpty()) || (suiteGiven && suite.isEmpty()))
    return usageError(QStringLiteral("選項的值不能是空的"));
  // Files needed: none with --suite, only the source with --pg, otherwise source and target. For
  // example, "--pg CONN a.mdb b.db" has two and is refused.
  const int wantFiles = suiteGiven ? 0 : pgGiven ? 1 : 2;
  if (files.size() != wantFiles)
    return usageError(wantFiles == 0   ? QStringLiteral("--suite 不需要其他檔名")
                      : wantFiles == 1 ? QStringLiteral("--pg 需要一個來源檔")
                                       : QStringLiteral("需要來源檔與目的檔"));

  // Declared outside the try block so the catch can end its line before the error message.
  ProgressBar bar;
  try {
    if (suiteGiven) {
      convertSuite(
          suite, replace, bar.progress(),
          [&](const QString& file, const std::vector<TableCopy>& copies) {
            bar.finish();
            printCounts(QStringLiteral("%1 已轉成 SQLite（原檔保留為 %1.jet）").arg(file), copies);
          },
          [&](const QString& text) {
            bar.finish();
            std::printf("%s\n", qPrintable(text));
          });
    } else if (pgGiven) {
      const auto copies = toPostgres(
          files[0], pg, replace, bar.progress(),
          [] { return mat::askSecretOnTerminal(QStringLiteral("資料庫密碼：")); },
          [&](const QString& text) {
            bar.finish();
            std::printf("%s\n", qPrintable(text));
          });
      bar.finish();
      printCounts(QStringLiteral("%1 已複製到 PostgreSQL").arg(files[0]), copies);
    } else {
      const auto copies = toSqlite(files[0], files[1], replace, bar.progress());
      bar.finish();
      printCounts(QStringLiteral("%1 已轉成 %2").arg(files[0], files[1]), copies);
    }
  } catch (const Failure& f) {
    bar.finish();
    std::fprintf(stderr, "mat318-convert: %s\n", qPrintable(f.reason));
    return f.code;
  }
  return kDone;
}
