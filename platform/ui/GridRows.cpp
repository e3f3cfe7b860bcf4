/*
 * Turns a GridRowSpec into the rows a grid shows: Build runs Filter, Sort and Group in that order
 * over data set row numbers, each reading per-field GridKeys cached in keys_ until Invalidate.
 * Filters and group fields compare display groups, sort fields compare value ranks. Group cuts the
 * sorted order_ into levels of GridGroupNode, and expanded state crosses rebuilds as value paths
 * in expandedPaths_.
 */
#include "platform/ui/GridRows.h"

#include <algorithm>
#include <bit>

#include "platform/db/DataSet.h"

namespace ui {

namespace {

// Bits that hold 0 to count - 1: a count of 1 needs none, 2 needs 1, 5 needs 3.
int BitsFor(uint32_t count) {
  return count <= 1 ? 0 : std::bit_width(count - 1);
}

// One ordering key, read per row.
struct KeyColumn {
  const GridKeys* keys;
  bool byGroup;
  bool descending;
  uint32_t count;
  // Descending reverses the key within its range, so one ascending sort serves both directions:
  // with count 4, key 1 becomes 2.
  uint32_t At(uint32_t row) const {
    const uint32_t k = byGroup ? keys->Group(row) : keys->Rank(row);
    return descending ? count - 1 - k : k;
  }
};

}  // namespace

void GridRows::SetDataSet(const TDataSet* dataSet) {
  dataSet_ = dataSet;
  Invalidate();
}

// RememberExpanded must run before keys_ is cleared, because PathOf reads group texts from the
// keys. The swaps release the vectors' memory, not just their contents.
void GridRows::Invalidate() {
  RememberExpanded();
  keys_.clear();
  std::vector<uint32_t>().swap(order_);
  identity_ = false;
  nodes_.clear();
  std::vector<int32_t>().swap(positionOf_);
  leafBegin_ = 0;
}

uint32_t GridRows::SourceRowCount() const {
  if (dataSet_ == nullptr || !dataSet_->Active()) return 0;
  return static_cast<uint32_t>(dataSet_->RecordCount());
}

// std::map keeps element addresses stable, so the pointers FilterTests and Sort hold stay valid
// while more fields are added; a data set must be set.
GridKeys& GridRows::Keys(int field) {
  GridKeys& keys = keys_[field];
  if (!keys.Built()) keys.Build(*dataSet_, field);
  return keys;
}

// Paths are taken before spec_ is replaced, because PathOf reads each node's field from the old
// spec. With nothing to filter, sort or group, no index is built and RowAt passes positions
// through as row numbers.
void GridRows::Build(const GridRowSpec& spec) {
  RememberExpanded();
  spec_ = spec;
  order_.clear();
  order_.shrink_to_fit();
  identity_ = false;
  nodes_.clear();
  std::vector<int32_t>().swap(positionOf_);
  leafBegin_ = 0;
  if (SourceRowCount() == 0) return;
  if (spec_.filters.empty() && spec_.sorts.empty() && spec_.groups.empty()) {
    identity_ = true;
    identityCount_ = SourceRowCount();
    return;
  }
  // The order matters: Sort puts group fields first so each group's rows are contiguous, and it
  // also builds the display groups that Group reads.
  Filter();
  Sort();
  Group();
}

// One test per filter, a flag per display group of its field. skipField leaves out one field's own
// filter, and filters on a negative field are ignored.
std::vector<std::pair<GridKeys*, std::vector<bool>>> GridRows::FilterTests(int skipField) {
  std::vector<std::pair<GridKeys*, std::vector<bool>>> tests;
  for (const GridValueFilter& filter : spec_.filters) {
    if (filter.field == skipField || filter.field < 0) continue;
    GridKeys& keys = Keys(filter.field);
    keys.EnsureGroups(*dataSet_);
    std::vector<bool> allowed(keys.GroupCount());
    for (uint32_t g = 0; g < keys.GroupCount(); ++g)
      allowed[g] = g == keys.BlankGroup() ? filter.blanks : filter.values.contains(keys.GroupText(g));
    tests.emplace_back(&keys, std::move(allowed));
  }
  return tests;
}

// A row passes only when every test allows its display group.
bool GridRows::Passes(uint32_t row, const std::vector<std::pair<GridKeys*, std::vector<bool>>>& tests) const {
  for (const auto& [keys, allowed] : tests)
    if (!allowed[keys->Group(row)]) return false;
  return true;
}

void GridRows::Filter() {
  const uint32_t rows = SourceRowCount();
  const auto tests = FilterTests(-1);
  order_.reserve(rows);
  for (uint32_t row = 0; row < rows; ++row)
    if (tests.empty() || Passes(row, tests)) order_.push_back(row);
  order_.shrink_to_fit();
}

// Group fields order by display group, so rows whose values read alike stay together, then sort
// fields by rank. With no keys, the filtered rows keep the data set's order.
void GridRows::Sort() {
  std::vector<KeyColumn> columns;
  for (const GridOrderKey& key : spec_.groups) {
    GridKeys& keys = Keys(key.field);
    keys.EnsureGroups(*dataSet_);
    columns.push_back({&keys, true, key.descending, keys.GroupCount()});
  }
  for (const GridOrderKey& key : spec_.sorts) {
    GridKeys& keys = Keys(key.field);
    columns.push_back({&keys, false, key.descending, keys.RankCount()});
  }
  if (columns.empty()) return;  // the data set's own order

  // Usually every key and the row number fit one 64-bit word: one plain integer sort.
  const int rowBits = BitsFor(SourceRowCount());
  int bits = rowBits;
  for (const KeyColumn& c : columns) bits += BitsFor(c.count);
  // rowBits below 32 also keeps the 32-bit shifts and the mask defined.
  if (bits <= 32 && rowBits < 32) {
    // They even fit the index's own 32-bit words: sorted in place, with no second array.
    for (uint32_t& entry : order_) {
      uint32_t word = 0;
      for (const KeyColumn& c : columns) word = (word << BitsFor(c.count)) | c.At(entry);
      // rowBits 0 means at most one row, row 0, which the mask of 0 below gives back.
      entry = rowBits == 0 ? word : (word << rowBits) | entry;
    }
    std::sort(order_.begin(), order_.end());
    const uint32_t rowMask = (uint32_t(1) << rowBits) - 1;
    // Clearing the key bits leaves each entry its row number, now in sorted order.
    for (uint32_t& entry : order_) entry &= rowMask;
    return;
  }
  if (bits <= 64) {
    std::vector<uint64_t> packed(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) {
      const uint32_t row = order_[i];
      uint64_t word = 0;
      for (const KeyColumn& c : columns) word = (word << BitsFor(c.count)) | c.At(row);
      packed[i] = rowBits == 0 ? word : (word << rowBits) | row;
    }
    std::sort(packed.begin(), packed.end());
    const uint64_t rowMask = rowBits == 64 ? ~uint64_t(0) : (uint64_t(1) << rowBits) - 1;
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(packed[i] & rowMask);
    return;
  }
  // The general case compares key by key and then by row number, the same order the packed words
  // give.
  std::sort(order_.begin(), order_.end(), [&columns](uint32_t a, uint32_t b) {
    for (const KeyColumn& c : columns) {
      const uint32_t ka = c.At(a);
      const uint32_t kb = c.At(b);
      if (ka != kb) return ka < kb;
    }
    return a < b;
  });
}

// Each level is cut within its parent's range of order_, and nodes are appended level by level, so
// a level's nodes and each node's children are contiguous. Example: outer groups x, x, y, y with
// inner groups 1, 2, 1, 1 give x[0,2), y[2,4), then 1[0,1) and 2[1,2) under x and 1[2,4) under y.
void GridRows::Group() {
  if (spec_.groups.empty() || order_.empty()) return;
  std::vector<const GridKeys*> keys;
  for (const GridOrderKey& key : spec_.groups) keys.push_back(&Keys(key.field));

  // Each run of equal display group in [first, end) becomes one node.
  auto cut = [&](uint32_t first, uint32_t end, uint16_t level, int32_t parent) {
    const GridKeys& k = *keys[level];
    for (uint32_t i = first; i < end;) {
      const uint32_t group = k.Group(order_[i]);
      uint32_t j = i + 1;
      while (j < end && k.Group(order_[j]) == group) ++j;
      GridGroupNode node;
      node.first = i;
      node.count = j - i;
      node.parent = parent;
      node.group = group;
      node.level = level;
      nodes_.push_back(node);
      i = j;
    }
  };
  cut(0, Count(), 0, -1);
  uint32_t levelBegin = 0;
  for (uint16_t level = 1; level < keys.size(); ++level) {
    const uint32_t levelEnd = static_cast<uint32_t>(nodes_.size());
    for (uint32_t p = levelBegin; p < levelEnd; ++p) {
      // Indexes rather than references, because cut appends to nodes_ and may move it.
      nodes_[p].childBegin = static_cast<uint32_t>(nodes_.size());
      cut(nodes_[p].first, nodes_[p].first + nodes_[p].count, level, static_cast<int32_t>(p));
      nodes_[p].childCount = static_cast<uint32_t>(nodes_.size()) - nodes_[p].childBegin;
    }
    levelBegin = levelEnd;
  }
  leafBegin_ = levelBegin;
  // The last level's children are its data rows, so childCount equals count there.
  for (uint32_t i = leafBegin_; i < nodes_.size(); ++i) nodes_[i].childCount = nodes_[i].count;
  // Each new node is opened when its value path was remembered as open.
  if (!expandedPaths_.isEmpty())
    for (uint32_t i = 0; i < nodes_.size(); ++i) nodes_[i].expanded = expandedPaths_.contains(PathOf(i));
  nodes_.shrink_to_fit();
}

// Level-0 nodes come first in nodes_, so counting them from the start gives the top rows.
uint32_t GridRows::TopCount() const {
  if (spec_.groups.empty()) return Count();
  uint32_t top = 0;
  while (top < nodes_.size() && nodes_[top].level == 0) ++top;
  return top;
}

// Leaves cover order_ in position order, so the last leaf whose first is not above position holds
// it; valid only when grouped and position is below Count.
uint32_t GridRows::LeafOf(uint32_t position) const {
  auto begin = nodes_.begin() + leafBegin_;
  auto it = std::upper_bound(begin, nodes_.end(), position,
                             [](uint32_t pos, const GridGroupNode& node) { return pos < node.first; });
  return static_cast<uint32_t>((it - nodes_.begin()) - 1);
}

int GridRows::PositionOf(uint32_t row) const {
  if (identity_) return row < identityCount_ ? static_cast<int>(row) : -1;
  // The inverse of order_ is built on demand and kept until the next Build or Invalidate; rows
  // absent from order_ stay -1.
  if (positionOf_.empty() && !order_.empty()) {
    positionOf_.assign(SourceRowCount(), -1);
    for (uint32_t i = 0; i < order_.size(); ++i) positionOf_[order_[i]] = static_cast<int32_t>(i);
  }
  return row < positionOf_.size() ? positionOf_[row] : -1;
}

QString GridRows::NodeValue(uint32_t node) const {
  const GridGroupNode& n = nodes_[node];
  return keys_.at(spec_.groups[n.level].field).GroupText(n.group);
}

// Builds field:value pairs from the root down to the node, each ended by a separator character, so
// one value under different parents gives different paths.
QString GridRows::PathOf(uint32_t node) const {
  QString path;
  for (int32_t i = static_cast<int32_t>(node); i >= 0; i = nodes_[static_cast<uint32_t>(i)].parent)
    path.prepend(QString::number(NodeField(static_cast<uint32_t>(i))) + QLatin1Char(':') +
                 NodeValue(static_cast<uint32_t>(i)) + QChar(0x1f));
  return path;
}

// Open groups are known by their values, which outlive the nodes and the keys.
void GridRows::RememberExpanded() {
  // Only adds paths; one leaves the set only through SetExpanded(false), so a group that
  // disappears and returns opens again.
  for (uint32_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].expanded) expandedPaths_.insert(PathOf(i));
}

// Opening is recorded in the node only; it reaches expandedPaths_ at the next RememberExpanded.
void GridRows::SetExpanded(uint32_t node, bool expanded) {
  nodes_[node].expanded = expanded;
  if (!expanded) expandedPaths_.remove(PathOf(node));
}

// Rows are tested against every filter except this field's own, so its list offers the values the
// other filters leave. Group indexes come out ascending, which is value order.
std::vector<uint32_t> GridRows::FilterChoices(int field) {
  std::vector<uint32_t> choices;
  const uint32_t rows = SourceRowCount();
  if (rows == 0) return choices;
  GridKeys& keys = Keys(field);
  keys.EnsureGroups(*dataSet_);
  const auto tests = FilterTests(field);
  std::vector<bool> present(keys.GroupCount());
  for (uint32_t row = 0; row < rows; ++row)
    if (tests.empty() || Passes(row, tests)) present[keys.Group(row)] = true;
  for (uint32_t g = 0; g < present.size(); ++g)
    if (present[g]) choices.push_back(g);
  return choices;
}

size_t GridRows::MemoryBytes() const {
  size_t bytes = order_.capacity() * sizeof(uint32_t) + positionOf_.capacity() * sizeof(int32_t) +
                 nodes_.capacity() * sizeof(GridGroupNode);
  for (const auto& [field, keys] : keys_) bytes += keys.MemoryBytes();
  return bytes;
}

}  // namespace ui
