// Sorting, grouping, filtering and expanding, as the operator or the code asks.

#include <QPointer>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/ui/GridFilterPopup.h"
#include "platform/ui/GridGroupBox.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridRows.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewSupport.h"

using ui::grid::Contains;
using ui::grid::Erase;

// Copies each group node's open state from the tree view into the row set, writing only where the
// two differ. RowsChanged calls this before a rebuild so that RestoreExpanded can reopen the same
// nodes afterwards.
void TGridDBTableView::CaptureExpanded() {
  const auto& nodes = rows_->Nodes();
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    const bool open = rowsView_->isExpanded(model_->IndexOfNode(i));
    if (open != nodes[i].expanded) rows_->SetExpanded(i, open);
  }
}

// Only opens nodes. A node whose stored flag is false is left as the rebuilt view shows it.
void TGridDBTableView::RestoreExpanded() {
  const auto& nodes = rows_->Nodes();
  for (uint32_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].expanded) rowsView_->setExpanded(model_->IndexOfNode(i), true);
}

// Collects the ancestors from the innermost outward, then expands them from the root down, so each
// parent is open before its child. Example: a row under group B, which sits under group A, gives
// chain = [B, A], and A is expanded before B.
void TGridDBTableView::ExpandTo(const QModelIndex& index) {
  std::vector<QModelIndex> chain;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (!rowsView_->isExpanded(*it)) rowsView_->expand(*it);
}

void TGridDBTableView::ExpandAll() {
  rowsView_->expandAll();
  UpdateNavigator();
}

void TGridDBTableView::CollapseAll() {
  // The stored flags are cleared as well, so they match the collapsed view at once instead of
  // waiting for the next CaptureExpanded.
  rowsView_->collapseAll();
  const auto& nodes = rows_->Nodes();
  for (uint32_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].expanded) rows_->SetExpanded(i, false);
  UpdateNavigator();
}

void TGridDBTableView::ClearSorting() {
  // A grouped column keeps its order, because RowsChanged reads that order as the group's
  // direction.
  for (TGridColumn* column : sorted_)
    if (!Contains(grouped_, column)) column->sortOrder_ = soNone;
  sorted_.clear();
  RowsChanged(false);
}

void TGridDBTableView::ClearGrouping() {
  // Ungroups from the deepest level upward. A visual index of -1 leaves the header order as it is.
  // The update lock turns the rebuild of each UngroupColumn call into a single rebuild in
  // EndUpdate.
  BeginUpdate();
  while (!grouped_.empty()) UngroupColumn(grouped_.back(), -1);
  EndUpdate();
}

void TGridDBTableView::ClearFiltering() {
  // Any rebuild requested while the filters are cleared waits under the lock and runs once in
  // EndUpdate.
  BeginUpdate();
  for (TGridColumn* column : columns_) column->ClearFilter();
  EndUpdate();
}

// --- Operator's actions ------------------------------------------------------------------------

void TGridDBTableView::SetColumnSort(TGridColumn* column, TGridSortOrder order, bool keepOthers) {
  // A grouped column always keeps a direction, so soNone becomes ascending here. The column is
  // never added to sorted_, since RowsChanged takes its order from grouped_.
  if (Contains(grouped_, column)) {
    column->sortOrder_ = order == soNone ? soAscending : order;
    RowsChanged(false);
    return;
  }
  // Without keepOthers, every other sort key is reset and dropped. The column itself keeps its
  // entry only if it was already sorted.
  if (!keepOthers) {
    for (TGridColumn* other : sorted_)
      if (other != column) other->sortOrder_ = soNone;
    const bool had = Contains(sorted_, column);
    sorted_.clear();
    if (had) sorted_.push_back(column);
  }
  // soNone removes the key, and a new order is appended, so sort keys run in the order they were
  // added. Example: click A, then Shift-click B, gives sorted_ = [A, B], and rows sort by A, then
  // within A by B.
  if (order == soNone)
    Erase(sorted_, column);
  else if (!Contains(sorted_, column))
    sorted_.push_back(column);
  column->sortOrder_ = order;
  header_->viewport()->update();
  RowsChanged(false);
}

void TGridDBTableView::SortClicked(int logical, Qt::KeyboardModifiers modifiers) {
  if (!optionsCustomize_.ColumnSorting || logical < 0 || logical >= ColumnCount()) return;
  TGridColumn* column = columns_[static_cast<size_t>(logical)];
  // Ctrl removes only this column's key and keeps the others.
  if (modifiers & Qt::ControlModifier) {
    SetColumnSort(column, soNone, true);
    return;
  }
  const bool sorted = Contains(sorted_, column);
  // A column already sorted ascending turns descending. Any other state turns ascending, so
  // repeated clicks alternate ascending, descending, ascending. Shift keeps the other keys.
  const TGridSortOrder next = sorted && column->sortOrder_ == soAscending ? soDescending : soAscending;
  SetColumnSort(column, next, (modifiers & Qt::ShiftModifier) != 0);
}

void TGridDBTableView::GroupColumn(TGridColumn* column, int level) {
  // Removing the column first makes regrouping an already grouped column a move. The level is
  // clamped after the removal, so an oversized level appends. Example: two grouped columns and
  // level 5 give level 2, the end of the list.
  Erase(grouped_, column);
  Erase(sorted_, column);
  level = std::clamp(level, 0, GroupedColumnCount());
  grouped_.insert(grouped_.begin() + level, column);
  // A grouped column needs a direction; an unsorted one starts ascending.
  if (column->sortOrder_ == soNone) column->sortOrder_ = soAscending;
  UpdateSection(column);
  RowsChanged(false);
}

void TGridDBTableView::UngroupColumn(TGridColumn* column, int visualIndex) {
  Erase(grouped_, column);
  column->sortOrder_ = soNone;
  UpdateSection(column);
  const int logical = LogicalOf(column);
  // visualIndex is an insertion point counted before the section leaves its place. Moving right
  // therefore needs one less. Example: from 2 to an insertion point of 5 gives to = 4. The result
  // is clamped into the header's range.
  if (visualIndex >= 0 && logical >= 0) {
    const int from = header_->visualIndex(logical);
    const int to = std::clamp(visualIndex > from ? visualIndex - 1 : visualIndex, 0, header_->count() - 1);
    if (from != to) header_->moveSection(from, to);
  }
  RowsChanged(false);
}

// Hit test against the widget's rectangle grown by slack pixels on every side. A hidden widget
// never counts as hit.
bool TGridDBTableView::Over(QWidget* widget, const QPoint& globalPos, int slack) const {
  return widget->isVisible() &&
         widget->rect().adjusted(-slack, -slack, slack, slack).contains(widget->mapFromGlobal(globalPos));
}

void TGridDBTableView::SectionDropped(int logical, const QPoint& globalPos) {
  if (logical < 0 || logical >= ColumnCount()) return;
  TGridColumn* column = columns_[static_cast<size_t>(logical)];
  // Only a column bound to a field (field_ >= 0) can be grouped. A drop on the group box ends here
  // either way and does not reorder the header.
  if (optionsCustomize_.ColumnGrouping && Over(groupBox_, globalPos)) {
    if (column->field_ >= 0) GroupColumn(column, groupBox_->LevelAt(groupBox_->mapFromGlobal(globalPos).x()));
    return;
  }
  // The header's height is the slack, so a drop somewhat above or below the header still reorders.
  // The decrement adjusts the insertion point the same way UngroupColumn does.
  if (optionsCustomize_.ColumnMoving && Over(header_, globalPos, header_->height())) {
    const int from = header_->visualIndex(logical);
    int to = header_->VisualInsertAt(header_->viewport()->mapFromGlobal(globalPos).x());
    if (to > from) --to;
    if (to != from) header_->moveSection(from, to);
  }
}

void TGridDBTableView::GroupItemClicked(int level) {
  if (!optionsCustomize_.ColumnSorting || level < 0 || level >= GroupedColumnCount()) return;
  TGridColumn* column = grouped_[static_cast<size_t>(level)];
  // Flips the group's direction: descending becomes ascending, and anything else becomes
  // descending.
  column->sortOrder_ = column->sortOrder_ == soDescending ? soAscending : soDescending;
  RowsChanged(false);
}

void TGridDBTableView::GroupItemDropped(int level, const QPoint& globalPos) {
  if (level < 0 || level >= GroupedColumnCount()) return;
  TGridColumn* column = grouped_[static_cast<size_t>(level)];
  if (Over(groupBox_, globalPos)) {
    // Same insertion-point adjustment as for header sections. Example: level 0 dropped at
    // insertion point 3 moves to level 2.
    int to = groupBox_->LevelAt(groupBox_->mapFromGlobal(globalPos).x());
    if (to > level) --to;
    if (to != level) GroupColumn(column, to);
    return;
  }
  // A drop outside the group box ungroups. Over the header, the column lands at the drop point;
  // elsewhere, -1 keeps its header position.
  const int visual = Over(header_, globalPos, header_->height())
                         ? header_->VisualInsertAt(header_->viewport()->mapFromGlobal(globalPos).x())
                         : -1;
  UngroupColumn(column, visual);
}

void TGridDBTableView::ShowFilter(int logical) {
  if (!optionsCustomize_.ColumnFiltering || logical < 0 || logical >= ColumnCount()) return;
  TGridColumn* column = columns_[static_cast<size_t>(logical)];
  if (column->field_ < 0 || DataSet() == nullptr) return;
  // The choices are the distinct groups of the field's values. The blank group becomes the
  // hasBlanks flag instead of an entry among the texts.
  ui::GridKeys& keys = rows_->Keys(column->field_);
  ui::GridFilterPopup::Choice choice;
  for (uint32_t group : rows_->FilterChoices(column->field_)) {
    if (group == keys.BlankGroup())
      choice.hasBlanks = true;
    else
      choice.values << keys.GroupText(group);
  }
  choice.filtered = column->filtered_;
  choice.checked = column->filterValues_;
  choice.blanksChecked = column->filterBlanks_;
  // Only one filter popup stays open; the previous one is closed first.
  if (filterPopup_) filterPopup_->close();
  auto* popup = new ui::GridFilterPopup(choice, this);
  // The QPointer lets the apply handler do nothing if the column is gone by the time the operator
  // applies.
  QPointer<TGridColumn> target(column);
  popup->OnApply = [target](const ui::GridFilterPopup::Result& result) {
    if (!target) return;
    if (result.filtered)
      target->SetFilter(QStringList(result.values.begin(), result.values.end()), result.blanks);
    else
      target->ClearFilter();
  };
  // The popup opens just below the clicked section's header, at the section's left edge.
  popup->move(
      header_->viewport()->mapToGlobal(QPoint(header_->sectionViewportPosition(logical), header_->height())));
  filterPopup_ = popup;
  popup->show();
}
