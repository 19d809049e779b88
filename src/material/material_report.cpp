#include "material/material_report.h"

#include <QColor>
#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "db/client.h"
#include "report/kept_lines.h"
#include "report/page_stamps.h"
#include "report/print_doc.h"
#include "report/table_text.h"

namespace mat {

namespace {

// Rows laid out per hand-over from the reading thread.
constexpr size_t kRowsHandedOverAtOnce = 512;

// The body rows the reading thread hands to the layout, in blocks, and how the reading
// ended. The layout that gives up (an error of its own) abandons it: the reader's next
// hand-over then throws, and its read ends.
class RowHandOver {
 public:
  struct Abandoned {};

  // Hands block over (it is left empty). Throws Abandoned when the layout gave up.
  void put(std::vector<QString>& block) {
    {
      std::lock_guard g(lock_);
      if (abandoned_) throw Abandoned{};
      move(block);
    }
    ready_cv_.notify_one();
  }
  // The reading ended: with the last rows, or with error (the rows not laid out then are
  // dropped).
  void end(std::vector<QString>& block, std::exception_ptr error) {
    {
      std::lock_guard g(lock_);
      if (!error) move(block);
      error_ = error;
      ended_ = true;
    }
    ready_cv_.notify_one();
  }
  void abandon() {
    std::lock_guard g(lock_);
    abandoned_ = true;
  }
  // The number of rows the reading is expected to give (counted beforehand).
  void expect(int rows) {
    std::lock_guard g(lock_);
    expected_ = rows;
  }
  // Waits for rows or the end; rows gets the rows handed over since the last take. Returns
  // whether more may come; total is set to the number read once the reading ended, to the
  // number expected before that (-1: not known). Throws the reader's error.
  bool take(std::vector<QString>& rows, int& total) {
    std::unique_lock g(lock_);
    ready_cv_.wait(g, [&] { return !ready_.empty() || ended_; });
    if (error_) std::rethrow_exception(error_);
    rows.clear();
    rows.swap(ready_);
    total = ended_ ? count_ : expected_;
    return !ended_;
  }

 private:
  void move(std::vector<QString>& block) {
    count_ += int(block.size());
    if (ready_.empty())
      ready_.swap(block);
    else
      std::move(block.begin(), block.end(), std::back_inserter(ready_));
    block.clear();
  }
  std::mutex lock_;
  std::condition_variable ready_cv_;
  std::vector<QString> ready_;
  int count_ = 0;
  int expected_ = -1;
  bool ended_ = false;
  bool abandoned_ = false;
  std::exception_ptr error_;
};

QColor shadeOf(long bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

QString dateCriteriaLine(const QString& dateB, const QString& dateE) {
  return QStringLiteral("最近進貨日期 ：") + dateB + QStringLiteral(" - ") + dateE;
}

QString materialCriteriaLine(const QString& stkNo1, const QString& stkNo2) {
  return QStringLiteral("物料代號 ：") + stkNo1 + QStringLiteral(" - ") + stkNo2;
}

QString supplierCriteriaLine(const QString& supplier) {
  return QStringLiteral("廠商代號 ：") + supplier;
}

QString materialBodyRow(std::span<const QStringView> cells) {
  qsizetype size = qsizetype(cells.size());
  for (QStringView cell : cells) size += cell.size();
  QString row;
  row.reserve(size);
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) row += u'|';
    appendTableCellText(row, cells[c]);
  }
  return row;
}

MaterialReportResult buildMaterialReport(const MaterialCriteria& criteria, Connection& cnn,
                                         PrintDoc& doc, KeptLines& kept,
                                         const MaterialReportHooks& hooks) {
  const QString where = materialWhere(criteria);
  return buildMaterialReport(criteria, materialSelect(where), where, cnn, doc, kept, hooks);
}

MaterialReportResult buildMaterialReport(const MaterialCriteria& criteria, const QString& select,
                                         const QString& where, Connection& cnn, PrintDoc& doc,
                                         KeptLines& kept, const MaterialReportHooks& hooks) {
  MaterialReportResult result;
  try {
    const QString title = QString::fromUtf16(kMaterialReportTitle);
    // The page set-up the report window's document has from its load on: the first page
    // starts below the same top margin in a run without the window, so both give the same
    // pages.
    reportPageSetup(doc);
    doc.startDoc();
    resetReportPage(doc, kept, kMaterialKeptFields);
    auto keep = [&](const QString& line) {
      kept.add(line, doc.cellSeparator(), doc.rowSeparator());
    };
    keep(title);

    auto criteriaLine = [&](const QString& line) {
      doc.text(line + QStringLiteral("\r\n"));
      doc.setCurrentY(doc.currentY() + 100);
      return line;
    };
    QString last = criteriaLine(dateCriteriaLine(criteria.dateB, criteria.dateE));
    if (!criteria.stkNo1.trimmed().isEmpty() || !criteria.stkNo2.trimmed().isEmpty())
      last = criteriaLine(materialCriteriaLine(criteria.stkNo1, criteria.stkNo2));
    if (const QString suppNo = criteria.suppNo.trimmed(); !suppNo.isEmpty()) {
      // The name of the supplier the query uses; the number itself when no supplier has it.
      QString name;
      if (!suppNameOn(cnn, suppNo, name)) name = suppNo;
      last = criteriaLine(supplierCriteriaLine(name));
    }
    keep(last);

    // The rows are read on a thread of their own and laid out here as they come, in
    // blocks: reading (the query, the driver, the grid's copy) and laying out take about
    // as long as each other, and each gets a core.
    RowHandOver handOver;
    // Every lookup throws on failure: the first error ends the list.
    auto lookup = [&cnn](const QString& no, QString& name) { return suppNameOn(cnn, no, name); };
    std::thread reader([&] {
      std::vector<QString> block;
      try {
        // The rows counted first, so the layout can tell how far it has come while the
        // rows still come.
        try {
          const auto rs = cnn.Execute(QStringLiteral(" Select Count(*) From STK ") + where);
          if (!rs->Eof()) handOver.expect(int(rs->view(0).toVariant().toLongLong()));
        } catch (const RunError& e) {
          if (e.number() == errConnectionLost) throw;  // the rows would not come either
        }
        if (hooks.stop) hooks.stop();
        readMaterialRows(
            select, where, cnn, lookup,
            [&](std::span<const QStringView> cells) {
              if (hooks.row) hooks.row(cells);
              block.push_back(materialBodyRow(cells));
              if (block.size() == kRowsHandedOverAtOnce) handOver.put(block);
            },
            hooks.stop);
        handOver.end(block, nullptr);
      } catch (...) {
        handOver.end(block, std::current_exception());
      }
    });
    // Whatever ends the layout, the reader is told and waited for: it reads on cnn.
    const auto joinReader = qScopeGuard([&] {
      handOver.abandon();
      reader.join();
    });

    const QString layout = QString::fromUtf16(kMaterialReportLayout);
    const QString heading = QString::fromUtf16(kMaterialReportHeading);
    const QColor shade = shadeOf(kMaterialHeadingShade);
    std::vector<QString> rows;
    int total = -1;  // as counted beforehand, exact once every row is read; -1: not known
    int done = 0;
    bool more = handOver.take(rows, total);  // throws the reader's error
    doc.setTableSeparators(QStringLiteral("|;"));
    doc.setTextAlign(TextAlign::Center);
    doc.addTable(layout, QString(), heading, QColor(), shade);
    keep(heading);
    for (;;) {
      for (const QString& row : rows) {
        doc.addTable(layout, heading, row, shade, QColor(), true);
        keep(row);
        ++done;
        if (total >= 0 && hooks.progress) hooks.progress(done, std::max(total, done));
      }
      if (!more) break;
      more = handOver.take(rows, total);
    }
    result.rows = total;
    result.status = total > 0 ? MaterialReportResult::Ok : MaterialReportResult::NoRows;
  } catch (const ProgramEnded&) {
    throw;
  } catch (const RunError& e) {
    result.status = MaterialReportResult::Failed;
    result.error = e;
  } catch (const std::exception& e) {
    result.status = MaterialReportResult::Failed;
    result.error = RunError(errInvalidCall, QString::fromUtf8(e.what()));
  }
  // A failed list does no more database work: its pages are not stamped.
  if (result.status == MaterialReportResult::Failed)
    doc.abandonDoc();
  else
    doc.endDoc();
  return result;
}

}  // namespace mat
