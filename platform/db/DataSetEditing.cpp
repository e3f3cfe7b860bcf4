// TDataSet: editing, posting, cancelling and deleting rows.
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

// --- Editing ------------------------------------------------------------------------------------

void TDataSet::Edit() {
  // Calling Edit while a row is already in edit or insert does nothing and fires no events. On an
  // empty view, Edit turns into Insert, and Insert runs its own checks.
  if (Editing()) return;
  CheckActive();
  if (view_.empty()) return Insert();
  CheckCanModify();
  Fire(BeforeEdit);
  // buffer_ receives a copy of the current physical row. oldRow_ keeps the row as it was read, so
  // Post can find it by its old key and skip columns whose value did not change.
  buffer_ = RowValues(view_[static_cast<size_t>(cursor_)]);
  oldRow_ = buffer_;
  // assigned_ marks each column set since Edit. On an update, Post considers only these columns.
  assigned_.assign(columns_.size(), false);
  modified_ = false;
  // The state changes before RecordChanged goes out, so links that redisplay already see dsEdit.
  SetState(dsEdit);
  Notify(DataEvent::RecordChanged);
  Fire(AfterEdit);
}

void TDataSet::Append() {
  BeginInsert(true);
}
void TDataSet::Insert() {
  BeginInsert(false);
}

void TDataSet::BeginInsert(bool append) {
  CheckActive();
  // CheckBrowseMode first posts or cancels any row still in edit, so only one row is ever in edit
  // or insert.
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  // The new row always goes at the end of the store, but its place in view_ differs. Example with
  // 5 rows and the cursor at 2: Insert lists it at position 2 and pushes the old row to 3, while
  // Append, or an empty view with cursor -1, lists it at 5.
  const int physical = store_.AppendRow();
  dead_.push_back(false);
  const int position = append || cursor_ < 0 ? RecordCount() : cursor_;
  view_.insert(view_.begin() + position, static_cast<uint32_t>(physical));
  cursor_ = position;
  bof_ = eof_ = false;
  insertPhysical_ = physical;
  ClearBuffers();
  // RowsInserted goes out before the state changes, so views already have a line at position when
  // the insert-state notifications reach them.
  Notify(DataEvent::RowsInserted, nullptr, position, 1);
  try {
    SetState(dsInsert);
    Fire(OnNewRecord);
    CopyMasterValues();
  } catch (...) {
    // The new row is taken back out only once the state has reached insert. Example: with 4 rows
    // and the new one at index 4 removed, the cursor becomes min(4, 3) = 3.
    if (Editing()) {
      // The new row never existed: take it back out.
      dead_[static_cast<size_t>(physical)] = true;
      const auto it = std::find(view_.begin(), view_.end(), static_cast<uint32_t>(physical));
      if (it != view_.end()) {
        const int removed = static_cast<int>(it - view_.begin());
        view_.erase(it);
        cursor_ = view_.empty() ? -1 : std::min(removed, RecordCount() - 1);
        // The state is set directly, and one NotifyState follows after RowsRemoved, so links see
        // the row gone before they see browse.
        state_ = dsBrowse;
        insertPhysical_ = -1;
        ClearBuffers();
        Notify(DataEvent::RowsRemoved, nullptr, removed, 1);
        NotifyState();
      }
    }
    throw;
  }
  // Modified is reset after OnNewRecord and the master copy, so values filled in there do not
  // count. A new row the operator never touched is then cancelled, not posted, by CheckBrowseMode.
  modified_ = false;
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::CopyMasterValues() {
  if (masterSource_ == nullptr || indexColumns_.empty()) return;
  std::vector<Value> values;
  const bool valid = MasterValues(values);
  // MasterValues returns true with no values when the link is incomplete, and then nothing is
  // copied. It returns false when the master has no row or a null value, and then the index
  // columns become null.
  if (values.empty() && valid) return;  // not linked
  for (size_t i = 0; i < indexColumns_.size(); ++i) {
    const int column = indexColumns_[i];
    buffer_[static_cast<size_t>(column)] = valid ? values[i] : Value();
    // The index columns are marked assigned, so an insert sends them even when they are null.
    assigned_[static_cast<size_t>(column)] = true;
    for (TField* field : fields_)
      if (field->column_ == column) Notify(DataEvent::FieldChanged, field);
  }
}

void TDataSet::UpdateRecord() {
  if (Editing()) Notify(DataEvent::UpdateData);
}

void TDataSet::CheckBrowseMode() {
  if (!Active()) return;
  // The notification goes out before this data set's own check, so detail data sets and links can
  // finish their edits first. UpdateRecord may then set fields, and with them modified_.
  Notify(DataEvent::CheckBrowseMode);
  if (!Editing()) return;
  UpdateRecord();
  if (modified_)
    Post();
  else
    Cancel();
}

void TDataSet::Post() {
  CheckActive();
  if (!Editing()) DatabaseError(QStringLiteral("O registro não está em edição nem em inclusão."));
  // Link edits are pulled in before BeforePost, so its handlers see them.
  UpdateRecord();
  Fire(BeforePost);
  // A BeforePost handler may have cancelled or posted the row. In that case Post returns quietly.
  if (!Editing()) return;  // a handler cancelled
  for (TField* field : fields_) {
    // Read-only and autoincrement fields are exempt from the required check, because their values
    // come from the database.
    if (!field->Required() || field->ReadOnly() || field->DataType() == ftAutoInc) continue;
    if (CurrentCell(field->column_).isNull)
      DatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()));
  }
  const bool inserting = state_ == dsInsert;
  std::vector<int> written;
  for (size_t c = 0; c < columns_.size(); ++c) {
    const db::ColumnDef& def = columns_[c];
    if (!def.updatable || def.type == ftAutoInc) continue;
    const TField* field = nullptr;
    for (TField* f : fields_)
      if (f->column_ == static_cast<int>(c)) field = f;
    // A column is written only when it is updatable, is not autoincrement, and has a bound field
    // carrying pfInUpdate. When several fields share a column, the last one decides.
    if (field == nullptr || !(field->ProviderFlags() & pfInUpdate)) continue;
    // On an update, a column the operator never assigned is skipped. On an insert, an unassigned
    // column is skipped only when null, so a non-null default still goes out.
    if (!assigned_[c] && (inserting ? buffer_[c].isNull : true)) continue;
    // On an update, a column assigned back to its old value is skipped as well. An update left
    // with no written columns never reaches the database, yet it still returns the row to browse.
    if (!inserting && buffer_[c].SameAs(oldRow_[c], store_.ColumnStorage(static_cast<int>(c)))) continue;
    written.push_back(static_cast<int>(c));
  }
  // The write works on a copy, so a failing InternalInsert or InternalUpdate leaves buffer_ intact
  // for a retry.
  std::vector<Value> row = buffer_;
  if (inserting)
    InternalInsert(row, written);
  else if (!written.empty())
    InternalUpdate(oldRow_, row, written);

  // The database has the row: from here on nothing can fail.
  const uint32_t physical =
      inserting ? static_cast<uint32_t>(insertPhysical_) : view_[static_cast<size_t>(cursor_)];
  // The row as the database gave it back, including its id and defaults, replaces the snapshot
  // row.
  for (size_t c = 0; c < columns_.size(); ++c)
    store_.Set(static_cast<int>(physical), static_cast<int>(c), row[c]);
  // The view is rebuilt when an insert happens under any sort key, when a written column is a sort
  // key, or when the row no longer matches the master filter. Without sort keys, an inserted row
  // keeps the position it was listed at.
  bool moved = false;
  for (const SortKey& key : sortKeys_)
    moved = moved || inserting || std::find(written.begin(), written.end(), key.column) != written.end();
  if (!lastMasterValues_.empty() && !RowMatches(physical, indexColumns_, lastMasterValues_)) moved = true;
  const int row0 = cursor_;
  state_ = dsBrowse;
  insertPhysical_ = -1;
  ClearBuffers();
  if (moved) {
    RebuildView();
    const auto it = std::find(view_.begin(), view_.end(), physical);
    // A row the rebuilt view no longer shows leaves the cursor at the same index, clamped to the
    // last row.
    cursor_ = it != view_.end() ? static_cast<int>(it - view_.begin())
                                : (view_.empty() ? -1 : std::min(row0, RecordCount() - 1));
  }
  NotifyState();
  if (moved)
    Notify(DataEvent::DataSetChanged);
  else
    Notify(DataEvent::RowChanged, nullptr, cursor_, 1);
  Fire(AfterPost);
}

// A BeforeCancel handler may have ended the edit itself, which is why Editing is checked again.
void TDataSet::Cancel() {
  if (!Editing()) return;
  Fire(BeforeCancel);
  if (!Editing()) return;
  const bool inserting = state_ == dsInsert;
  const int position = cursor_;
  state_ = dsBrowse;
  ClearBuffers();
  if (inserting) {
    // A cancelled insert stays in the store, marked dead so that RebuildView skips it.
    dead_[static_cast<size_t>(insertPhysical_)] = true;
    insertPhysical_ = -1;
    view_.erase(view_.begin() + position);
    cursor_ = view_.empty() ? -1 : std::min(position, RecordCount() - 1);
    bof_ = eof_ = view_.empty();
    Notify(DataEvent::RowsRemoved, nullptr, position, 1);
  }
  NotifyState();
  // After an edit, RecordChanged lets links show the stored values again in place of the dropped
  // ones.
  if (!inserting) Notify(DataEvent::RecordChanged);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) return Cancel();
  if (view_.empty())
    DatabaseError(QStringLiteral("Não há registro para excluir: o conjunto de dados está vazio."));
  CheckCanModify();
  // Only the notification goes out here. This row's own pending edit is not posted, and its
  // oldRow_ supplies the key.
  Notify(DataEvent::CheckBrowseMode);
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  // A BeforeDelete or BeforeScroll handler may have emptied the view, in which case Delete returns
  // with nothing done.
  if (view_.empty() || cursor_ < 0) return;
  const uint32_t physical = view_[static_cast<size_t>(cursor_)];
  const std::vector<Value> row = state_ == dsEdit ? oldRow_ : RowValues(physical);
  // A row another program deleted already leaves the list too, and the operator is told.
  const bool deleted = InternalDelete(row);
  const int position = cursor_;
  const bool wasEditing = Editing();
  dead_[physical] = true;
  view_.erase(view_.begin() + position);
  cursor_ = view_.empty() ? -1 : std::min(position, RecordCount() - 1);
  bof_ = eof_ = view_.empty();
  state_ = dsBrowse;
  ClearBuffers();
  Notify(DataEvent::RowsRemoved, nullptr, position, 1);
  if (wasEditing) NotifyState();
  if (!deleted)
    DatabaseError(QStringLiteral(
        "O registro já tinha sido excluído por outro usuário ou programa; ele foi retirado da lista."));
  Fire(AfterDelete);
  Fire(AfterScroll);
}
