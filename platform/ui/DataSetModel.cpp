/*
 * Keeps a Qt table model in step with a data set. A private TDataLink subclass receives the data
 * set's notices and forwards each one to a model method. That method either resets the whole model
 * (Reload) or emits the finer row, cell and header signals. The model caches the visible fields in
 * columns_, the row count in rows_ and the cursor row it last reported in lastCursor_. Each notice
 * brings these up to date before CursorCheck compares the live cursor with lastCursor_. Reads go
 * by row index; writes move the cursor, enter edit state and set the field inside RunHandler.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/EventGuard.h"

namespace ui {

// The model's link to its data source; passes each notice on to the model.
class DataSetModel::Link : public TDataLink {
 public:
  explicit Link(DataSetModel& model) : model_(model) {}

 protected:
  // Opening or closing changes columns and rows wholesale; while inactive DataSet() is null, so
  // Reload leaves an empty model.
  void ActiveChanged() override { model_.Reload(); }
  void EditingChanged() override {
    model_.IndicatorChanged(model_.CursorRow());
    emit model_.EditingChanged();
    model_.CursorCheck();
  }
  void DataSetChanged() override { model_.Reload(); }
  void DataSetScrolled(int /*distance*/) override { model_.CursorCheck(); }
  void LayoutChanged() override { model_.LayoutChanged(); }
  void RecordChanged(TField* field) override { model_.RecordChanged(field); }
  // Both notices come before the data set posts or moves, so the open cell editor's text reaches
  // the field in time.
  void UpdateData() override { CommitEditor(); }
  void CheckBrowseMode() override { CommitEditor(); }
  void RowsInserted(int first, int count) override { model_.RowsInserted(first, count); }
  void RowsRemoved(int first, int count) override { model_.RowsRemoved(first, count); }
  void RowChanged(int row) override { model_.RowChanged(row); }

 private:
  void CommitEditor() {
    // CommitPending is optional: when nothing installed it, there is no editor to write.
    if (model_.CommitPending) model_.CommitPending();
  }

  DataSetModel& model_;
};

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent), link_(std::make_unique<Link>(*this)) {}

DataSetModel::~DataSetModel() = default;

TDataSource* DataSetModel::DataSource() const {
  return link_->DataSource();
}

void DataSetModel::SetDataSource(TDataSource* source) {
  // Setting the same source again would otherwise reset the model and lose the views' state for
  // nothing.
  if (source == link_->DataSource()) return;
  link_->SetDataSource(source);
  Reload();
}

TDataSet* DataSetModel::DataSet() const {
  // An inactive link answers null, so every reader sees a closed data set as empty.
  return link_->Active() ? link_->DataSet() : nullptr;
}

void DataSetModel::SetEditable(bool editable) {
  if (editable == editable_) return;
  editable_ = editable;
  // Editability changes every cell's flags, so all cells are reported changed; on an empty model
  // index(rows_ - 1, ...) would be invalid, hence the guard.
  if (rows_ > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(rows_ - 1, FieldColumnCount() - 1));
}

void DataSetModel::SetTitleAlignment(Qt::Alignment alignment) {
  titleAlignment_ = alignment;
  if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, FieldColumnCount() - 1);
}

TField* DataSetModel::ColumnField(int column) const {
  // Out-of-range columns, -1 included, give null; with 3 columns, column 3 is null.
  return column >= 0 && column < FieldColumnCount() ? columns_[static_cast<size_t>(column)] : nullptr;
}

int DataSetModel::ColumnOfField(const TField* field) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == field) return static_cast<int>(i);
  return -1;
}

int DataSetModel::CursorRow() const {
  const TDataSet* ds = DataSet();
  return ds != nullptr ? ds->CurrentRow() : -1;
}

std::vector<TField*> DataSetModel::VisibleFields() const {
  std::vector<TField*> fields;
  if (const TDataSet* ds = DataSet()) {
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (TField* field = ds->Fields(i); field->Visible()) fields.push_back(field);
  }
  return fields;
}

void DataSetModel::Reload() {
  beginResetModel();
  columns_ = VisibleFields();
  const TDataSet* ds = DataSet();
  rows_ = ds != nullptr ? ds->RecordCount() : 0;
  // Re-read so that the next CursorCheck compares against the reloaded data, not a row number from
  // before the reset.
  lastCursor_ = CursorRow();
  endResetModel();
  emit ColumnsChanged();
  // Emitted even when the row number is unchanged, since the reset cleared the views' current
  // index.
  emit CursorMoved(lastCursor_);
}

void DataSetModel::LayoutChanged() {
  // Labels, formats and widths change often while a window sets its fields up; only a
  // different set of columns needs a reset.
  if (VisibleFields() != columns_) return Reload();
  // Same fields in the same order: only header and cell contents are refreshed, keeping scroll and
  // selection.
  if (!columns_.empty()) {
    emit headerDataChanged(Qt::Horizontal, 0, FieldColumnCount() - 1);
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, FieldColumnCount() - 1));
  }
  emit ColumnsChanged();
}

void DataSetModel::RowsInserted(int first, int count) {
  if (count <= 0) return;
  // Raised only across begin/endInsertRows, so slots reacting to rowsInserted see ChangingRows()
  // true.
  ++changingRows_;
  // The range is inclusive: first 5, count 2 inserts rows 5 and 6.
  beginInsertRows({}, first, first + count - 1);
  rows_ += count;
  endInsertRows();
  --changingRows_;
  // The view's current row moved down with the rows put before it, while the cursor
  // may have stayed at its number (a row inserted at the cursor): follow it again.
  if (lastCursor_ >= first) lastCursor_ += count;
  // With the cursor left at row 5 after lastCursor_ moved to 7, this reports CursorMoved(5).
  CursorCheck();
}

void DataSetModel::RowsRemoved(int first, int count) {
  if (count <= 0) return;
  ++changingRows_;
  beginRemoveRows({}, first, first + count - 1);
  rows_ -= count;
  endRemoveRows();
  --changingRows_;
  // Removing first 3, count 2: a cursor at 6 becomes 4, one at 3 or 4 becomes -1 so any live row
  // is reported next, and one at 2 is unchanged.
  if (lastCursor_ >= first + count)
    lastCursor_ -= count;
  else if (lastCursor_ >= first)
    lastCursor_ = -1;
  CursorCheck();
}

void DataSetModel::RowChanged(int row) {
  // Notices for rows the model does not hold yet are ignored, but the cursor is still checked.
  if (row >= 0 && row < rows_ && !columns_.empty())
    emit dataChanged(index(row, 0), index(row, FieldColumnCount() - 1));
  CursorCheck();
}

// Only the cursor row is refreshed; a null field means the whole record, and a field without a
// column (hidden) needs nothing.
void DataSetModel::RecordChanged(TField* field) {
  const int row = CursorRow();
  if (row < 0 || row >= rows_ || columns_.empty()) return;
  const int column = field != nullptr ? ColumnOfField(field) : -1;
  if (field != nullptr && column < 0) return;
  if (column >= 0)
    emit dataChanged(index(row, column), index(row, column));
  else
    emit dataChanged(index(row, 0), index(row, FieldColumnCount() - 1));
}

void DataSetModel::CursorCheck() {
  const int row = CursorRow();
  if (row == lastCursor_) return;
  const int previous = lastCursor_;
  lastCursor_ = row;
  // IndicatorChanged skips -1 and rows past the end, so a first or lost cursor repaints only once.
  IndicatorChanged(previous);
  IndicatorChanged(row);
  emit CursorMoved(row);
}

void DataSetModel::IndicatorChanged(int row) {
  // Not headerDataChanged: that makes the row header measure hundreds of its sections
  // again, on every cursor move.
  if (row >= 0 && row < rows_) emit IndicatorMoved();
}

bool DataSetModel::IsBoolean(const TField* field) const {
  return field->DataType() == ftBoolean;
}

bool DataSetModel::CanWrite(const TField* field) const {
  const TDataSet* ds = DataSet();
  // All must hold: the model's switch, an open data set, data set and field both modifiable, and a
  // link that is not read-only.
  return editable_ && ds != nullptr && ds->CanModify() && field->CanModify() && !link_->ReadOnly();
}

bool DataSetModel::MoveCursorTo(int row) {
  TDataSet* ds = DataSet();
  if (ds == nullptr || row < 0 || row >= ds->RecordCount()) return false;
  // The move is relative: from row 2 to row 5 it is MoveBy(3).
  if (ds->CurrentRow() != row) ds->MoveBy(row - ds->CurrentRow());
  // A move stopped short, for instance by a record that could not post, answers false instead of
  // writing into the wrong row.
  return ds->CurrentRow() == row;
}

bool DataSetModel::WriteCell(const QModelIndex& index, const QVariant& value) {
  TField* field = ColumnField(index.column());
  // The cursor must be on the row before Edit, since edit state applies to the current record.
  if (field == nullptr || !CanWrite(field) || !MoveCursorTo(index.row())) return false;
  if (!link_->Edit()) return false;
  // Booleans skip text conversion, so a checkbox tick never meets the field's text parsing.
  if (value.typeId() == QMetaType::Bool) {
    field->SetAsBoolean(value.toBool());
    return true;
  }
  // Only conversion errors are reworded; any other refusal from the field passes through
  // unchanged.
  try {
    field->SetText(value.toString());
  } catch (const EConvertError&) {
    // The operator reads the refusal in the language of the window, naming the column.
    throw EConvertError(QStringLiteral("'%1' não é um valor válido para %2")
                            .arg(rtl::Trim(value.toString()), field->DisplayLabel()));
  }
  return true;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FieldColumnCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  const TDataSet* ds = DataSet();
  const TField* field = ColumnField(index.column());
  const int row = index.row();
  // Between a notice and our catching up the counts may differ for a moment.
  if (ds == nullptr || field == nullptr || row < 0 || row >= rows_ || row >= ds->RecordCount()) return {};
  const int fieldIndex = field->Index();
  switch (role) {
    case Qt::DisplayRole:
      // Booleans show no text; the checkbox from CheckStateRole draws them.
      return IsBoolean(field) ? QVariant() : QVariant(ds->DisplayTextAt(row, fieldIndex));
    case Qt::EditRole:
      // Null and zero both read as false.
      if (IsBoolean(field)) return !ds->IsNullAt(row, fieldIndex) && ds->CellAt(row, fieldIndex).i != 0;
      return field->TextOf(ds->CellAt(row, fieldIndex), false);
    case Qt::CheckStateRole:
      if (!IsBoolean(field)) return {};
      return !ds->IsNullAt(row, fieldIndex) && ds->CellAt(row, fieldIndex).i != 0 ? Qt::Checked
                                                                                  : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(QtAlignment(field->Alignment()));
    case Qt::AccessibleTextRole:
      // Screen readers get the boolean's display text instead of a bare check state.
      return IsBoolean(field) ? QVariant(field->DisplayTextOf(ds->CellAt(row, fieldIndex)))
                              : QVariant(ds->DisplayTextAt(row, fieldIndex));
    default:
      return {};
  }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    const TField* field = ColumnField(section);
    if (field == nullptr) return {};
    if (role == Qt::DisplayRole) return field->DisplayLabel();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(titleAlignment_);
    return {};
  }
  // Only the cursor row gets a mark; other rows get an empty title so the header stays blank.
  if (role != Qt::DisplayRole || section != CursorRow())
    return role == Qt::DisplayRole ? QString() : QVariant();
  // The classic indicator: arrow on the current row, I-beam while editing, star inserting.
  switch (link_->DataSource()->State()) {
    case dsEdit:
      return QStringLiteral("I");
    case dsInsert:
      return QStringLiteral("*");
    default:
      return QStringLiteral("\u25B6");
  }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  const TField* field = ColumnField(index.column());
  if (field == nullptr) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // A writable cell is either checkable (boolean) or editable (text), never both.
  if (CanWrite(field)) flags |= IsBoolean(field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  QVariant written = value;
  // The check state becomes a bool, so WriteCell takes its boolean path.
  if (role == Qt::CheckStateRole)
    written = QVariant(value.toInt() == Qt::Checked);
  else if (role != Qt::EditRole)
    return false;
  bool done = false;
  // A refusal thrown by WriteCell leaves done false, so the view keeps the old value.
  RunHandler([&] { done = WriteCell(index, written); });
  return done;
}

}  // namespace ui
