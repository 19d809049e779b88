#pragma once
// Filling a grid from the database, one row per record, and adding and deleting rows of
// an editing grid.
//
// Conventions shared by every loader (and the code picker's own):
//  - a record becomes one line: each field's value as text (Null as "") followed by a
//    tab, split by AddItem into the cells from column 0;
//  - each row carries a state mark in its row data: 9 loaded, 1 added on screen, 2 a
//    loaded row that changed, -1 deleted (kept hidden until the screen saves);
//  - redraw is off while rows are added and back on at the end, on every way out;
//  - a routine closes the row set it opened itself.
//
// SQL runs on gvCnt. A failing step is reported with ShowRunError under the routine's
// label (the loaders that take SQL append CR LF + "pvSQL:" + the SQL) and the routine
// ends; the result is false unless its loop had already finished. Record counts are
// written only through the optional pointer.
#include <QString>

#include <optional>

namespace mat {

class FlexGrid;
class Recordset;

enum RowState : int { rowDeleted = -1, rowAdded = 1, rowChanged = 2, rowLoaded = 9 };

// The record line of the current record. With displayDates, a field of type 133 (date)
// and one of type 7 or 135 (date, time stamp) whose name is not exactly "FileDate" or
// "UpdDate" is written in the configured display form (DBDateDisp); otherwise values
// are written as the client returns them.
QString recordLine(Recordset& rs, bool displayDates);

// The common load loop: adds a row per remaining record (appended, or inserted from
// row insertAt on, one after the other), marks each 9, and returns the number added.
// Redraw is left off; the caller switches it back on.
int loadRecords(FlexGrid* grid, Recordset& rs, bool displayDates,
                std::optional<int> insertAt = std::nullopt);

// Rows down to the fixed rows, column count = fields, values as stored; current row 1
// when a data row was loaded. *recCount = records + 1 (the row count).
bool FGLoad(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount = nullptr);

// One heading row holding the field names, column count = fields, column data types by
// field type (7/135 date 7; 129, 130, 200, 202 text 8; others 12). *recCount = records.
bool FGList(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount = nullptr);

// As FGLoad with dates in display form; with pvAppend true the rows already in the
// grid stay and the new ones are appended.
bool LoadFG(FlexGrid* pFG, const QString& pvSQL, std::optional<bool> pvAppend = std::nullopt);

// From the caller's open row set, left open: one heading row with the field names,
// column data type = field type code, column formats emptied. False without touching
// the grid when the row set is closed or at its end.
bool FGLoadRST(FlexGrid* pFG, Recordset* pRst, int* pvRecCount = nullptr);

// Replaces the current data row by the query's records (inserted at its place); the
// last inserted row becomes current. False, grid unchanged, when no data row is current
// or the query returns nothing. LoadFGRow writes dates in display form.
bool FGLoadRow(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount = nullptr);
bool LoadFGRow(FlexGrid* pFG, const QString& pvSQL, int* pvRecCount = nullptr);

// Appends a row marked 1 and makes it current; with pvSeqCol >= 0 the new row's number
// (rows not marked -1, + 1) goes into that column, with a negative one the first cell
// holds "-1".
void FGAddItem(FlexGrid* pFG, int pvSeqCol);

// Deletes the current row: a row marked 1 is removed, one marked 9 or 2 is marked -1 and
// hidden (height 1 twip), one already marked -1 gives the "ErrorFGDelItem" box. Then the
// rows not deleted are renumbered in pvSeqCol (when >= 0; a changed row marked 9 becomes
// 2) and the nearest remaining row becomes current.
void FGDelItem(FlexGrid* pFG, int pvSeqCol);

}  // namespace mat
