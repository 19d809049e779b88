#pragma once
// FlexGrid: the suite's grid control. The grid owns a model-backed Qt table view and
// shows it as its whole area; callers reach the grid's own members only, so sizes are
// always twips and rows always the grid's rows (the view's pixel sizes and model rows
// stay inside).
//
// Coordinates are the grid's own: rows and columns counted from 0 over the whole grid,
// the fixed (heading) rows and columns included. Fixed rows are shown as the view's
// column headings (several fixed rows stack their texts), fixed columns as its row
// headings, so they stay in place while the data scrolls.
//
// Redraw off suspends painting and structural notifications: rows added or removed
// while it is off reach the view in one reset when Redraw goes on again, which keeps
// 100,000 AddItem calls linear.
//
// Failure: an index outside the grid (row, column, insert position) throws RunError 381
// "Subscript out of range", so the caller's handler reports it.
#include <QColor>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <span>
#include <vector>

#include "report/grid_cells.h"

class QModelIndex;

namespace mat {

class FlexGridModel;
class RowCells;
class FlexGridView;

// Column data types, as the suite's grids and record fields number them.
enum FlexDataType : int {
  flexDTEmpty = 0,
  flexDTShort = 2,
  flexDTLong = 3,
  flexDTSingle = 4,
  flexDTDouble = 5,
  flexDTCurrency = 6,
  flexDTDate = 7,
  flexDTString = 8,
  flexDTBoolean = 11,
  flexDTVariant = 12,
  flexDTDecimal = 14,
  flexDTLong8 = 20,
  flexDTStringC = 30,
  flexDTStringW = 31,
};

// How a click selects: the cell alone, or its whole row.
enum FlexSelectionMode : int {
  flexSelectionFree = 0,
  flexSelectionByRow = 1,
};

enum FlexBorderStyle : int {
  flexBorderNone = 0,
  flexBorderFlat = 1,
};

// Which scroll bars the grid shows when its rows or columns do not fit.
enum FlexScrollBars : int {
  flexScrollBarNone = 0,
  flexScrollBarHorizontal = 1,
  flexScrollBarVertical = 2,
  flexScrollBarBoth = 3,
};

// A plain control: the windows that want the spreadsheet export give it to their grids
// (forms/grid_xlsx.h addXlsxExportMenu); the exports read the grid as GridCells.
class FlexGrid : public QWidget, public GridCells {
  Q_OBJECT

 public:
  explicit FlexGrid(QWidget* parent = nullptr);
  ~FlexGrid() override;

  // Row and column counts. Lowering a count drops rows/columns at the end (with their
  // texts); raising it adds empty ones. Negative counts are refused.
  int rows() const override;
  void setRows(int n);
  int cols() const override;
  void setCols(int n);
  int fixedRows() const override { return fixedRows_; }
  void setFixedRows(int n);
  int fixedCols() const override { return fixedCols_; }
  void setFixedCols(int n);

  // The current cell. -1 means none; a row below fixedRows() (the heading row) is
  // accepted and means that no data row is current.
  int row() const { return row_; }
  void setRow(int r);
  int col() const { return col_; }
  void setCol(int c);
  // Makes (r, c) current and selects it.
  void select(int r, int c);
  // The first data row shown at the top; setting it scrolls.
  int topRow() const;
  void setTopRow(int r);
  // The first data column shown at the left; setting it scrolls sideways.
  int leftCol() const;
  void setLeftCol(int c);

  bool redraw() const { return redraw_; }
  void setRedraw(bool on);

  FlexSelectionMode selectionMode() const;
  void setSelectionMode(FlexSelectionMode mode);
  FlexBorderStyle borderStyle() const;
  void setBorderStyle(FlexBorderStyle style);
  FlexScrollBars scrollBars() const;
  void setScrollBars(FlexScrollBars bars);

  // Adds a row whose cells are the text split at tab characters, from column 0 (items
  // beyond the last column are dropped). Appended without a position; inserted before
  // row `at` (0..rows()) with one.
  void addItem(const QString& text, std::optional<int> at = {});
  // Appends a row of cells already split, from column 0 (as addItem without a position
  // does with the text they were split from; cells beyond the last column are dropped).
  // For fills of many rows: no text is joined or split again.
  void appendRow(std::vector<QString>&& cells);
  // The same for cells seen in the caller's buffers: each cell's characters are copied
  // into the grid's row once, with no string made per cell.
  void appendRow(std::span<const QStringView> cells);
  // Appends rows packed elsewhere (a query's worker packs them), taking them over as they
  // are: the rows of the span are left empty. The view is told of them once (a fill that
  // shows its rows while they come appends them a block at a time, its redraw on).
  void appendRows(std::span<RowCells> rows);
  // Removes row `at`, or the current row without one.
  void removeItem(std::optional<int> at = {});
  // Empties every cell text and colour; counts, row data and sizes stay.
  void clearCells();

  QString textMatrix(int r, int c) const override;
  void setTextMatrix(int r, int c, const QString& text);
  QVariant rowData(int r) const;
  void setRowData(int r, const QVariant& value);
  QColor cellForeColor(int r, int c) const;  // invalid colour: the grid's default
  void setCellForeColor(int r, int c, const QColor& color);

  // Sizes in twips. A row height of 0 or 1 twip hides the row; -1 restores the default.
  int rowHeight(int r) const;
  void setRowHeight(int r, int twips);
  int colWidth(int c) const override;
  void setColWidth(int c, int twips);
  // Sizes columns c1..c2 (c1 alone without c2) to their widest text, headings included.
  void autoSize(int c1, std::optional<int> c2 = {});

  int colDataType(int c) const override;
  void setColDataType(int c, int type);
  QString colFormat(int c) const override;
  void setColFormat(int c, const QString& format);
  // A hidden column keeps its cells but is not shown (nor printed by the column-layout
  // reports); a width set afterwards does not show it again.
  bool colHidden(int c) const override;
  void setColHidden(int c, bool hidden);
  // A value the grid's caller keeps with a column (the column-layout reports keep their
  // "RPT" choice mark here).
  QVariant colData(int c) const override;
  void setColData(int c, const QVariant& value);
  // Whether the row is hidden (a row height of 0 or 1 twip).
  bool rowHidden(int r) const override;
  Qt::Alignment colAlignment(int c) const override;
  void setColAlignment(int c, Qt::Alignment a);

  // Column headings separated by "|", each optionally led by an alignment mark ("<" left,
  // "^" centred, ">" right) that sets the column's alignment; after ";" the row headings
  // for column 0 from row 0. Sets the column count to the number of headings and sizes
  // each column to fit its heading.
  QString formatString() const { return formatString_; }
  void setFormatString(const QString& format);

  QString tag() const { return tag_; }
  void setTag(const QString& t) { tag_ = t; }

  // Whole-grid size in twips.
  int widthTwips() const;
  int heightTwips() const;

 signals:
  // A left mouse click on a cell, after the current cell has followed the click (a click
  // on the heading row makes row 0 current).
  void clicked();
  // The current cell changed.
  void rowColChanged();
  // A key pressed while the grid has the focus (the key code as the suite numbers keys,
  // Enter 13, Space 32). Set handled to keep the grid from acting on it too.
  void keyDown(int keyCode, bool& handled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class FlexGridModel;
  void checkRow(int r) const;
  void insertRow(int pos, std::span<const QStringView> cells, bool positioned);
  void checkCol(int c) const;
  void syncCurrent();
  void clampCurrent();
  void applySizes();
  void applyRowHeight(int r);
  void applyHeaderVisibility();
  void headerClicked();
  void viewCurrentChanged(const QModelIndex& current);

  FlexGridView* view_;
  FlexGridModel* model_;
  int fixedRows_ = 1;
  int fixedCols_ = 0;
  int row_ = -1;
  int col_ = 0;
  bool redraw_ = true;
  bool syncing_ = false;
  QString formatString_;
  QString tag_;
};

}  // namespace mat
