/*
 * Builds, for one field of a data set, a dense rank per row that puts rows in value order with
 * nulls first, then lazily derives display groups that merge neighbouring ranks whose display text
 * reads the same. Build must run first; EnsureGroups reads the data set again through
 * firstRowOfRank_, so it needs the same data set. Numbers are sorted as order-keeping unsigned bit
 * patterns, and texts by collator sort keys over their distinct values only.
 */
#include "platform/ui/GridKeys.h"

#include <QCollatorSortKey>
#include <QHash>
#include <algorithm>
#include <bit>
#include <utility>

#include "platform/db/DataSet.h"
#include "platform/rtl/TextCollation.h"

namespace ui {

namespace {

// Unsigned numbers that sort as the signed or floating values they stand for.
uint64_t OrderedBits(int64_t value) {
  // Flipping the sign bit puts negatives below positives and keeps each half in order: -1 becomes
  // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, so unsigned comparison matches signed.
  return static_cast<uint64_t>(value) ^ (uint64_t(1) << 63);
}
uint64_t OrderedBits(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value == 0.0 ? 0.0 : value);  // -0 == +0
  // Negatives have every bit inverted, so a larger magnitude gives a smaller key. Non-negatives
  // get the sign bit set, so they sort above all negatives; mapping -0 to +0 first keeps both
  // zeros on one rank.
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
}

}  // namespace

// Resets every member, including groups from an earlier build, before filling rank_; a negative
// record count is taken as no rows.
void GridKeys::Build(const TDataSet& dataSet, int fieldIndex) {
  *this = GridKeys();
  fieldIndex_ = fieldIndex;
  const uint32_t rows = static_cast<uint32_t>(std::max(0, dataSet.RecordCount()));
  rank_.assign(rows, 0);
  TField* field = dataSet.Fields(fieldIndex);
  switch (db::StorageOf(field->DataType())) {
    case db::Storage::Int:
      BuildNumbers(dataSet, false, rows);
      break;
    case db::Storage::Float:
      BuildNumbers(dataSet, true, rows);
      break;
    case db::Storage::Text:
      BuildTexts(dataSet, rows);
      break;
  }
}

// Ranks are dense: equal keys share one rank, and firstRowOfRank_ holds each rank's lowest row,
// since pairs tie-break on row. Example: values 7, null, 3, 7 give ranks 2, 0, 1, 2 and
// firstRowOfRank_ = {1, 2, 0}.
void GridKeys::BuildNumbers(const TDataSet& dataSet, bool isFloat, uint32_t rows) {
  // (value, row) pairs sorted once; nulls take rank 0 ahead of every value.
  std::vector<std::pair<uint64_t, uint32_t>> keyed;
  keyed.reserve(rows);
  uint32_t firstNull = kNone;
  for (uint32_t row = 0; row < rows; ++row) {
    const db::Value cell = dataSet.CellAt(static_cast<int>(row), fieldIndex_);
    if (cell.isNull) {
      if (firstNull == kNone) firstNull = row;
      // kNone marks null rows so the pass after the loop can give them rank 0 once the value ranks
      // are placed.
      rank_[row] = kNone;
      continue;
    }
    keyed.emplace_back(isFloat ? OrderedBits(cell.f) : OrderedBits(cell.i), row);
  }
  std::sort(keyed.begin(), keyed.end());
  // When nulls exist, their rank takes slot 0 of firstRowOfRank_, which moves every value rank up
  // by one.
  if (firstNull != kNone) firstRowOfRank_.push_back(firstNull);
  const uint32_t nullRank = 0;
  for (size_t i = 0; i < keyed.size(); ++i) {
    if (i == 0 || keyed[i].first != keyed[i - 1].first) firstRowOfRank_.push_back(keyed[i].second);
    rank_[keyed[i].second] = static_cast<uint32_t>(firstRowOfRank_.size() - 1);
  }
  // Starts at the first null row, since no earlier row can be null.
  if (firstNull != kNone)
    for (uint32_t row = firstNull; row < rows; ++row)
      if (rank_[row] == kNone) rank_[row] = nullRank;
  firstRowOfRank_.shrink_to_fit();
}

// Each distinct text gets a provisional id in first-seen order and rank_ holds these ids; after
// the distinct texts are sorted, the ids are remapped to ranks. Null becomes one extra distinct
// entry.
void GridKeys::BuildTexts(const TDataSet& dataSet, uint32_t rows) {
  // Few distinct texts in a typical column: number them through a hash first, then sort
  // only the distinct ones.
  QHash<QString, uint32_t> ids;
  std::vector<QString> distinct;
  std::vector<uint32_t> firstRow;
  uint32_t nullId = kNone;
  for (uint32_t row = 0; row < rows; ++row) {
    db::Value cell = dataSet.CellAt(static_cast<int>(row), fieldIndex_);
    uint32_t id;
    if (cell.isNull) {
      if (nullId == kNone) {
        nullId = static_cast<uint32_t>(distinct.size());
        distinct.emplace_back();
        firstRow.push_back(row);
      }
      id = nullId;
    } else {
      auto found = ids.find(cell.s);
      if (found == ids.end()) {
        id = static_cast<uint32_t>(distinct.size());
        ids.insert(cell.s, id);
        distinct.push_back(std::move(cell.s));
        firstRow.push_back(row);
      } else {
        id = found.value();
      }
    }
    rank_[row] = id;
  }
  // Frees the hash before the sort keys are built.
  ids.clear();
  std::vector<uint32_t> order(distinct.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // One sort key per distinct text, so each comparison is a byte compare.
  const QCollator& collator = rtl::PortugueseCollator();
  std::vector<QString> folded(distinct.size());
  std::vector<QCollatorSortKey> sortKeys;
  sortKeys.reserve(distinct.size());
  for (size_t i = 0; i < distinct.size(); ++i) {
    folded[i] = distinct[i].toCaseFolded();
    sortKeys.push_back(collator.sortKey(folded[i]));
  }
  // Ties under the collator fall to the case-folded text and then to the exact text, so distinct
  // strings that collate equal still get separate, fixed ranks.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    // Null is less than everything except itself, so it takes rank 0.
    if (a == nullId || b == nullId) return a == nullId && b != nullId;
    const int byKey = sortKeys[a].compare(sortKeys[b]);
    if (byKey != 0) return byKey < 0;
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    return distinct[a] < distinct[b];
  });
  std::vector<uint32_t> rankOfId(distinct.size());
  firstRowOfRank_.resize(distinct.size());
  // order[r] is the id at rank r; rankOfId inverts it, and a rank's first row is the row where its
  // text was first seen.
  for (uint32_t r = 0; r < order.size(); ++r) {
    rankOfId[order[r]] = r;
    firstRowOfRank_[r] = firstRow[order[r]];
  }
  for (uint32_t& value : rank_) value = rankOfId[value];
}

// Runs once per Build, as a non-empty groupOfRank_ means done. Only neighbouring ranks are
// compared: display texts A, A, B, A on ranks 0 to 3 give groups 0, 0, 1, 2.
void GridKeys::EnsureGroups(const TDataSet& dataSet) {
  if (!groupOfRank_.empty() || RankCount() == 0) return;
  groupOfRank_.resize(RankCount());
  for (uint32_t r = 0; r < RankCount(); ++r) {
    QString text = dataSet.DisplayTextAt(static_cast<int>(firstRowOfRank_[r]), fieldIndex_);
    // Ranks are in value order, so values that read alike sit next to each other.
    if (groupText_.empty() || groupText_.back() != text) {
      // Only the first group whose text is blank after trimming becomes blankGroup_, the group
      // filters test against their blanks flag.
      if (text.trimmed().isEmpty() && blankGroup_ == kNone)
        blankGroup_ = static_cast<uint32_t>(groupText_.size());
      groupText_.push_back(std::move(text));
      firstRankOfGroup_.push_back(r);
    }
    groupOfRank_[r] = static_cast<uint32_t>(groupText_.size() - 1);
  }
}

// Counts vector capacities, not sizes, and two bytes per QString character.
size_t GridKeys::MemoryBytes() const {
  size_t bytes = (rank_.capacity() + firstRowOfRank_.capacity() + groupOfRank_.capacity() +
                  firstRankOfGroup_.capacity()) *
                 sizeof(uint32_t);
  for (const QString& text : groupText_) bytes += sizeof(QString) + static_cast<size_t>(text.capacity()) * 2;
  return bytes;
}

}  // namespace ui
