/*
 * Wraps the libxlsxwriter C library behind XlsxBook. The constructor checks the target folder and
 * opens a FileReplacement to get a temporary file beside the target. It closes that file and lets
 * the library write a one-sheet workbook into the temporary path in constant-memory mode. Styles
 * are held as lxw_format pointers in a vector indexed by handle, and a text key makes an equal
 * look reuse its handle. commit closes the workbook and then commits the replacement; without
 * commit, ~Impl frees the workbook and the replacement is dropped.
 */
#include "forms/xlsx_book.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/run_error.h"
#include "platform/file_replace.h"

namespace mat {

namespace {

[[noreturn]] void accessError(const QString& text, const QString& path) {
  // The path is passed as the error's source as well as in the message.
  throw RunError(errPathFileAccess, text, {}, path);
}

[[noreturn]] void writeError(const QString& path, const QString& why = {}) {
  accessError(QStringLiteral("無法寫入檔案 %1%2")
                  .arg(path, why.isEmpty() ? QString() : QStringLiteral("：") + why),
              path);
}

QString styleKey(const XlsxStyle& s) {
  // The key is bold|fill|format; for example, a bold look with no fill and no format gives "1||".
  return QString::number(int(s.bold)) + u'|' + (s.fill.isValid() ? s.fill.name() : QString()) +
         u'|' + s.numFormat;
}

}  // namespace

struct XlsxBook::Impl {
  QString path;
  QString tempPath;
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  QHash<QString, int> styleIds;
  // Handle 0 stays null, which the library takes as its default format.
  std::vector<lxw_format*> formats{nullptr};  // handle 0: the default look

  std::unique_ptr<FileReplacement> out;  // removes the temporary file unless committed

  ~Impl() {
    // book is still set only when commit has not taken it.
    if (book) lxw_workbook_free(book);
  }
};

XlsxBook::XlsxBook(const QString& path) : d_(std::make_unique<Impl>()) {
  d_->path = path;
  const QFileInfo info(path);
  if (info.isDir()) accessError(QStringLiteral("%1 是資料夾，不能存成檔案。").arg(path), path);
  if (!info.dir().exists())
    throw RunError(errPathNotFound, QStringLiteral("找不到資料夾 %1").arg(info.dir().path()), {},
                   path);
  // The workbook is written by name into a temporary file beside the target.
  d_->out = std::make_unique<FileReplacement>(path);
  if (!d_->out->open())
    accessError(QStringLiteral("無法在資料夾 %1 建立檔案（%2）。")
                    .arg(info.dir().path(), d_->out->errorString()),
                path);
  // The library reopens the temporary file by name, so the open handle is closed first.
  d_->out->file().close();
  d_->tempPath = d_->out->temporaryPath();

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  const QByteArray temp = QFile::encodeName(d_->tempPath);
  d_->book = workbook_new_opt(temp.constData(), &options);
  if (!d_->book) writeError(path);
  d_->sheet = workbook_add_worksheet(d_->book, nullptr);
  if (!d_->sheet) writeError(path);
}

XlsxBook::~XlsxBook() = default;

void XlsxBook::checkFits(qsizetype rows, qsizetype cols) {
  if (rows > kMaxRows || cols > kMaxCols)
    throw RunError(errOverflow,
                   QStringLiteral("資料有 %1 列、%2 欄，超過試算表的上限（%3 列、%4 欄），未匯出。")
                       .arg(rows)
                       .arg(cols)
                       .arg(kMaxRows)
                       .arg(kMaxCols));
}

int XlsxBook::style(const XlsxStyle& look) {
  // The default look returns 0 without creating a format.
  if (!look.bold && look.numFormat.isEmpty() && !look.fill.isValid()) return 0;
  const QString key = styleKey(look);
  if (auto it = d_->styleIds.constFind(key); it != d_->styleIds.constEnd()) return *it;
  lxw_format* f = workbook_add_format(d_->book);
  if (look.bold) format_set_bold(f);
  if (!look.numFormat.isEmpty()) format_set_num_format(f, look.numFormat.toUtf8().constData());
  if (look.fill.isValid()) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    // The alpha byte is dropped, leaving the 24-bit RGB value.
    format_set_bg_color(f, look.fill.rgb() & 0xFFFFFF);
  }
  const int id = int(d_->formats.size());
  d_->formats.push_back(f);
  d_->styleIds.insert(key, id);
  return id;
}

void XlsxBook::setColumnWidth(int col, double chars) {
  worksheet_set_column(d_->sheet, lxw_col_t(col), lxw_col_t(col), chars, nullptr);
}

void XlsxBook::freeze(int rows, int cols) {
  if (rows > 0 || cols > 0) worksheet_freeze_panes(d_->sheet, lxw_row_t(rows), lxw_col_t(cols));
}

void XlsxBook::writeText(int row, int col, const QString& text, int style) {
  lxw_format* f = d_->formats[size_t(style)];
  if (text.isEmpty()) {
    // An empty text with the default look writes nothing at all; with a style it writes a blank
    // cell that keeps the look.
    if (f) worksheet_write_blank(d_->sheet, lxw_row_t(row), lxw_col_t(col), f);
    return;
  }
  QStringView kept(text);
  if (text.size() > kMaxCellText) {
    qsizetype n = kMaxCellText;
    // If the last kept unit is a high surrogate, the cut moves back one place, keeping 32766 units
    // so the pair is not split. The cut record keeps the original length.
    if (text.at(n - 1).isHighSurrogate()) --n;
    kept = kept.first(n);
    cuts_.push_back({row, col, text.size()});
  }
  worksheet_write_string(d_->sheet, lxw_row_t(row), lxw_col_t(col), kept.toUtf8().constData(), f);
}

void XlsxBook::writeNumber(int row, int col, double value, int style) {
  worksheet_write_number(d_->sheet, lxw_row_t(row), lxw_col_t(col), value,
                         d_->formats[size_t(style)]);
}

void XlsxBook::writeDate(int row, int col, const QDateTime& value, const QString& fallback,
                         int style) {
  const QDate day = value.date();
  // Dates outside 1900 to 9999 are written as the given fallback text in the default look.
  if (day.year() < 1900 || day.year() > 9999) {
    writeText(row, col, fallback);
    return;
  }
  const QTime t = value.time();
  lxw_datetime dt{day.year(), day.month(), day.day(),
                  t.hour(),   t.minute(),  t.second() + t.msec() / 1000.0};
  worksheet_write_datetime(d_->sheet, lxw_row_t(row), lxw_col_t(col), &dt,
                           d_->formats[size_t(style)]);
}

void XlsxBook::commit() {
  lxw_workbook* book = d_->book;
  // Clearing the pointer first keeps ~Impl from freeing the workbook a second time if either step
  // below throws.
  d_->book = nullptr;  // closing frees it, whatever the outcome
  if (const lxw_error e = workbook_close(book); e != LXW_NO_ERROR)
    writeError(d_->path, QString::fromUtf8(lxw_strerror(e)));
  if (!d_->out->commit()) writeError(d_->path, d_->out->errorString());
  // The temporary path no longer exists once the file has been renamed into place.
  d_->tempPath.clear();
}

QString xlsxCellName(int row, int col) {
  QString letters;
  // The loop converts the column to base 26 with no zero digit: column 27 gives c = 28, letter B,
  // then c = 1, letter A, so "AB". Row numbers are 1-based.
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

QString xlsxCutsMessage(const std::vector<XlsxCut>& cuts) {
  if (cuts.empty()) return {};
  QStringList cells;
  // Only the first five cuts are named.
  for (size_t i = 0; i < cuts.size() && i < 5; ++i)
    cells << QStringLiteral("%1（%2 字）")
                 .arg(xlsxCellName(cuts[i].row, cuts[i].col))
                 .arg(cuts[i].length);
  QString list = cells.join(QStringLiteral("、"));
  // Past five, the total number of cut cells is added.
  if (cuts.size() > 5) list += QStringLiteral(" 等 %1 格").arg(cuts.size());
  return QStringLiteral(
             "儲存格 %1超過試算表每格 %2 字的上限，已截去超出的部分；其餘內容都已完整寫入。")
      .arg(list)
      .arg(XlsxBook::kMaxCellText);
}

}  // namespace mat
