// TDataSet: sorting, and following a master data set.
#include <QCollatorSortKey>
#include <QVariant>
#include <algorithm>
#include <numeric>

#include "platform/db/DataSet.h"
#include "platform/db/DataSetSupport.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextCollation.h"

using db::DataEvent;
using db::Value;
using db::detail::SplitNames;

// --- Order and master-detail ------------------------------------------------------------------

std::vector<TDataSet::SortKey> TDataSet::ParseSort(const QString& sort) const {
  std::vector<SortKey> keys;
  for (const QString& part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    bool descending = false;
    // ASC or DESC is stripped only when the part has more than one word, so a lone field named
    // "desc" still sorts. Example: "nome DESC, id" gives {nome, descending} and {id, ascending}.
    if (words.size() > 1 && (words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ||
                             words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
      descending = words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
      words.removeLast();
    }
    // The remaining words are rejoined with single spaces, so a field name containing spaces still
    // resolves.
    const QString name = words.join(QLatin1Char(' '));
    const int column = ColumnOf(name);
    // An unknown name raises before any key is kept.
    if (column < 0) DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    keys.push_back({column, descending});
  }
  return keys;
}

void TDataSet::SetSort(const QString& sort) {
  // While inactive, only the text is stored and nothing is parsed.
  if (!Active()) {
    sort_ = sort;
    return;
  }
  CheckBrowseMode();
  // The sort is parsed before anything is assigned, so a bad sort leaves the old text and order in
  // place.
  std::vector<SortKey> keys = ParseSort(sort);
  // The physical row under the cursor is remembered so the cursor can follow it after reordering.
  // The value -1 becomes the largest uint32_t and matches no row, which sends the cursor to row 0,
  // or to -1 when empty.
  const int physical = cursor_ >= 0 ? static_cast<int>(view_[static_cast<size_t>(cursor_)]) : -1;
  sort_ = sort;
  sortKeys_ = std::move(keys);
  RebuildView();
  const auto it = std::find(view_.begin(), view_.end(), static_cast<uint32_t>(physical));
  cursor_ = it != view_.end() ? static_cast<int>(it - view_.begin()) : (view_.empty() ? -1 : 0);
  Notify(DataEvent::DataSetChanged);
}

void TDataSet::ApplySort(std::vector<uint32_t>& rows) const {
  if (sortKeys_.empty() || rows.size() < 2) return;
  // Numbers are compared straight from the store, ties by physical row (the rows come in
  // that order): the stable order without copies of keys or rows, so a large list costs
  // no more memory sorted than unsorted.
  const bool numeric = std::all_of(sortKeys_.begin(), sortKeys_.end(), [this](const SortKey& key) {
    return store_.ColumnStorage(key.column) != db::Storage::Text;
  });
  if (numeric) {
    // std::sort is not stable. Breaking ties by physical index gives the same result, because the
    // rows arrive in ascending physical order.
    std::sort(rows.begin(), rows.end(), [this](uint32_t a, uint32_t b) {
      const int ra = static_cast<int>(a), rb = static_cast<int>(b);
      for (const SortKey& key : sortKeys_) {
        const bool nullA = store_.IsNull(ra, key.column), nullB = store_.IsNull(rb, key.column);
        int cmp;
        if (nullA || nullB) {
          // When only A is null, cmp is 1 - 0... more precisely nullB - nullA = -1, so A comes
          // first. When both are null, cmp is 0 and the next key decides. With DESC the test
          // becomes cmp > 0, which sends nulls last.
          cmp = int(nullB) - int(nullA);  // nulls first
        } else if (store_.ColumnStorage(key.column) == db::Storage::Int) {
          const int64_t x = store_.Int(ra, key.column), y = store_.Int(rb, key.column);
          cmp = x < y ? -1 : (x > y ? 1 : 0);
        } else {
          const double x = store_.Float(ra, key.column), y = store_.Float(rb, key.column);
          cmp = x < y ? -1 : (x > y ? 1 : 0);
        }
        if (cmp != 0) return key.descending ? cmp > 0 : cmp < 0;
      }
      return a < b;
    });
    return;
  }
  // Texts: collation keys are extracted once per row, so each comparison is cheap.
  struct Keys {
    db::Storage storage;
    bool descending;
    std::vector<uint8_t> nulls;
    std::vector<int64_t> ints;
    std::vector<double> floats;
    std::vector<QCollatorSortKey> texts;
  };
  const QCollator& collator = rtl::PortugueseCollator();
  std::vector<Keys> keys;
  for (const SortKey& key : sortKeys_) {
    Keys k{store_.ColumnStorage(key.column), key.descending, {}, {}, {}, {}};
    k.nulls.reserve(rows.size());
    for (uint32_t physical : rows) {
      const int r = static_cast<int>(physical);
      const bool isNull = store_.IsNull(r, key.column);
      k.nulls.push_back(isNull ? 1 : 0);
      switch (k.storage) {
        case db::Storage::Int:
          k.ints.push_back(isNull ? 0 : store_.Int(r, key.column));
          break;
        case db::Storage::Float:
          k.floats.push_back(isNull ? 0 : store_.Float(r, key.column));
          break;
        case db::Storage::Text:
          // Text is case-folded before the collation key is built, so letter case never decides. A
          // null row gets an empty key, but nulls[] settles nulls before any key is compared.
          k.texts.push_back(collator.sortKey(isNull ? QString() : store_.Text(r, key.column).toCaseFolded()));
          break;
      }
    }
    keys.push_back(std::move(k));
  }
  // order is a permutation of positions in rows. stable_sort keeps equal rows in their incoming
  // order, and the gather below then reorders the physical indexes.
  std::vector<uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
    for (const Keys& k : keys) {
      int cmp;
      if (k.nulls[a] || k.nulls[b]) {
        cmp = int(k.nulls[b]) - int(k.nulls[a]);  // nulls first
      } else if (k.storage == db::Storage::Int) {
        cmp = k.ints[a] < k.ints[b] ? -1 : (k.ints[a] > k.ints[b] ? 1 : 0);
      } else if (k.storage == db::Storage::Float) {
        cmp = k.floats[a] < k.floats[b] ? -1 : (k.floats[a] > k.floats[b] ? 1 : 0);
      } else {
        cmp = k.texts[a].compare(k.texts[b]);
      }
      if (cmp != 0) return k.descending ? cmp > 0 : cmp < 0;
    }
    return false;
  });
  std::vector<uint32_t> sorted;
  sorted.reserve(rows.size());
  for (uint32_t i : order) sorted.push_back(rows[i]);
  rows.swap(sorted);
}

// This gives true with no values when there is no master, no index columns, or the name counts
// differ. It gives false when the master is missing, inactive or empty, or when a field is missing
// or null. Example: MasterFields "a;b" with IndexFieldNames "x;y" pairs a with x and b with y,
// each converted to the detail column's type.
bool TDataSet::MasterValues(std::vector<Value>& values) const {
  values.clear();
  const QStringList names = SplitNames(masterFields_);
  if (masterSource_ == nullptr || indexColumns_.empty() ||
      names.size() != static_cast<qsizetype>(indexColumns_.size()))
    return true;  // not linked (yet): every row
  const TDataSet* master = masterSource_->DataSet();
  if (master == nullptr || !master->Active() || master->IsEmpty()) return false;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const TField* field = master->FindField(names[i]);
    if (field == nullptr) return false;
    const Value v =
        db::ConvertValue(field->CurrentValue(), field->ValueType(),
                         columns_[static_cast<size_t>(indexColumns_[static_cast<size_t>(i)])].type);
    if (v.isNull) return false;
    values.push_back(v);
  }
  return true;
}

bool TDataSet::RowMatches(uint32_t physicalRow, const std::vector<int>& columns,
                          const std::vector<Value>& values) const {
  const int row = static_cast<int>(physicalRow);
  for (size_t i = 0; i < columns.size(); ++i) {
    const int c = columns[i];
    // A null cell never matches. Text compares without case, and floats must be exactly equal.
    if (store_.IsNull(row, c)) return false;
    switch (store_.ColumnStorage(c)) {
      case db::Storage::Int:
        if (store_.Int(row, c) != values[i].i) return false;
        break;
      case db::Storage::Float:
        if (store_.Float(row, c) != values[i].f) return false;
        break;
      case db::Storage::Text:
        if (store_.Text(row, c).compare(values[i].s, Qt::CaseInsensitive) != 0) return false;
        break;
    }
  }
  return true;
}

void TDataSet::RebuildView() {
  std::vector<Value> values;
  // valid with no values shows every live row, valid with values shows the matching rows, and
  // invalid shows none. The values are saved so MasterChanged and Post can compare against them.
  const bool valid = MasterValues(values);
  const bool filtered = !values.empty();
  lastMasterValues_ = values;
  lastMasterValid_ = valid;
  view_.clear();
  if (valid) {
    view_.reserve(static_cast<size_t>(store_.RowCount()));
    for (int r = 0; r < store_.RowCount(); ++r) {
      const uint32_t physical = static_cast<uint32_t>(r);
      if (dead_[physical]) continue;
      if (filtered && !RowMatches(physical, indexColumns_, values)) continue;
      view_.push_back(physical);
    }
    // A filtered view is often far smaller than the full row count reserved above, so its spare
    // capacity is released.
    if (filtered) view_.shrink_to_fit();
  }
  ApplySort(view_);
  Changed();
}

void TDataSet::MasterChanged(bool force) {
  if (!Active()) return;
  // A forced call recomputes the index columns, which are empty without a master. ColumnsOf raises
  // for an unknown name.
  if (force) indexColumns_ = masterSource_ != nullptr ? ColumnsOf(indexFieldNames_) : std::vector<int>();
  std::vector<Value> values;
  const bool valid = MasterValues(values);
  // If the master moved to a row with the same key values, the detail keeps its view and cursor.
  if (!force && valid == lastMasterValid_ && values.size() == lastMasterValues_.size()) {
    bool same = true;
    for (size_t i = 0; i < values.size() && same; ++i)
      same = values[i].SameAs(lastMasterValues_[i], store_.ColumnStorage(indexColumns_[i]));
    if (same) return;
  }
  // A pending edit is posted or cancelled before its rows are replaced underneath it.
  if (Editing()) CheckBrowseMode();
  RebuildView();
  cursor_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  Notify(DataEvent::DataSetChanged);
  Fire(AfterScroll);
}

void TDataSet::SetDataSource(TDataSource* source) {
  if (source == masterSource_) return;
  // Only direct self-reference is refused here.
  if (source != nullptr && source->DataSet() == this)
    DatabaseError(
        QStringLiteral("Referência circular: o conjunto de dados '%1' não pode ser mestre de si mesmo.")
            .arg(Name()));
  if (Active()) CheckBrowseMode();
  // This call only validates: unknown index fields raise before any member changes.
  if (Active() && source != nullptr) ColumnsOf(indexFieldNames_);  // refuses unknown fields first
  masterSource_ = source;
  // The link is created on first use and reused afterwards.
  if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
  masterLink_->SetDataSource(source);
  MasterChanged(true);
}

void TDataSet::SetMasterFields(const QString& names) {
  if (Active()) CheckBrowseMode();
  masterFields_ = names;
  MasterChanged(true);
}

void TDataSet::SetIndexFieldNames(const QString& names) {
  if (Active()) {
    CheckBrowseMode();
    // Names are checked only while active with a master, so an unknown one raises before being
    // stored.
    if (masterSource_ != nullptr) ColumnsOf(names);
  }
  indexFieldNames_ = names;
  MasterChanged(true);
}

void TDataSet::AddSource(TDataSource* source) {
  sources_.push_back(source);
}

void TDataSet::RemoveSource(TDataSource* source) {
  // std::erase removes every occurrence of the source.
  std::erase(sources_, source);
}
