// TDataSet: the values of the rows and moving between them.
#include <QVariant>
#include <algorithm>
#include <numeric>

#include "platform/db/DataSet.h"
#include "platform/db/DataSetSupport.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"

using db::DataEvent;
using db::Value;
using db::detail::SplitNames;

// --- Values ---------------------------------------------------------------------------------

std::vector<Value> TDataSet::RowValues(uint32_t physicalRow) const {
  // This returns a copy of every column of one physical row, whatever the cursor and edit state.
  std::vector<Value> values;
  values.reserve(columns_.size());
  for (int c = 0; c < store_.ColumnCount(); ++c)
    values.push_back(store_.Get(static_cast<int>(physicalRow), c));
  return values;
}

Value TDataSet::ViewCell(int row, int column) const {
  // A row or column out of range yields a null Value. The row under the cursor in edit or insert
  // reads from buffer_, so grids show unposted changes.
  if (row < 0 || row >= RecordCount() || column < 0 || column >= store_.ColumnCount()) return Value();
  if (IsCurrentEditRow(row)) return buffer_[static_cast<size_t>(column)];
  return store_.Get(static_cast<int>(view_[static_cast<size_t>(row)]), column);
}

Value TDataSet::CurrentCell(int column) const {
  // An inactive or empty data set yields a null Value.
  if (!Active() || cursor_ < 0) return Value();
  return ViewCell(cursor_, column);
}

Value TDataSet::OldCell(int column) const {
  // In edit or insert this is the row as it was read at Edit. Otherwise it is the same as the
  // current value.
  if (Editing()) return oldRow_[static_cast<size_t>(column)];
  return CurrentCell(column);
}

void TDataSet::SetCurrentCell(TField* field, const Value& value) {
  const size_t column = static_cast<size_t>(field->column_);
  // Only the buffer changes, and the store keeps its row until Post.
  buffer_[column] = value;
  assigned_[column] = true;
  modified_ = true;
  Notify(DataEvent::FieldChanged, field);
}

Value TDataSet::CellAt(int row, int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldCount()) return Value();
  return ViewCell(row, fields_[static_cast<size_t>(fieldIndex)]->column_);
}

QVariant TDataSet::ValueAt(int row, int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldCount()) return QVariant();
  return fields_[static_cast<size_t>(fieldIndex)]->VariantOf(CellAt(row, fieldIndex));
}

bool TDataSet::IsNullAt(int row, int fieldIndex) const {
  return CellAt(row, fieldIndex).isNull;
}

QString TDataSet::DisplayTextAt(int row, int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldCount()) return QString();
  return fields_[static_cast<size_t>(fieldIndex)]->DisplayTextOf(CellAt(row, fieldIndex));
}

size_t TDataSet::SnapshotBytes() const {
  // dead_ is a vector<bool> that packs about one bit per row, hence capacity / 8 bytes.
  return store_.MemoryBytes() + view_.capacity() * sizeof(uint32_t) + dead_.capacity() / 8;
}

// --- Navigation ------------------------------------------------------------------------------

void TDataSet::Scroll(int target, int distance, bool bof, bool eof) {
  const int old = cursor_;
  // The target is clamped to the visible rows. Scrolled goes out only when the cursor actually
  // moved, carrying cursor - old, or 0 when distance is 0. AfterScroll fires either way.
  cursor_ = view_.empty() ? -1 : std::clamp(target, 0, RecordCount() - 1);
  bof_ = bof || view_.empty();
  eof_ = eof || view_.empty();
  if (cursor_ != old) Notify(DataEvent::Scrolled, nullptr, -1, distance != 0 ? cursor_ - old : 0);
  Fire(AfterScroll);
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  Scroll(0, 1, true, false);
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  Scroll(RecordCount() - 1, 1, false, true);
}

int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  const int old = cursor_;
  // The target is computed in 64 bits so that cursor + distance cannot overflow. Example: with 5
  // rows and the cursor at 3, MoveBy(4) gives target 7 > 4, so eof is set, the cursor goes to 4,
  // and the result is 1.
  const int64_t target = static_cast<int64_t>(cursor_) + distance;
  bool bof = bof_;
  bool eof = eof_;
  if (distance > 0) {
    bof = false;
    eof = target > RecordCount() - 1;
  } else if (distance < 0) {
    eof = false;
    bof = target < 0;
  }
  // std::max keeps the upper bound at least 0 on an empty view, because std::clamp needs lo <= hi.
  // A distance of 0 keeps the old bof and eof.
  Scroll(static_cast<int>(std::clamp<int64_t>(target, 0, std::max(0, RecordCount() - 1))), distance, bof,
         eof);
  return cursor_ - old;
}

void TDataSet::Next() {
  MoveBy(1);
}
void TDataSet::Prior() {
  MoveBy(-1);
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  // Nothing happens, and no events fire, when the view is empty or the clamped target is already
  // current. Example: RecNo 99 with 5 rows while on the fifth row.
  if (view_.empty() || std::clamp(recNo - 1, 0, RecordCount() - 1) == cursor_) return;
  CheckBrowseMode();
  Fire(BeforeScroll);
  Scroll(recNo - 1, 1, false, false);
}

bool TDataSet::Locate(const QString& fieldNames, const QVariant& value, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  const std::vector<int> columns = ColumnsOf(fieldNames);
  QVariantList wanted;
  // One field takes the value itself, while several take a list. A count mismatch or an unknown
  // field makes Locate return false without moving.
  if (columns.size() == 1)
    wanted << value;
  else
    wanted = value.toList();
  if (columns.empty() || wanted.size() != static_cast<qsizetype>(columns.size())) return false;
  std::vector<Value> targets;
  const QStringList names = SplitNames(fieldNames);
  for (size_t i = 0; i < columns.size(); ++i)
    targets.push_back(
        FieldByName(names[static_cast<qsizetype>(i)])->FromVariant(wanted[static_cast<qsizetype>(i)]));
  const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int row = 0; row < RecordCount(); ++row) {
    bool match = true;
    for (size_t i = 0; i < columns.size() && match; ++i) {
      const Value cell = ViewCell(row, columns[i]);
      const Value& target = targets[i];
      // Text with both sides non-null uses a prefix or whole-text comparison with the chosen case
      // sensitivity. Every other case goes through SameAs.
      if (store_.ColumnStorage(columns[i]) == db::Storage::Text && !cell.isNull && !target.isNull)
        match =
            (options & loPartialKey) ? cell.s.startsWith(target.s, cs) : cell.s.compare(target.s, cs) == 0;
      else
        match = cell.SameAs(target, store_.ColumnStorage(columns[i]));
    }
    if (!match) continue;
    // The scan runs in visible order, so the first match wins, and BeforeScroll fires only once a
    // match is found.
    Fire(BeforeScroll);
    Scroll(row, 1, false, false);
    return true;
  }
  return false;
}
