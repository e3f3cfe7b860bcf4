/*
 * A data set that keeps its rows in a RowStore with column definitions, a view of visible row
 * indexes and a cursor into that view. Open asks the subclass's InternalOpen to fill the store and
 * columns, binds fields to columns (created ones, or the persistent ones added with AddField) and
 * builds the view; Close clears that state and calls InternalClose. Each change is broadcast to
 * the attached data sources through Notify. Created fields are deleted on close, while persistent
 * fields only lose their column and stay listed.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <numeric>

#include "platform/db/DataSetSupport.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"

using db::DataEvent;
using db::Value;
using db::detail::SplitNames;

namespace {

// Auto-number and integer count as one kind, so a mismatch between them needs no conversion.
bool SameInt(TFieldType a, TFieldType b) {
  return (a == ftAutoInc || a == ftInteger) && (b == ftAutoInc || b == ftInteger);
}

// Every type not listed, ftWideString included, gets a wide-string field.
TField* CreateField(TComponent* owner, TFieldType type) {
  switch (type) {
    case ftAutoInc:
      return new TAutoIncField(owner);
    case ftInteger:
      return new TIntegerField(owner);
    case ftBCD:
      return new TBCDField(owner);
    case ftFloat:
      return new TFloatField(owner);
    case ftDateTime:
      return new TDateTimeField(owner);
    case ftBoolean:
      return new TBooleanField(owner);
    default:
      return new TWideStringField(owner);
  }
}

}  // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
  DetachEverything();
}

void TDataSet::DetachEverything() {
  masterLink_.reset();
  masterSource_ = nullptr;
  state_ = dsInactive;
  view_.clear();
  cursor_ = -1;
  // Loops run over copies, so a source or field may leave the list while the loop is running.
  for (TDataSource* source : std::vector<TDataSource*>(sources_)) source->DataSetDestroyed();
  sources_.clear();
  for (TField* field : std::vector<TField*>(fields_)) {
    if (field->persistent_) continue;
    field->dataSet_ = nullptr;
    delete field;
  }
  // Persistent fields are never deleted here; they are only unbound.
  for (TField* field : persistent_) {
    field->dataSet_ = nullptr;
    field->column_ = -1;
  }
  fields_.clear();
  aggFields_.clear();
  persistent_.clear();
}

void TDataSet::DatabaseError(const QString& message) const {
  // Always throws; callers use it as a call that does not return.
  throw EDatabaseError(message);
}

void TDataSet::CheckActive() const {
  if (!Active())
    DatabaseError(
        QStringLiteral("Operação não permitida: o conjunto de dados '%1' está fechado.").arg(Name()));
}

bool TDataSet::CanModify() const {
  // Writable only while open and when the subclass gives no read-only reason.
  return Active() && ReadOnlyReason().isEmpty();
}

void TDataSet::CheckCanModify() const {
  CheckActive();
  const QString reason = ReadOnlyReason();
  if (!reason.isEmpty()) DatabaseError(reason);
}

void TDataSet::SetState(TDataSetState state) {
  state_ = state;
  NotifyState();
}

void TDataSet::NotifyState() {
  Notify(DataEvent::StateChanged);
}

void TDataSet::Notify(DataEvent event, TField* field, int row, int count) {
  Changed();
  for (TDataSource* source : std::vector<TDataSource*>(sources_)) {
    // A source that an earlier handler in this loop removed is skipped.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) continue;
    source->DataEvent(event, field, row, count);
  }
}

void TDataSet::ClearBuffers() {
  // The edit buffers are sized to the current column count, with nothing assigned and nothing
  // modified.
  const size_t n = columns_.size();
  buffer_.assign(n, Value());
  oldRow_.assign(n, Value());
  assigned_.assign(n, false);
  modified_ = false;
}

// --- Life -------------------------------------------------------------------------------

void TDataSet::Open() {
  // Opening an open data set does nothing, and BeforeOpen is not fired.
  if (Active()) return;
  Fire(BeforeOpen);
  // Any failure undoes the partial state, InternalClose included, and rethrows, so the set stays
  // inactive; BeforeOpen has fired but AfterOpen does not.
  try {
    store_.Clear();
    columns_.clear();
    InternalOpen(store_, columns_);
    // One dead flag per stored row, all alive at open.
    dead_.assign(static_cast<size_t>(store_.RowCount()), false);
    BindFields();
    // Index columns are resolved only when a master source is set, and an unknown name fails the
    // Open.
    indexColumns_ = masterSource_ != nullptr ? ColumnsOf(indexFieldNames_) : std::vector<int>();
    sortKeys_ = ParseSort(sort_);
    RebuildView();
  } catch (...) {
    UnbindFields();
    store_.Clear();
    columns_.clear();
    dead_.clear();
    view_.clear();
    InternalClose();
    throw;
  }
  // The cursor starts on the first visible row, or at -1 when nothing is visible.
  cursor_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  ClearBuffers();
  insertPhysical_ = -1;
  SetState(dsBrowse);
  Fire(AfterOpen);
  // AfterScroll fires only when there is a row to stand on.
  if (!view_.empty()) Fire(AfterScroll);
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  ClearBuffers();
  insertPhysical_ = -1;
  view_.clear();
  cursor_ = -1;
  bof_ = eof_ = true;
  // The state becomes inactive, notifying the sources, before the fields lose their columns and
  // the store is emptied.
  SetState(dsInactive);
  UnbindFields();
  store_.Clear();
  columns_.clear();
  dead_.clear();
  lastMasterValid_ = false;
  lastMasterValues_.clear();
  InternalClose();
  Fire(AfterClose);
}

// Requires browse mode. The new rows load into a separate store, so the current data stays until
// the new result is accepted.
void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  db::RowStore fresh;
  std::vector<db::ColumnDef> columns;
  InternalOpen(fresh, columns);
  bool sameShape = columns.size() == columns_.size();
  for (size_t c = 0; sameShape && c < columns.size(); ++c)
    sameShape = columns[c].name.compare(columns_[c].name, Qt::CaseInsensitive) == 0;
  // A different column count or different names means the bound fields may not fit, so the set is
  // fully closed and reopened.
  if (!sameShape) {
    Close();
    Open();
    return;
  }
  // Keep the kinds the fields were bound with.
  for (size_t c = 0; c < columns.size(); ++c) {
    const TFieldType want = columns_[c].type;
    const TFieldType have = columns[c].type;
    if (want != have && !SameInt(want, have))
      fresh.Retype(static_cast<int>(c), db::StorageOf(want),
                   [have, want](const Value& v) { return db::ConvertValue(v, have, want); });
    columns[c].type = want;
  }
  int keyColumn = -1;
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].key) keyColumn = static_cast<int>(c);
  const Value key = keyColumn >= 0 ? CurrentCell(keyColumn) : Value();
  const int oldRecNo = RecNo();

  store_ = std::move(fresh);
  columns_ = std::move(columns);
  dead_.assign(static_cast<size_t>(store_.RowCount()), false);
  RebuildView();
  // The cursor first keeps its old position, clamped: old RecNo 10 with 8 visible rows gives
  // cursor 7.
  cursor_ = view_.empty() ? -1 : std::clamp(oldRecNo - 1, 0, RecordCount() - 1);
  // A visible row holding the old key, compared with the column's storage, then overrides that
  // position.
  if (keyColumn >= 0 && !key.isNull) {
    const db::Storage storage = store_.ColumnStorage(keyColumn);
    for (int row = 0; row < RecordCount(); ++row)
      if (store_.Get(static_cast<int>(view_[static_cast<size_t>(row)]), keyColumn).SameAs(key, storage)) {
        cursor_ = row;
        break;
      }
  }
  bof_ = eof_ = view_.empty();
  ClearBuffers();
  Notify(DataEvent::DataSetChanged);
}

// --- Fields -------------------------------------------------------------------------------

TField* TDataSet::Fields(int index) const {
  // An index out of range raises instead of returning null.
  if (index < 0 || index >= FieldCount())
    DatabaseError(QStringLiteral("Índice de campo fora dos limites (%1).").arg(index));
  return fields_[static_cast<size_t>(index)];
}

TAggregateField* TDataSet::AggFields(int index) const {
  if (index < 0 || index >= AggFieldCount())
    DatabaseError(QStringLiteral("Índice de agregado fora dos limites (%1).").arg(index));
  return static_cast<TAggregateField*>(aggFields_[static_cast<size_t>(index)]);
}

TField* TDataSet::FindField(const QString& name) const {
  // Data fields are searched before aggregates, ignoring case; the first match wins.
  for (TField* field : fields_)
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field;
  for (TField* field : aggFields_)
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field;
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
  return field;
}

// The field becomes persistent and gets its column at the next Open; aggregates go on their own
// list.
void TDataSet::AddField(TField* field) {
  field->dataSet_ = this;
  field->column_ = -1;
  persistent_.push_back(field);
  if (field->type_ == ftAggregate)
    aggFields_.push_back(field);
  else
    fields_.push_back(field);
}

// The field is unlinked but not deleted; the caller keeps ownership.
void TDataSet::RemoveField(TField* field) {
  std::erase(persistent_, field);
  std::erase(fields_, field);
  std::erase(aggFields_, field);
  field->dataSet_ = nullptr;
  field->column_ = -1;
  if (Active()) Notify(DataEvent::LayoutChanged);
}

void TDataSet::FieldLayoutChanged() {
  if (Active()) Notify(DataEvent::LayoutChanged);
}

void TDataSet::RetypeColumn(int column, TFieldType type) {
  // Stored values are converted from the old type to the new one before the definition changes.
  db::ColumnDef& def = columns_[static_cast<size_t>(column)];
  const TFieldType from = def.type;
  store_.Retype(column, db::StorageOf(type),
                [from, type](const Value& v) { return db::ConvertValue(v, from, type); });
  def.type = type;
}

void TDataSet::BindFields() {
  std::vector<TField*> data;
  for (TField* field : persistent_)
    if (field->type_ != ftAggregate) data.push_back(field);
  // With no persistent data field, each column gets a created field, string fields take the
  // column's size, and key columns also get pfInKey.
  if (data.empty()) {
    fields_.clear();
    for (size_t c = 0; c < columns_.size(); ++c) {
      const db::ColumnDef& def = columns_[c];
      TField* field = CreateField(this, def.type);
      field->persistent_ = false;
      field->dataSet_ = this;
      field->fieldName_ = def.name;
      field->column_ = static_cast<int>(c);
      if (def.type == ftWideString) field->size_ = def.size;
      field->providerFlags_ = pfInUpdate | pfInWhere | (def.key ? pfInKey : 0U);
      fields_.push_back(field);
    }
    return;
  }
  // With persistent fields, only those are bound. Each must name a result column or Open fails,
  // and columns that no field names get no field.
  for (TField* field : data) {
    int column = -1;
    for (size_t c = 0; c < columns_.size() && column < 0; ++c)
      if (columns_[c].name.compare(field->fieldName_, Qt::CaseInsensitive) == 0) column = static_cast<int>(c);
    if (column < 0) DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(field->fieldName_));
    const db::ColumnDef& def = columns_[static_cast<size_t>(column)];
    const TFieldType want = field->type_;
    // A type mismatch is accepted when the column was untyped, when both types are numeric, or
    // when a boolean field reads a numeric column; a persistent float over an integer column, for
    // example, converts the stored values.
    if (want != def.type && !SameInt(want, def.type)) {
      const bool convertible = !def.typed || (db::IsNumericType(want) && db::IsNumericType(def.type)) ||
                               (want == ftBoolean && db::IsNumericType(def.type));
      if (!convertible)
        DatabaseError(QStringLiteral("Tipo incompatível no campo '%1': esperado %2, encontrado %3.")
                          .arg(field->fieldName_, db::FieldTypeName(want), db::FieldTypeName(def.type)));
      RetypeColumn(column, want);
    }
    field->column_ = column;
    // A string field's size comes from the column unless the field already set one.
    if (want == ftWideString && field->size_ == 0) field->size_ = def.size;
  }
  fields_ = data;
}

void TDataSet::UnbindFields() {
  // Created fields are deleted; persistent data fields remain listed with column -1, so FindField
  // still finds them while the set is closed.
  for (TField* field : std::vector<TField*>(fields_)) {
    if (field->persistent_) continue;
    field->dataSet_ = nullptr;
    delete field;
  }
  fields_.clear();
  for (TField* field : persistent_) {
    field->column_ = -1;
    if (field->type_ != ftAggregate) fields_.push_back(field);
  }
}

int TDataSet::ColumnOf(const QString& fieldName) const {
  const TField* field = FindField(fieldName);
  // Gives -1 for an unknown name, and a persistent field that is not bound also reports -1.
  return field != nullptr ? field->column_ : -1;
}

std::vector<int> TDataSet::ColumnsOf(const QString& fieldNames) const {
  std::vector<int> columns;
  for (const QString& name : SplitNames(fieldNames)) {
    const int column = ColumnOf(name);
    // The first unknown name raises, so the caller never gets a partial list.
    if (column < 0) DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    columns.push_back(column);
  }
  return columns;
}
