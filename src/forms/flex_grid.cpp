#include "forms/flex_grid.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/run_error.h"
#include "forms/form_conventions.h"
#include "forms/screen_units.h"
#include "report/row_cells.h"

namespace mat {

namespace {

constexpr long kErrSubscriptRange = 381;

// What only some rows have: cell colours and the caller's row data.
struct RowExtra {
  std::vector<QColor> colors;  // may be shorter than the column count: invalid = default
  QVariant data;
};

struct GridRow {
  RowCells cells;
  std::unique_ptr<RowExtra> extra;  // none until a colour or row data is set
  int heightTwips = -1;             // -1: default height
};

struct GridCol {
  int dataType = flexDTEmpty;
  QString format;
  Qt::Alignment align;  // empty: the grid's default (left for cells, centred for headings)
  int widthTwips = -1;
  bool hidden = false;
  QVariant data;  // the column's own mark, kept for the grid's callers
};

[[noreturn]] void outOfRange() {
  throw RunError(kErrSubscriptRange, QStringLiteral("Subscript out of range"), {},
                 QStringLiteral("FlexGrid"));
}

}  // namespace

// The grid's storage and the view's model. Rows and columns of the model are the data
// (non-fixed) area; fixed rows and columns come out as header data.
class FlexGridModel : public QAbstractTableModel {
 public:
  explicit FlexGridModel(FlexGrid* g) : QAbstractTableModel(g), g_(g) {}

  std::vector<GridRow> rows;
  std::vector<GridCol> cols;
  bool resetting = false;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, int(rows.size()) - g_->fixedRows_);
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, int(cols.size()) - g_->fixedCols_);
  }

  QStringView cell(int r, int c) const { return rows[size_t(r)].cells.at(c); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int r = index.row() + g_->fixedRows_;
    const int c = index.column() + g_->fixedCols_;
    switch (role) {
      case Qt::DisplayRole:
        return cell(r, c).toString();
      case Qt::TextAlignmentRole: {
        const Qt::Alignment a = cols[size_t(c)].align;
        return QVariant::fromValue(a ? a | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
      }
      case Qt::ForegroundRole: {
        const RowExtra* extra = rows[size_t(r)].extra.get();
        if (extra && size_t(c) < extra->colors.size() && extra->colors[size_t(c)].isValid())
          return extra->colors[size_t(c)];
        return {};
      }
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal) {
      const int c = section + g_->fixedCols_;
      if (c < 0 || size_t(c) >= cols.size()) return {};
      if (role == Qt::DisplayRole) {
        QStringList lines;
        for (int r = 0; r < g_->fixedRows_ && size_t(r) < rows.size(); ++r)
          lines << cell(r, c).toString();
        return lines.join(u'\n');
      }
      if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a = cols[size_t(c)].align;
        return QVariant::fromValue(a ? a | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter));
      }
      return {};
    }
    const int r = section + g_->fixedRows_;
    if (r < 0 || size_t(r) >= rows.size()) return {};
    if (role == Qt::DisplayRole) {
      QStringList parts;
      for (int c = 0; c < g_->fixedCols_ && size_t(c) < cols.size(); ++c)
        parts << cell(r, c).toString();
      return parts.join(u' ');
    }
    return {};
  }

  // Runs a change of the grid's shape. With redraw on, `begin` tells the view about it
  // (it returns false when the change touches the fixed area, which needs a reset);
  // with redraw off the change is folded into one reset that ends when redraw goes on.
  // Templates rather than std::function: a grid fill runs this once per row.
  template <class Begin, class End, class Mutate>
  void change(Begin&& begin, End&& end, Mutate&& mutate) {
    if (resetting) {
      mutate();
      return;
    }
    if (!g_->redraw_) {
      beginResetModel();
      resetting = true;
      mutate();
      return;
    }
    if (begin()) {
      mutate();
      end();
      return;
    }
    beginResetModel();
    mutate();
    endResetModel();
    g_->applySizes();
  }

  void finishReset() {
    if (!resetting) return;
    resetting = false;
    endResetModel();
  }

  void insertGridRows(int at, int count) {
    const int vr = at - g_->fixedRows_;
    change(
        [&] {
          if (vr < 0) return false;
          beginInsertRows({}, vr, vr + count - 1);
          return true;
        },
        [&] { endInsertRows(); },
        [&] {
          std::vector<GridRow> fresh(static_cast<size_t>(count));
          rows.insert(rows.begin() + at, std::make_move_iterator(fresh.begin()),
                      std::make_move_iterator(fresh.end()));
        });
  }

  void insertGridRow(int at, GridRow&& row) {
    const int vr = at - g_->fixedRows_;
    change(
        [&] {
          if (vr < 0) return false;
          beginInsertRows({}, vr, vr);
          return true;
        },
        [&] { endInsertRows(); },
        [&] {
          if (size_t(at) == rows.size())
            rows.push_back(std::move(row));
          else
            rows.insert(rows.begin() + at, std::move(row));
        });
  }

  void appendGridRows(std::vector<GridRow>&& fresh) {
    const int at = int(rows.size());
    const int vr = at - g_->fixedRows_;
    const int count = int(fresh.size());
    change(
        [&] {
          if (vr < 0) return false;
          beginInsertRows({}, vr, vr + count - 1);
          return true;
        },
        [&] { endInsertRows(); },
        [&] {
          rows.insert(rows.end(), std::make_move_iterator(fresh.begin()),
                      std::make_move_iterator(fresh.end()));
        });
  }

  void removeGridRows(int at, int count) {
    const int vr = at - g_->fixedRows_;
    change(
        [&] {
          if (vr < 0) return false;
          beginRemoveRows({}, vr, vr + count - 1);
          return true;
        },
        [&] { endRemoveRows(); },
        [&] { rows.erase(rows.begin() + at, rows.begin() + at + count); });
  }

  void setColumnCount(int n) {
    const int old = int(cols.size());
    if (n == old) return;
    const int fixed = g_->fixedCols_;
    change(
        [&] {
          if (std::min(n, old) < fixed) return false;
          if (n > old)
            beginInsertColumns({}, old - fixed, n - fixed - 1);
          else
            beginRemoveColumns({}, n - fixed, old - fixed - 1);
          return true;
        },
        [&] { n > old ? endInsertColumns() : endRemoveColumns(); },
        [&] {
          cols.resize(size_t(n));
          if (n < old)
            for (GridRow& r : rows) {
              if (r.cells.count() > n) r.cells = r.cells.truncated(n);
              if (r.extra && r.extra->colors.size() > size_t(n)) r.extra->colors.resize(size_t(n));
            }
        });
  }

  template <class Mutate>
  void resetAll(Mutate&& mutate) {
    change([] { return false; }, [] {}, mutate);
  }

  // Tells the view that one cell changed (nothing while redraw is off: the whole view
  // is repainted when it goes on).
  void cellChanged(int r, int c) {
    if (resetting || !g_->redraw_) return;
    if (r < g_->fixedRows_) {
      if (c >= g_->fixedCols_)
        emit headerDataChanged(Qt::Horizontal, c - g_->fixedCols_, c - g_->fixedCols_);
      return;
    }
    if (c < g_->fixedCols_) {
      emit headerDataChanged(Qt::Vertical, r - g_->fixedRows_, r - g_->fixedRows_);
      return;
    }
    const QModelIndex i = index(r - g_->fixedRows_, c - g_->fixedCols_);
    emit dataChanged(i, i);
  }

 private:
  FlexGrid* g_;
};

// The Qt view inside the grid. Only the grid talks to it: its pixel sizes and model rows
// never reach the grid's callers.
class FlexGridView : public QTableView {
 public:
  using QTableView::QTableView;
  using QTableView::updateGeometries;
};

FlexGrid::FlexGrid(QWidget* parent)
    : QWidget(parent), view_(new FlexGridView(this)), model_(new FlexGridModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);
  setFocusPolicy(view_->focusPolicy());
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setWordWrap(false);
  view_->setTabKeyNavigation(false);
  view_->horizontalHeader()->setSectionsClickable(false);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->verticalHeader()->setSectionsClickable(false);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->horizontalHeader()->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { viewCurrentChanged(current); });
  // A press and release on the same cell with the left button.
  connect(view_, &QAbstractItemView::clicked, this, [this] { emit clicked(); });
  // The suite's grids start with 2 rows and 2 columns, one of each fixed; ours start
  // with the one heading row that every grid of the suite uses and no fixed column.
  model_->rows.resize(1);
  model_->cols.resize(2);
  applyHeaderVisibility();
}

// A shown grid is hidden while it is still whole: otherwise QWidget's destructor hides
// it, and the heading row then asks the grid, no longer a FlexGrid, for its texts.
FlexGrid::~FlexGrid() { hide(); }

int FlexGrid::rows() const { return int(model_->rows.size()); }
int FlexGrid::cols() const { return int(model_->cols.size()); }

void FlexGrid::checkRow(int r) const {
  if (r < 0 || r >= rows()) outOfRange();
}
void FlexGrid::checkCol(int c) const {
  if (c < 0 || c >= cols()) outOfRange();
}

void FlexGrid::setRows(int n) {
  if (n < 0) outOfRange();
  const int old = rows();
  if (n > old)
    model_->insertGridRows(old, n - old);
  else if (n < old)
    model_->removeGridRows(n, old - n);
  clampCurrent();
}

void FlexGrid::setCols(int n) {
  if (n < 0) outOfRange();
  model_->setColumnCount(n);
  if (col_ >= n) col_ = n - 1;
  syncCurrent();
}

void FlexGrid::setFixedRows(int n) {
  if (n < 0) outOfRange();
  model_->resetAll([&] {
    fixedRows_ = n;
    if (rows() < n) model_->rows.resize(size_t(n));
  });
  applyHeaderVisibility();
  syncCurrent();
}

void FlexGrid::setFixedCols(int n) {
  if (n < 0) outOfRange();
  model_->resetAll([&] {
    fixedCols_ = n;
    if (cols() < n) model_->cols.resize(size_t(n));
  });
  applyHeaderVisibility();
  syncCurrent();
}

void FlexGrid::applyHeaderVisibility() {
  view_->horizontalHeader()->setVisible(fixedRows_ > 0);
  view_->verticalHeader()->setVisible(fixedCols_ > 0);
}

void FlexGrid::setRow(int r) {
  if (r < -1 || r >= rows()) outOfRange();
  row_ = r;
  syncCurrent();
}

void FlexGrid::setCol(int c) {
  if (c < -1 || c >= cols()) outOfRange();
  col_ = c;
  syncCurrent();
}

void FlexGrid::select(int r, int c) {
  checkRow(r);
  checkCol(c);
  row_ = r;
  col_ = c;
  syncCurrent();
}

void FlexGrid::clampCurrent() {
  if (row_ >= rows()) row_ = rows() > fixedRows_ ? rows() - 1 : -1;
  syncCurrent();
}

void FlexGrid::syncCurrent() {
  QItemSelectionModel* selection = view_->selectionModel();
  if (model_->resetting || !selection) return;
  syncing_ = true;
  if (row_ >= fixedRows_ && row_ < rows() && col_ >= fixedCols_ && col_ < cols()) {
    const QModelIndex i = model_->index(row_ - fixedRows_, col_ - fixedCols_);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (view_->selectionBehavior() == QAbstractItemView::SelectRows)
      flags |= QItemSelectionModel::Rows;
    selection->setCurrentIndex(i, flags);
  } else {
    selection->clearSelection();
    selection->clearCurrentIndex();
  }
  syncing_ = false;
}

void FlexGrid::viewCurrentChanged(const QModelIndex& current) {
  if (syncing_ || !current.isValid()) return;
  row_ = current.row() + fixedRows_;
  col_ = current.column() + fixedCols_;
  emit rowColChanged();
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->horizontalHeader()->viewport() &&
      event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    headerClicked();
  }
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    bool handled = false;
    emit keyDown(vbKeyCode(static_cast<QKeyEvent*>(event)), handled);
    if (handled) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FlexGrid::headerClicked() {
  if (fixedRows_ <= 0) return;
  row_ = 0;
  syncCurrent();
  emit rowColChanged();
  emit clicked();
}

int FlexGrid::topRow() const {
  const int vr = view_->rowAt(0);
  return vr < 0 ? fixedRows_ : vr + fixedRows_;
}

void FlexGrid::setTopRow(int r) {
  checkRow(r);
  if (r < fixedRows_ || model_->resetting) return;
  const int c = std::max(0, std::min(col_, cols() - 1) - fixedCols_);
  view_->updateGeometries();  // the scroll range may still wait for the next layout pass
  view_->scrollTo(model_->index(r - fixedRows_, c), QAbstractItemView::PositionAtTop);
}

int FlexGrid::leftCol() const {
  const int vc = view_->columnAt(0);
  return vc < 0 ? fixedCols_ : vc + fixedCols_;
}

void FlexGrid::setLeftCol(int c) {
  checkCol(c);
  if (c < fixedCols_ || model_->resetting) return;
  view_->updateGeometries();  // the scroll range may still wait for the next layout pass
  const QHeaderView* h = view_->horizontalHeader();
  const int logical = c - fixedCols_;
  if (view_->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel) {
    view_->horizontalScrollBar()->setValue(h->sectionPosition(logical));
    return;
  }
  // Scrolling by whole columns counts the shown columns before this one.
  int shown = 0;
  for (int v = 0; v < h->visualIndex(logical); ++v)
    if (!h->isSectionHidden(h->logicalIndex(v))) ++shown;
  view_->horizontalScrollBar()->setValue(shown);
}

void FlexGrid::setRedraw(bool on) {
  if (on == redraw_) return;
  redraw_ = on;
  if (!on) {
    setUpdatesEnabled(false);
    return;
  }
  if (model_->resetting) {
    model_->finishReset();
    applySizes();
  }
  syncCurrent();
  setUpdatesEnabled(true);
  view_->viewport()->update();
  view_->horizontalHeader()->viewport()->update();
}

void FlexGrid::addItem(const QString& text, std::optional<int> at) {
  const int pos = at.value_or(rows());
  if (pos < 0 || pos > rows()) outOfRange();
  QVarLengthArray<QStringView, 16> cells;
  const int n = cols();
  const QStringView all(text);
  qsizetype start = 0;
  for (int c = 0; c < n; ++c) {
    const qsizetype tab = all.indexOf(u'\t', start);
    cells.push_back(all.sliced(start, (tab < 0 ? all.size() : tab) - start));
    if (tab < 0) break;
    start = tab + 1;
  }
  insertRow(pos, cells, at.has_value());
}

void FlexGrid::appendRow(std::vector<QString>&& cells) {
  QVarLengthArray<QStringView, 16> views;
  for (size_t c = 0; c < cells.size() && c < size_t(cols()); ++c) views.push_back(cells[c]);
  insertRow(rows(), views, false);
}

void FlexGrid::appendRow(std::span<const QStringView> cells) {
  insertRow(rows(), cells.first(std::min(cells.size(), size_t(cols()))), false);
}

void FlexGrid::appendRows(std::span<RowCells> list) {
  if (list.empty()) return;
  const int n = cols();
  std::vector<GridRow> fresh(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    RowCells taken = std::move(list[i]);
    fresh[i].cells = taken.count() > n ? taken.truncated(n) : std::move(taken);
  }
  model_->appendGridRows(std::move(fresh));
  if (redraw_) syncCurrent();
}

void FlexGrid::insertRow(int pos, std::span<const QStringView> cells, bool positioned) {
  GridRow row;
  row.cells = RowCells::pack(cells);
  model_->insertGridRow(pos, std::move(row));
  if (positioned && row_ >= pos && row_ >= fixedRows_) ++row_;
  if (redraw_) syncCurrent();
}

void FlexGrid::removeItem(std::optional<int> at) {
  const int r = at.value_or(row_);
  checkRow(r);
  model_->removeGridRows(r, 1);
  if (row_ > r) --row_;
  clampCurrent();
}

void FlexGrid::clearCells() {
  for (GridRow& r : model_->rows) {
    r.cells = {};
    if (!r.extra) continue;
    if (r.extra->data.isValid())
      r.extra->colors = {};
    else
      r.extra.reset();
  }
  if (!model_->resetting && redraw_) {
    if (rows() > fixedRows_ && cols() > fixedCols_)
      emit model_->dataChanged(model_->index(0, 0),
                               model_->index(rows() - fixedRows_ - 1, cols() - fixedCols_ - 1));
    if (cols() > fixedCols_)
      emit model_->headerDataChanged(Qt::Horizontal, 0, cols() - fixedCols_ - 1);
  }
}

QString FlexGrid::textMatrix(int r, int c) const {
  checkRow(r);
  checkCol(c);
  return model_->cell(r, c).toString();
}

void FlexGrid::setTextMatrix(int r, int c, const QString& text) {
  checkRow(r);
  checkCol(c);
  RowCells& cells = model_->rows[size_t(r)].cells;
  if (c >= cells.count() && text.isEmpty()) return;
  cells = cells.with(c, text);
  model_->cellChanged(r, c);
}

QVariant FlexGrid::rowData(int r) const {
  checkRow(r);
  const RowExtra* extra = model_->rows[size_t(r)].extra.get();
  return extra ? extra->data : QVariant();
}

void FlexGrid::setRowData(int r, const QVariant& value) {
  checkRow(r);
  auto& extra = model_->rows[size_t(r)].extra;
  if (!extra) {
    if (!value.isValid()) return;
    extra = std::make_unique<RowExtra>();
  }
  extra->data = value;
}

QColor FlexGrid::cellForeColor(int r, int c) const {
  checkRow(r);
  checkCol(c);
  const RowExtra* extra = model_->rows[size_t(r)].extra.get();
  return extra && size_t(c) < extra->colors.size() ? extra->colors[size_t(c)] : QColor();
}

void FlexGrid::setCellForeColor(int r, int c, const QColor& color) {
  checkRow(r);
  checkCol(c);
  auto& extra = model_->rows[size_t(r)].extra;
  if (!extra) {
    if (!color.isValid()) return;
    extra = std::make_unique<RowExtra>();
  }
  auto& colors = extra->colors;
  if (colors.size() <= size_t(c)) colors.resize(size_t(c) + 1);
  colors[size_t(c)] = color;
  model_->cellChanged(r, c);
}

int FlexGrid::rowHeight(int r) const {
  checkRow(r);
  const int stored = model_->rows[size_t(r)].heightTwips;
  if (stored >= 0) return stored;
  if (r < fixedRows_) {
    const int px = view_->horizontalHeader()->isVisible() && view_->horizontalHeader()->height() > 0
                       ? view_->horizontalHeader()->height()
                       : view_->horizontalHeader()->sizeHint().height();
    return pxToTwips(px / std::max(1, fixedRows_));
  }
  return pxToTwips(view_->verticalHeader()->defaultSectionSize());
}

void FlexGrid::setRowHeight(int r, int twips) {
  checkRow(r);
  model_->rows[size_t(r)].heightTwips = twips < 0 ? -1 : twips;
  if (!model_->resetting) applyRowHeight(r);
}

void FlexGrid::applyRowHeight(int r) {
  if (r < fixedRows_) {
    int total = 0;
    bool any = false;
    for (int i = 0; i < fixedRows_; ++i) {
      const int h = model_->rows[size_t(i)].heightTwips;
      any = any || h >= 0;
      total += h >= 0 ? twipsToPx(h) : view_->horizontalHeader()->sizeHint().height() / fixedRows_;
    }
    if (any)
      view_->horizontalHeader()->setFixedHeight(total);
    else
      view_->horizontalHeader()->setFixedHeight(view_->horizontalHeader()->sizeHint().height());
    return;
  }
  const int vr = r - fixedRows_;
  const int h = model_->rows[size_t(r)].heightTwips;
  const int px = h < 0 ? view_->verticalHeader()->defaultSectionSize() : twipsToPx(h);
  view_->setRowHidden(vr, px <= 0);
  if (px > 0) view_->setRowHeight(vr, px);
}

int FlexGrid::colWidth(int c) const {
  checkCol(c);
  const int stored = model_->cols[size_t(c)].widthTwips;
  if (stored >= 0) return stored;
  if (c < fixedCols_) return pxToTwips(view_->verticalHeader()->sizeHint().width());
  return pxToTwips(view_->horizontalHeader()->sectionSize(c - fixedCols_));
}

void FlexGrid::setColWidth(int c, int twips) {
  checkCol(c);
  model_->cols[size_t(c)].widthTwips = twips < 0 ? -1 : twips;
  if (model_->resetting) return;
  if (c < fixedCols_) {
    int total = 0;
    for (int i = 0; i < fixedCols_; ++i) {
      const int w = model_->cols[size_t(i)].widthTwips;
      total += w >= 0 ? twipsToPx(w) : view_->horizontalHeader()->defaultSectionSize();
    }
    view_->verticalHeader()->setFixedWidth(total);
    return;
  }
  const int px = twips < 0 ? view_->horizontalHeader()->defaultSectionSize() : twipsToPx(twips);
  // A width never shows a column that setColHidden hid.
  view_->setColumnHidden(c - fixedCols_, px <= 0 || model_->cols[size_t(c)].hidden);
  if (px > 0) view_->setColumnWidth(c - fixedCols_, px);
}

void FlexGrid::applySizes() {
  for (int r = 0; r < rows(); ++r)
    if (model_->rows[size_t(r)].heightTwips >= 0) applyRowHeight(r);
  for (int c = 0; c < cols(); ++c) {
    if (model_->cols[size_t(c)].widthTwips >= 0)
      setColWidth(c, model_->cols[size_t(c)].widthTwips);
    else if (model_->cols[size_t(c)].hidden && c >= fixedCols_)
      view_->setColumnHidden(c - fixedCols_, true);
  }
}

namespace {

// Measures text widths for automatic column sizing. Shaping every cell of a large grid
// costs seconds, so each line is first estimated by adding up its characters' own
// advances (cached per character), and only a few lines are shaped exactly, each
// distinct text once.
class WidthEstimator {
 public:
  explicit WidthEstimator(const QFont& font) : fm_(font), fmF_(font), advance_(0x10000, -1) {}

  // The estimated width of the line of the text that starts at `pos`; `pos` is left on the
  // break that ends it (or the end of the text).
  qreal estimateLine(QStringView text, qsizetype& pos) {
    qreal e = 0;
    qsizetype i = pos;
    for (; i < text.size() && text[i] != u'\n'; ++i) {
      const QChar ch = text[i];
      if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        e += pairAdvance(QChar::surrogateToUcs4(ch, text[i + 1]));
        ++i;
        continue;
      }
      qreal& a = advance_[ch.unicode()];
      if (a < 0) a = fmF_.horizontalAdvance(ch);
      e += a;
    }
    pos = i;
    return e;
  }

  int exact(QStringView line) {
    const auto known = exact_.constFind(line);
    if (known != exact_.cend()) return *known;
    ++shaped_;
    const int w = fm_.horizontalAdvance(QString::fromRawData(line.data(), line.size()));
    exact_.insert(line, w);
    return w;
  }

  // How many lines were shaped so far.
  int shaped() const { return shaped_; }

 private:
  qreal pairAdvance(char32_t ucs4) {
    const auto known = pairAdvance_.constFind(ucs4);
    if (known != pairAdvance_.cend()) return *known;
    const qreal a = fmF_.horizontalAdvance(QString::fromUcs4(&ucs4, 1));
    pairAdvance_.insert(ucs4, a);
    return a;
  }

  QFontMetrics fm_;
  QFontMetricsF fmF_;
  std::vector<qreal> advance_;  // by UTF-16 code unit; -1 until measured
  QHash<char32_t, qreal> pairAdvance_;
  QHash<QStringView, int> exact_;  // views into the cells, which stay put while sizing
  int shaped_ = 0;
};

// Lines shaped exactly per column before the estimates stand for the rest.
constexpr int kShapedPerColumn = 64;

}  // namespace

void FlexGrid::autoSize(int c1, std::optional<int> c2) {
  const int last = c2.value_or(c1);
  checkCol(c1);
  checkCol(last);
  WidthEstimator cellW(view_->font()), headW(view_->horizontalHeader()->font());
  const int pad = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 8;
  struct Candidate {
    qreal estimate;
    WidthEstimator* w;
    QStringView line;
  };
  const int first = std::min(c1, last);
  const int count = std::max(c1, last) - first + 1;
  // A column shapes at most kShapedPerColumn new lines; every other line it takes off its
  // candidates is one shaped before (by an earlier column, at most kShapedPerColumn each)
  // or the one that ends it. So only that many of the widest distinct lines can ever be
  // taken: a column keeps no more, whatever the number of rows.
  const size_t keep = size_t(kShapedPerColumn) * size_t(count + 1) + 2;
  const auto narrower = [](const Candidate& a, const Candidate& b) {
    return a.estimate < b.estimate;
  };
  const auto wider = [](const Candidate& a, const Candidate& b) { return a.estimate > b.estimate; };
  struct Column {
    std::vector<Candidate> candidates;  // while reading: a heap, narrowest estimate on top
    QSet<QStringView> cellLines;        // the cell lines among them (a repeat adds nothing)
    qreal widestEstimate = 0;
    qreal droppedEstimate = 0;  // the widest estimate among the lines not kept
    qreal pushedOut = 0;        // the widest estimate among the candidates let go
  };
  std::vector<Column> columns(static_cast<size_t>(count));
  const auto offer = [&](Column& col, const Candidate& k) {
    const bool cellLine = k.w == &cellW;
    if (col.candidates.size() >= keep) {
      if (k.estimate <= col.candidates.front().estimate) {
        col.pushedOut = std::max(col.pushedOut, k.estimate);
        return;
      }
      if (cellLine && col.cellLines.contains(k.line)) return;
      std::pop_heap(col.candidates.begin(), col.candidates.end(), wider);
      const Candidate& out = col.candidates.back();
      col.pushedOut = std::max(col.pushedOut, out.estimate);
      if (out.w == &cellW) col.cellLines.remove(out.line);
      col.candidates.pop_back();
    } else if (cellLine && col.cellLines.contains(k.line)) {
      return;
    }
    if (cellLine) col.cellLines.insert(k.line);
    col.candidates.push_back(k);
    std::push_heap(col.candidates.begin(), col.candidates.end(), wider);
  };
  // Row by row, so that each row's cells are read from memory once for all columns.
  for (int r = 0; r < rows(); ++r) {
    WidthEstimator& w = r < fixedRows_ ? headW : cellW;
    for (size_t i = 0; i < columns.size(); ++i) {
      const QStringView t = model_->cell(r, first + int(i));
      if (t.isEmpty()) continue;
      Column& col = columns[i];
      // Each line of the text on its own; one pass, nothing copied.
      for (qsizetype start = 0; start <= t.size();) {
        qsizetype end = start;
        const qreal e = w.estimateLine(t, end);
        const QStringView line = t.sliced(start, end - start);
        // Keep only lines that may still turn out widest once shaped.
        if (e + e / 8 + 4 >= col.widestEstimate) {
          col.widestEstimate = std::max(col.widestEstimate, e);
          offer(col, {e, &w, line});
        } else {
          col.droppedEstimate = std::max(col.droppedEstimate, e);
        }
        start = end + 1;
      }
    }
  }
  // Why the width fits every line: an estimate lays the characters out at their own
  // advances; shaping only ever brings them closer (kerning, ligatures) and keeps Chinese
  // characters and digits at their advances, so no line is wider than its estimate.
  // Lines are taken widest estimate first: once the next estimate is no wider than the
  // widest line shaped, no line left can be wider; when the shaping budget is spent, the
  // next estimate stands as the bound for all the lines left.
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& col = columns[i];
    // A heap by estimate: usually one or two lines are taken off it, so no full sort.
    auto& heap = col.candidates;
    std::make_heap(heap.begin(), heap.end(), narrower);
    const int shapedBefore = cellW.shaped() + headW.shaped();
    int widest = 0;
    bool ended = false;
    for (auto end = heap.end(); end != heap.begin(); --end) {
      std::pop_heap(heap.begin(), end, narrower);
      const Candidate& k = *(end - 1);
      const int bound = int(std::ceil(k.estimate));
      ended = bound <= widest;
      if (ended) break;
      if (cellW.shaped() + headW.shaped() - shapedBefore >= kShapedPerColumn) {
        widest = bound;
        ended = true;
        break;
      }
      widest = std::max(widest, k.w->exact(k.line));
    }
    // Every candidate taken without an end: the ones let go bound the rest.
    if (!ended) widest = std::max(widest, int(std::ceil(col.pushedOut)));
    widest = std::max(widest, int(std::ceil(col.droppedEstimate)));
    setColWidth(first + int(i), pxToTwips(widest + pad));
  }
}

int FlexGrid::colDataType(int c) const {
  checkCol(c);
  return model_->cols[size_t(c)].dataType;
}
void FlexGrid::setColDataType(int c, int type) {
  checkCol(c);
  model_->cols[size_t(c)].dataType = type;
}
QString FlexGrid::colFormat(int c) const {
  checkCol(c);
  return model_->cols[size_t(c)].format;
}
void FlexGrid::setColFormat(int c, const QString& format) {
  checkCol(c);
  model_->cols[size_t(c)].format = format;
}
bool FlexGrid::colHidden(int c) const {
  checkCol(c);
  return model_->cols[size_t(c)].hidden;
}
void FlexGrid::setColHidden(int c, bool hidden) {
  checkCol(c);
  model_->cols[size_t(c)].hidden = hidden;
  if (c < fixedCols_) return;
  const int w = model_->cols[size_t(c)].widthTwips;
  view_->setColumnHidden(c - fixedCols_, hidden || (w >= 0 && twipsToPx(w) <= 0));
}
QVariant FlexGrid::colData(int c) const {
  checkCol(c);
  return model_->cols[size_t(c)].data;
}
void FlexGrid::setColData(int c, const QVariant& value) {
  checkCol(c);
  model_->cols[size_t(c)].data = value;
}
bool FlexGrid::rowHidden(int r) const {
  checkRow(r);
  const int stored = model_->rows[size_t(r)].heightTwips;
  return stored == 0 || stored == 1;
}

Qt::Alignment FlexGrid::colAlignment(int c) const {
  checkCol(c);
  return model_->cols[size_t(c)].align;
}
void FlexGrid::setColAlignment(int c, Qt::Alignment a) {
  checkCol(c);
  model_->cols[size_t(c)].align = a & Qt::AlignHorizontal_Mask;
  if (model_->resetting || !redraw_) return;
  if (c >= fixedCols_)
    emit model_->headerDataChanged(Qt::Horizontal, c - fixedCols_, c - fixedCols_);
  view_->viewport()->update();
}

void FlexGrid::setFormatString(const QString& format) {
  formatString_ = format;
  const qsizetype semi = format.indexOf(u';');
  const QString colPart = semi < 0 ? format : format.left(semi);
  const QStringList heads = colPart.split(u'|');
  setCols(int(heads.size()));
  const QFontMetrics headFm(view_->horizontalHeader()->font());
  for (int c = 0; c < heads.size(); ++c) {
    QString t = heads[c];
    if (!t.isEmpty()) {
      const QChar mark = t.at(0);
      const Qt::Alignment a = mark == u'<'   ? Qt::AlignLeft
                              : mark == u'^' ? Qt::AlignHCenter
                              : mark == u'>' ? Qt::AlignRight
                                             : Qt::Alignment();
      if (a) {
        setColAlignment(c, a);
        t = t.mid(1);
      }
    }
    if (fixedRows_ > 0 && rows() > 0) setTextMatrix(0, c, t);
    setColWidth(c, pxToTwips(std::max(headFm.horizontalAdvance(t) + 12,
                                      view_->horizontalHeader()->minimumSectionSize())));
  }
  if (semi < 0) return;
  const QStringList rowHeads = format.mid(semi + 1).split(u'|');
  if (rows() < rowHeads.size()) setRows(int(rowHeads.size()));
  if (cols() > 0)
    for (int r = 0; r < rowHeads.size(); ++r) setTextMatrix(r, 0, rowHeads[r]);
}

FlexSelectionMode FlexGrid::selectionMode() const {
  return view_->selectionBehavior() == QAbstractItemView::SelectRows ? flexSelectionByRow
                                                                     : flexSelectionFree;
}

void FlexGrid::setSelectionMode(FlexSelectionMode mode) {
  view_->setSelectionBehavior(mode == flexSelectionByRow ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
  syncCurrent();
}

FlexBorderStyle FlexGrid::borderStyle() const {
  return view_->frameShape() == QFrame::NoFrame ? flexBorderNone : flexBorderFlat;
}

void FlexGrid::setBorderStyle(FlexBorderStyle style) {
  view_->setFrameShape(style == flexBorderNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

FlexScrollBars FlexGrid::scrollBars() const {
  int bars = 0;
  if (view_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) bars |= flexScrollBarHorizontal;
  if (view_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) bars |= flexScrollBarVertical;
  return FlexScrollBars(bars);
}

void FlexGrid::setScrollBars(FlexScrollBars bars) {
  view_->setHorizontalScrollBarPolicy(bars & flexScrollBarHorizontal ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(bars & flexScrollBarVertical ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
}

int FlexGrid::widthTwips() const { return pxToTwips(width()); }
int FlexGrid::heightTwips() const { return pxToTwips(height()); }

}  // namespace mat
