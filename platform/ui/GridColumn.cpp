// A column of the table view: its binding, title, place, sort, group and filter.

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridView.h"

// --- TGridColumn ----------------------------------------------------------------------------

TGridColumn::TGridColumn(TGridDBTableView* view) : TComponent(view), view_(view) {
  // Each new column appends itself to its view's list, so the view always holds every live column.
  view_->columns_.push_back(this);
  view_->ColumnsChanged();
}

TGridColumn::~TGridColumn() {
  // Leaves the view's column list on destruction, unless the view pointer was already cleared.
  if (view_ != nullptr) view_->RemoveColumn(this);
}

void TGridColumn::NameChanged() {
  setObjectName(Name());
}

void TGridColumn::SetFieldName(const QString& name) {
  fieldName_ = name;
  // Binding changes which field this column reads, so the rows are rebuilt after it.
  view_->BindFields();
  view_->RowsChanged(true);
}

TField* TGridColumn::Field() const {
  const TDataSet* ds = view_->DataSet();
  // field_ is a position in the dataset's field list. -1, or a position past the end after the
  // fields change, gives null.
  return ds != nullptr && field_ >= 0 && field_ < ds->FieldCount() ? ds->Fields(field_) : nullptr;
}

QString TGridColumn::Caption() const {
  // The caption falls back from an explicit caption to the field's display label, then to the bare
  // field name.
  if (!caption_.isEmpty()) return caption_;
  if (TField* field = Field()) return field->DisplayLabel();
  return fieldName_;
}

void TGridColumn::SetCaption(const QString& caption) {
  caption_ = caption;
  view_->ColumnsChanged();
  view_->RowsChanged(false);
}

void TGridColumn::SetHeaderAlignmentHorz(TAlignment alignment) {
  headerAlignment_ = alignment;
  view_->ColumnsChanged();
  view_->RowsChanged(false);
}

void TGridColumn::SetWidth(int width) {
  // Widths are at least 1 pixel. Setting one by hand turns automatic width off.
  width_ = std::max(1, width);
  autoWidth_ = false;
  view_->UpdateSection(this);
}

void TGridColumn::SetVisible(bool visible) {
  visible_ = visible;
  view_->UpdateSection(this);
}

int TGridColumn::Index() const {
  // This is the visual place in the header, which differs from the creation order once sections
  // move.
  return view_->header_->visualIndex(view_->LogicalOf(this));
}

void TGridColumn::SetIndex(int index) {
  const int from = Index();
  // Out-of-range targets are clamped: with 4 columns, SetIndex(9) moves the column to place 3.
  const int to = std::clamp(index, 0, view_->ColumnCount() - 1);
  if (from != to) view_->header_->moveSection(from, to);
}

void TGridColumn::SetSortOrder(TGridSortOrder order) {
  view_->SetColumnSort(this, order, true);
}

int TGridColumn::SortIndex() const {
  const auto it = std::find(view_->sorted_.begin(), view_->sorted_.end(), this);
  // The position in the view's sort list, i.e. the sort priority, or -1 when the column is not
  // sorted.
  return it == view_->sorted_.end() ? -1 : static_cast<int>(it - view_->sorted_.begin());
}

int TGridColumn::GroupIndex() const {
  const auto it = std::find(view_->grouped_.begin(), view_->grouped_.end(), this);
  return it == view_->grouped_.end() ? -1 : static_cast<int>(it - view_->grouped_.begin());
}

void TGridColumn::SetGroupIndex(int index) {
  if (index < 0) {
    // A negative index only ungroups a column that is grouped, so an ungrouped column causes no
    // refresh.
    if (GroupIndex() >= 0) view_->UngroupColumn(this, -1);
  } else {
    view_->GroupColumn(this, index);
  }
}

QStringList TGridColumn::FilterValues() const {
  // The set has no order, so a sorted copy is returned to give callers a stable list.
  QStringList values(filterValues_.begin(), filterValues_.end());
  values.sort();
  return values;
}

void TGridColumn::SetFilter(const QStringList& values, bool blanks) {
  // The column counts as filtered even with an empty list. Duplicate values collapse in the set.
  filtered_ = true;
  filterValues_ = QSet<QString>(values.begin(), values.end());
  filterBlanks_ = blanks;
  view_->RowsChanged(false);
}

void TGridColumn::ClearFilter() {
  // Returns early so that clearing an unfiltered column does not rebuild the rows.
  if (!filtered_) return;
  filtered_ = false;
  filterValues_.clear();
  filterBlanks_ = false;
  view_->RowsChanged(false);
}
