// Building the rows shown, and the focus that follows the data set's cursor.

#include <cstdlib>

#include "platform/db/DataSet.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridNavigator.h"
#include "platform/ui/GridRows.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewSupport.h"

using ui::grid::Contains;

// --- Rows ----------------------------------------------------------------------------------------

void TGridDBTableView::BeginUpdate() {
  // Locks nest; each BeginUpdate needs a matching EndUpdate.
  ++updateLock_;
}

void TGridDBTableView::EndUpdate() {
  // Only the outermost EndUpdate rebuilds, and only if a rebuild was requested meanwhile. A stray
  // EndUpdate at zero does nothing. Deferred data-change flags are ORed, so one data change among
  // several requests still invalidates.
  if (updateLock_ > 0 && --updateLock_ == 0 && pendingRows_) {
    pendingRows_ = false;
    const bool data = pendingData_;
    pendingData_ = false;
    RowsChanged(data);
  }
}

void TGridDBTableView::RowsChanged(bool dataChanged) {
  // While locked, the request is only recorded; EndUpdate replays it.
  if (destroying_) return;
  if (updateLock_ > 0) {
    pendingRows_ = true;
    pendingData_ = pendingData_ || dataChanged;
    return;
  }
  ui::GridRowSpec spec;
  // Groups are added in level order with their direction. Sorts skip grouped columns. Filters come
  // from every filtered column. Columns without a field (field_ < 0) are ignored throughout.
  for (const TGridColumn* column : grouped_)
    if (column->field_ >= 0) spec.groups.push_back({column->field_, column->sortOrder_ == soDescending});
  for (const TGridColumn* column : sorted_)
    if (column->field_ >= 0 && !Contains(grouped_, column))
      spec.sorts.push_back({column->field_, column->sortOrder_ == soDescending});
  for (const TGridColumn* column : columns_)
    if (column->filtered_ && column->field_ >= 0)
      spec.filters.push_back({column->field_, column->filterValues_, column->filterBlanks_});

  // Expansion is read from the view before the rebuild and reapplied after it. syncing_ keeps
  // FocusChanged from moving the data set's cursor on index changes the rebuild causes. The catch
  // clears syncing_ before rethrowing so that a failed build does not leave focus handling
  // switched off.
  CaptureExpanded();
  syncing_ = true;
  try {
    model_->Rebuild([&] {
      // Only a data change drops the row set's cached data; sorting, grouping and filtering
      // changes build from what is kept.
      if (dataChanged) rows_->Invalidate();
      rows_->Build(spec);
    });
  } catch (...) {
    syncing_ = false;
    throw;
  }
  // Expand arrows appear only when there are group levels.
  rowsView_->setRootIsDecorated(rows_->Levels() > 0);
  RestoreExpanded();
  syncing_ = false;
  UpdateDecorations();
  // After the grid's own change (dataChanged false), the cursor may be pulled to the first shown
  // row; after a data change, the focus only follows.
  SyncToCursor(!dataChanged);
  UpdateNavigator();
}

// The focused row follows the cursor. After the grid's own change (pullDataSet), a
// cursor left on a row the filter hides moves to the first row shown.
void TGridDBTableView::SyncToCursor(bool pullDataSet) {
  TDataSet* ds = DataSet();
  // No data set, no records or no shown rows: the focus is cleared under syncing_, so the data set
  // is not touched.
  if (ds == nullptr || ds->IsEmpty() || rows_->Count() == 0) {
    syncing_ = true;
    rowsView_->setCurrentIndex({});
    syncing_ = false;
    return;
  }
  const int position = rows_->PositionOf(static_cast<uint32_t>(ds->CurrentRow()));
  // A negative position means the cursor's row is not among the shown rows. Pulling focuses
  // position 0 without syncing_, so FocusChanged then moves the cursor there. Otherwise the focus
  // is simply cleared.
  if (position < 0) {
    if (pullDataSet) {
      ui::RunHandler([&] { FocusIndex(model_->IndexOfPosition(0)); });
    } else {
      syncing_ = true;
      rowsView_->setCurrentIndex({});
      syncing_ = false;
    }
    return;
  }
  const QModelIndex index = model_->IndexOfPosition(static_cast<uint32_t>(position));
  // Already focused: nothing is expanded or scrolled.
  if (rowsView_->currentIndex() == index) return;
  syncing_ = true;
  ExpandTo(index);
  rowsView_->setCurrentIndex(index);
  rowsView_->scrollTo(index);
  syncing_ = false;
}

void TGridDBTableView::FocusChanged(const QModelIndex& current) {
  // Changes made by the grid's own syncing, and group rows, never move the cursor.
  if (syncing_) return;
  UpdateNavigator();
  TDataSet* ds = DataSet();
  if (ds == nullptr || !current.isValid() || model_->IsGroup(current)) return;
  const int row = static_cast<int>(rows_->RowAt(model_->PositionOf(current)));
  if (row == ds->CurrentRow()) return;
  try {
    // SetRecNo is 1-based: row 0 becomes record number 1.
    ds->SetRecNo(row + 1);
  } catch (...) {
    SyncToCursor(false);  // the cursor could not leave its row: neither does the focus
    throw;
  }
}

bool TGridDBTableView::FocusIndex(const QModelIndex& index) {
  if (!index.isValid()) return false;
  ExpandTo(index);
  rowsView_->setCurrentIndex(index);
  rowsView_->scrollTo(index);
  // True only if the view actually accepted the index as current.
  return rowsView_->currentIndex() == index;
}

bool TGridDBTableView::GoToFirst() {
  return FocusIndex(model_->index(0, 0));
}

bool TGridDBTableView::GoToLast() {
  return FocusIndex(rowsView_->LastIndex());
}

// Walks the rows the view shows, group rows included, one step at a time for |rows| steps,
// stopping at either end. Example: three rows below and rows = 10 stop at the last row. With no
// focus, it goes to the first row. Returns false if nothing moved.
bool TGridDBTableView::GoBy(int rows) {
  QModelIndex index = rowsView_->currentIndex();
  if (!index.isValid()) return GoToFirst();
  for (int step = 0; step < std::abs(rows); ++step) {
    const QModelIndex next = rows > 0 ? rowsView_->indexBelow(index) : rowsView_->indexAbove(index);
    if (!next.isValid()) break;
    index = next;
  }
  return index != rowsView_->currentIndex() && FocusIndex(index);
}

// --- Navigator -------------------------------------------------------------------------------------

void TGridDBTableView::UpdateNavigator() {
  if (navigatorVisible_ && !destroying_) navigator_->UpdateButtons();
}

bool TGridDBTableView::CanRun(ui::TGridNavigatorButton button) const {
  const TDataSet* ds = DataSet();
  const bool editing = ds != nullptr && (ds->State() == dsEdit || ds->State() == dsInsert);
  const bool any = ds != nullptr && model_->rowCount() > 0;
  const QModelIndex current = rowsView_->currentIndex();
  switch (button) {
    case ui::gnbFirst:
    case ui::gnbPriorPage:
    case ui::gnbPrior:
      // With no focus, any row counts as reachable; otherwise a row must exist above. The next
      // three buttons need a row below instead.
      return any && (!current.isValid() || rowsView_->indexAbove(current).isValid());
    case ui::gnbNext:
    case ui::gnbNextPage:
    case ui::gnbLast:
      return any && (!current.isValid() || rowsView_->indexBelow(current).isValid());
    case ui::gnbCancel:
      return editing;
    case ui::gnbRefresh:
      return ds != nullptr && !editing;
    case ui::gnbSaveBookmark:
      return ds != nullptr && dataController_.FocusedRecordIndex() >= 0;
    case ui::gnbGotoBookmark:
      return ds != nullptr && hasBookmark_;
    default:
      return false;  // the grid never inserts, deletes, edits or posts
  }
}

void TGridDBTableView::Run(ui::TGridNavigatorButton button) {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !CanRun(button)) return;
  // Key field names are separated by semicolons; an empty list means bookmarks use the row index.
  const QString& keys = dataController_.KeyFieldNames();
  switch (button) {
    case ui::gnbFirst:
      GoToFirst();
      break;
    case ui::gnbPriorPage:
      GoBy(-rowsView_->RowsPerPage());
      break;
    case ui::gnbPrior:
      GoBy(-1);
      break;
    case ui::gnbNext:
      GoBy(1);
      break;
    case ui::gnbNextPage:
      GoBy(rowsView_->RowsPerPage());
      break;
    case ui::gnbLast:
      GoToLast();
      break;
    case ui::gnbCancel:
      ds->Cancel();
      break;
    case ui::gnbRefresh:
      ds->Refresh();
      break;
    case ui::gnbSaveBookmark: {
      // The key names the row across reloads; without one, its place must do.
      const int row = dataController_.FocusedRecordIndex();
      if (keys.isEmpty()) {
        bookmark_ = row;
      } else {
        QVariantList values;
        // Each key name is trimmed before lookup. A single key is stored bare, several as a list
        // in key order, which is what Locate receives with the same names.
        for (const QString& name : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts))
          values << ds->ValueAt(row, ds->FieldByName(name.trimmed())->Index());
        bookmark_ = values.size() == 1 ? values.first() : QVariant(values);
      }
      hasBookmark_ = true;
      break;
    }
    case ui::gnbGotoBookmark:
      if (keys.isEmpty())
        ds->SetRecNo(bookmark_.toInt() + 1);
      else
        ds->Locate(keys, bookmark_);
      break;
    default:
      break;
  }
}
