/*
 * Fills grids from row sets and edits their rows by state mark. Each SQL loader runs inside
 * guarded with a LoadScope, which runs the SQL on gvCnt and, on leaving, closes that row set and
 * turns redraw back on. loadRecords writes one tab-terminated line per record through
 * RecordLineWriter and marks each new row loaded. FGLoadRow and LoadFGRow share replaceCurrentRow.
 * FGAddItem and FGDelItem keep the row marks and a sequence column consistent for a later save.
 */
#include "forms/grid_loading.h"

#include "app/error_report.h"
#include "app/run_error.h"
#include "app/values.h"
#include "db/client.h"
#include "forms/flex_grid.h"
#include "platform/ui_services.h"
#include "suite/db_globals.h"
#include "text/dates.h"

namespace mat {

namespace {

// Switches redraw back on and closes the row set the routine opened, on every way out.
class LoadScope {
 public:
  explicit LoadScope(FlexGrid* grid) : grid_(grid) {}
  // Each step has its own try, so a throwing Close cannot leave redraw off. Exceptions are
  // swallowed because a destructor may run while another exception is unwinding.
  ~LoadScope() {
    try {
      if (own_) own_->Close();
    } catch (...) {
    }
    try {
      if (grid_) grid_->setRedraw(true);
    } catch (...) {
    }
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

  // Runs sql on gvCnt and keeps the row set for closing.
  Recordset& execute(const QString& sql) {
    // Checked before executing, so a missing grid or connection becomes a RunError that the
    // guarded caller reports.
    if (!grid_ || !gvCnt)
      throw RunError(91, QStringLiteral("Object variable or With block variable not set"));
    own_ = gvCnt->Execute(sql);
    return *own_;
  }

 private:
  FlexGrid* grid_;
  std::shared_ptr<Recordset> own_;
};

QString sqlLabel(const char* routine, const QString& sql) {
  return QString::fromLatin1(routine) + QStringLiteral("\r\npvSQL:") + sql;
}

bool isDateType(int type) { return type == adDate || type == adDBTimeStamp; }

// The field names into row 0 and the column count to the number of fields.
void fieldsAsHeadings(FlexGrid* g, Recordset& rs) {
  // Needs row 0 to exist; both callers set the row count to 1 first.
  const int n = rs.Fields().Count();
  g->setCols(n);
  for (int i = 0; i < n; ++i) g->setTextMatrix(0, i, rs.Fields(i).Name());
}

void setCurrentToFirstDataRow(FlexGrid* g) {
  // Runs outside guarded, after a load that may have failed, so its own errors are ignored. It
  // moves only when a row below the fixed rows exists.
  ignoreErrors({[g] {
    if (g && g->rows() > g->fixedRows()) g->setRow(g->fixedRows());
  }});
}

// The shared body of FGLoadRow and LoadFGRow.
bool replaceCurrentRow(FlexGrid* g, const QString& sql, int* count, bool displayDates,
                       const char* label) {
  return guarded(QString::fromLatin1(label), ShowRunError, false, [&](bool& result) {
    // Nothing is touched when the current row is a fixed row.
    if (!g || g->row() < g->fixedRows()) return;
    LoadScope scope(g);
    Recordset& rs = scope.execute(sql);
    // Eof is checked before the row is removed, so an empty result leaves the grid unchanged.
    if (rs.Eof()) return;
    const int at = g->row();
    g->setRedraw(false);
    // The row is removed and the records are inserted from its index. Replacing row 4 with three
    // records fills rows 4, 5 and 6, and row 6 becomes current.
    g->removeItem(at);
    const int n = loadRecords(g, rs, displayDates, at);
    if (count) *count = n;
    g->setRow(at + n - 1);
    result = true;
  });
}

}  // namespace

namespace {

// How each field of a row set goes into a record line, worked out once per row set: a
// fill of many rows then reads each value as a view of the driver's buffer and writes
// its text straight into the line.
class RecordLineWriter {
 public:
  RecordLineWriter(Recordset& rs, bool displayDates) : rs_(rs) {
    const int n = rs.Fields().Count();
    display_.reserve(size_t(n));
    // The display choice is made once per column here, so write() does no per-value type or name
    // checks.
    for (int i = 0; i < n; ++i) {
      const Field f = rs.Fields(i);
      const int type = f.Type();
      // Stamp columns keep their stored form. Names compare case-blind: PostgreSQL hands
      // them back folded to lower case.
      const QString name = f.Name();
      const bool stamp = name.compare(u"FileDate", Qt::CaseInsensitive) == 0 ||
                         name.compare(u"UpdDate", Qt::CaseInsensitive) == 0;
      display_.push_back(displayDates && (type == adDBDate || (isDateType(type) && !stamp)));
    }
  }

  // The current record's line, into line (emptied first).
  void write(QString& line) const {
    line.resize(0);
    for (size_t i = 0; i < display_.size(); ++i) {
      const ValueView v = rs_.view(int(i));
      // Null values and non-display columns go through appendText. A date-kind value is formatted
      // from its date, and any other kind through a QVariant.
      if (!display_[i] || v.isNull())
        v.appendText(line);
      else
        line += v.kind == ValueView::Date ? DBDateDisp(v.date) : DBDateDisp(v.toVariant());
      // Every field, the last one included, gets a trailing tab.
      line += u'\t';
    }
  }

 private:
  Recordset& rs_;
  std::vector<bool> display_;
};

}  // namespace

QString recordLine(Recordset& rs, bool displayDates) {
  QString line;
  RecordLineWriter(rs, displayDates).write(line);
  return line;
}

int loadRecords(FlexGrid* grid, Recordset& rs, bool displayDates, std::optional<int> insertAt) {
  grid->setRedraw(false);
  const RecordLineWriter writer(rs, displayDates);
  QString line;
  int n = 0;
  while (!rs.Eof()) {
    // Inserted rows go at insertAt + n, each right after the one before. Appended rows use the
    // current row count as their index.
    const int row = insertAt ? *insertAt + n : grid->rows();
    writer.write(line);
    grid->addItem(line, insertAt ? std::optional(row) : std::nullopt);
    grid->setRowData(row, rowLoaded);
    ++n;
    // The writer reads the current record, so MoveNext comes only after the row is added and
    // marked.
    rs.MoveNext();
  }
  return n;
}

bool FGLoad(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount) {
  const bool ok = guarded(sqlLabel("FGLoad", pvSQL), ShowRunError, false, [&](bool& result) {
    LoadScope scope(pFG);
    Recordset& rs = scope.execute(pvSQL);
    pFG->setRows(pFG->fixedRows());
    pFG->setCols(rs.Fields().Count());
    const int n = loadRecords(pFG, rs, false);
    // Five records give 6.
    if (pvRecCount) *pvRecCount = n + 1;
    result = n > 0;
  });
  // Outside guarded, so the first data row is made current even after a failed load.
  setCurrentToFirstDataRow(pFG);
  return ok;
}

bool FGList(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount) {
  return guarded(sqlLabel("FGList", pvSQL), ShowRunError, false, [&](bool& result) {
    LoadScope scope(pFG);
    Recordset& rs = scope.execute(pvSQL);
    // The grid is cut to the one heading row before the field names go in. Unlike FGLoad, the
    // count below is records only.
    pFG->setRows(1);
    fieldsAsHeadings(pFG, rs);
    for (int i = 0; i < rs.Fields().Count(); ++i) {
      const int type = rs.Fields(i).Type();
      const bool text =
          type == adChar || type == adWChar || type == adVarChar || type == adVarWChar;
      pFG->setColDataType(i, isDateType(type) ? flexDTDate : text ? flexDTString : flexDTVariant);
    }
    const int n = loadRecords(pFG, rs, false);
    if (pvRecCount) *pvRecCount = n;
    result = n > 0;
  });
}

bool LoadFG(FlexGrid* pFG, const QString& pvSQL, std::optional<bool> pvAppend) {
  const bool ok = guarded(sqlLabel("LoadFG", pvSQL), ShowRunError, false, [&](bool& result) {
    LoadScope scope(pFG);
    Recordset& rs = scope.execute(pvSQL);
    // Left out or false, the rows are cut back to the fixed rows. The column count follows the
    // field count either way.
    if (!pvAppend.value_or(false)) pFG->setRows(pFG->fixedRows());
    pFG->setCols(rs.Fields().Count());
    result = loadRecords(pFG, rs, true) > 0;
  });
  setCurrentToFirstDataRow(pFG);
  return ok;
}

bool FGLoadRST(FlexGrid* pFG, Recordset* pRst, int* pvRecCount) {
  return guarded(QStringLiteral("FGLoadRST"), ShowRunError, false, [&](bool& result) {
    if (!pFG || !pRst || pRst->State() != adStateOpen || pRst->Eof()) return;
    // execute is never called here, so LoadScope leaves the caller's row set open and only turns
    // redraw back on.
    LoadScope scope(pFG);
    pFG->setRows(1);
    fieldsAsHeadings(pFG, *pRst);
    for (int i = 0; i < pRst->Fields().Count(); ++i) {
      // The column data type takes the raw field type code.
      pFG->setColDataType(i, pRst->Fields(i).Type());
      pFG->setColFormat(i, QString());
    }
    const int n = loadRecords(pFG, *pRst, false);
    if (pvRecCount) *pvRecCount = n;
    result = n > 0;
  });
}

bool FGLoadRow(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount) {
  return replaceCurrentRow(pFG, pvSQL, pvRecCount, false, "basADOFG_FGLoadRow");
}

bool LoadFGRow(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount) {
  return replaceCurrentRow(pFG, pvSQL, pvRecCount, true, "basADOFG_LoadFGRow");
}

void FGAddItem(FlexGrid* pFG, int pvSeqCol) {
  const bool ok = guardedSub(QStringLiteral("FGAddItem"), ShowRunError, [&] {
    if (!pFG) throw RunError(91, QStringLiteral("Object variable or With block variable not set"));
    // Counts the data rows not marked deleted. Four data rows with one deleted give the new row
    // the number 4.
    int live = 0;
    for (int r = 1; r < pFG->rows(); ++r)
      if (pFG->rowData(r).toInt() != rowDeleted) ++live;
    const QString n = QString::number(live + 1);
    QString text;
    // Each tab moves to the next cell, so pvSeqCol tabs put the number in column pvSeqCol.
    if (pvSeqCol < 0)
      text = QStringLiteral("-1\t");
    else
      text = QString(pvSeqCol, u'\t') + n + u'\t';
    pFG->addItem(text);
    const int last = pFG->rows() - 1;
    pFG->setRowData(last, rowAdded);
    pFG->setRow(last);
  });
  // Even after a failure, the last row is made current, with errors ignored.
  if (!ok && pFG) ignoreErrors({[pFG] { pFG->setRow(pFG->rows() - 1); }});
}

void FGDelItem(FlexGrid* pFG, int pvSeqCol) {
  guardedSub(QStringLiteral("FGDelItem"), ShowRunError, [&] {
    if (!pFG) throw RunError(91, QStringLiteral("Object variable or With block variable not set"));
    // With only the heading row there is nothing to delete.
    if (pFG->rows() <= 1) return;
    LoadScope scope(pFG);
    const int r = pFG->row();
    const int mark = pFG->rowData(r).toInt();
    bool removed = false;
    // An added row was never saved, so it is removed outright. A loaded or changed row stays,
    // marked -1 and squeezed to 1 twip. A row with any other mark is left as it is, but
    // renumbering still runs.
    if (mark == rowAdded) {
      pFG->removeItem(r);
      removed = true;
    } else if (mark == rowLoaded || mark == rowChanged) {
      pFG->setRowData(r, rowDeleted);
      pFG->setRowHeight(r, 1);
    } else if (mark == rowDeleted) {
      ui().msgBox(QStringLiteral("ErrorFGDelItem"), vbOKOnly + vbQuestion, QString());
      return;
    }
    // Redraw is switched off here. LoadScope turns it back on on every way out.
    pFG->setRedraw(false);
    if (pFG->rows() <= 1 || pvSeqCol < 0) return;
    {
      int k = 0;
      // Deleted rows are skipped. A cell is rewritten only when it does not already read as k. If
      // row 2 of four is deleted, rows 3 and 4 get 2 and 3, and a loaded row whose number changed
      // is marked 2 so the save writes it.
      for (int i = 1; i < pFG->rows(); ++i) {
        if (pFG->rowData(i).toInt() == rowDeleted) continue;
        ++k;
        bool isNumber = false;
        const double shown = pFG->textMatrix(i, pvSeqCol).trimmed().toDouble(&isNumber);
        if (isNumber && shown == k) continue;
        pFG->setTextMatrix(i, pvSeqCol, QString::number(k));
        if (pFG->rowData(i).toInt() == rowLoaded) pFG->setRowData(i, rowChanged);
      }
    }
    if (removed) return;
    // After a removal, no new current row is set here. Otherwise the search looks from r downward,
    // then upward, for a row not deleted. If every data row is deleted, next stays 0 and row 0
    // becomes current.
    int next = 0;
    for (int i = r; i < pFG->rows() && next == 0; ++i)
      if (pFG->rowData(i).toInt() != rowDeleted) next = i;
    for (int i = std::min(r, pFG->rows() - 1); i >= 1 && next == 0; --i)
      if (pFG->rowData(i).toInt() != rowDeleted) next = i;
    pFG->setRow(next);
  });
}

}  // namespace mat
