// Spreadsheet export of a query-sized result grid: 100,000 rows of the query form's eight
// columns (codes, Chinese names, prices, dates). Times the .xlsx export of the grid and,
// in the same run, the kept-lines CSV file of the same grid as the baseline; prints both
// times, their ratio (xlsx / csv), and the memory the export adds on top of the filled
// grid (peak resident size during the export minus the resident size before it). The
// goals are under 3 s and under 200 MB.
//
//   QT_QPA_PLATFORM=offscreen xlsx_bench [rows [folder]]   rows default 100000; with a
//                                                          folder the files stay there
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "app/globals.h"
#include "bench_support.h"
#include "forms/flex_grid.h"
#include "forms/grid_xlsx.h"
#include "forms/xlsx_book.h"
#include "platform/test_ui.h"
#include "report/report_csv.h"

using namespace mat;

namespace {

constexpr int kRepeats = 3;  // best of

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// Sets the peak resident size back to the present one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double bestMs(const std::function<void()>& f) { return bench::bestMs(kRepeats, f); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RecordingUi ui;
  setUi(&ui);
  gvCalendar = QStringLiteral("YYYY/MM/DD");
  gvDateSep = QStringLiteral("/");
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

  FlexGrid grid;
  grid.setFormatString(QStringLiteral(
      "物料代號|物 料 名 稱|規      格|單位|最近單價|最近採購日期|最近廠商|備註說明"));
  for (int c : {0, 1, 2, 3, 6, 7}) grid.setColDataType(c, flexDTString);
  grid.setColDataType(4, flexDTDouble);
  grid.setColFormat(4, QStringLiteral("#,##0.00"));
  grid.setColDataType(5, flexDTDate);
  grid.setRedraw(false);
  for (int i = 0; i < rows; ++i) {
    grid.appendRow({QStringLiteral("M%1").arg(i, 6, 10, QChar(u'0')),
                    QStringLiteral("六角螺栓 第%1號").arg(i % 977),
                    QStringLiteral("M%1×%2").arg(3 + i % 9).arg(10 + i % 40), QStringLiteral("支"),
                    QString::number(1 + (i % 5000) / 4.0),
                    QStringLiteral("2024/%1/%2")
                        .arg(1 + i % 12, 2, 10, QChar(u'0'))
                        .arg(1 + i % 28, 2, 10, QChar(u'0')),
                    QStringLiteral("永豐五金行%1").arg(i / 50),
                    i % 7 ? QString() : QStringLiteral("急件")});
  }
  grid.setRedraw(true);

  QTemporaryDir tmp;
  const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path());
  const QString xlsx = dir.filePath(QStringLiteral("grid.xlsx"));
  const QString csv = dir.filePath(QStringLiteral("grid.csv"));

  const double csvMs = bestMs([&] { writeKeptLinesCsv(grid, csv); });
  const long before = statusKb("VmRSS");
  resetPeak();
  const double xlsxMs = bestMs([&] { writeGridXlsx(grid, xlsx); });
  const long peak = statusKb("VmHWM");

  std::printf("rows %d, columns %d\n", rows, grid.cols());
  std::printf("csv baseline   %8.1f ms  (%lld bytes)\n", csvMs,
              static_cast<long long>(QFile(csv).size()));
  std::printf("xlsx export    %8.1f ms  (%lld bytes)\n", xlsxMs,
              static_cast<long long>(QFile(xlsx).size()));
  std::printf("ratio xlsx/csv %8.2f\n", xlsxMs / csvMs);
  std::printf("resident before export %ld kB, peak during export %ld kB, added %.1f MB\n", before,
              peak, (peak - before) / 1024.0);
  std::printf("goals: time %s (< 3000 ms), added memory %s (< 200 MB)\n",
              xlsxMs < 3000 ? "met" : "MISSED", (peak - before) < 200 * 1024 ? "met" : "MISSED");
  return 0;
}
