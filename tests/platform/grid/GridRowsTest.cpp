/*
 * Tests ui::GridRows, the row order the grid builds from grouping, sort and filter settings, on
 * data sets of several hundred to a few thousand random orders. Each test builds the rows from a
 * settings triple (groups, sorts, filters) and checks them against orders or counts worked out
 * straight from the data set. Compare and ExpectedOrder form the reference: Compare orders two
 * cells, and ExpectedOrder stable-sorts row numbers with it key by key. OpenMany draws its data
 * from a fixed seed, so every run sees the same rows.
 */
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <numeric>

#include "platform/db/DataSet.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/GridRows.h"
#include "tests/platform/grid/GridFixture.h"

namespace gridtest {
namespace {

// Order of two cells as the grid sorts them: nulls first, texts without case then exactly.
int Compare(const TDataSet& ds, int a, int b, int field) {
  const db::Value x = ds.CellAt(a, field);
  const db::Value y = ds.CellAt(b, field);
  // Null against null gives 0, null against a value gives -1 and a value against null gives 1,
  // which puts nulls first in ascending order.
  if (x.isNull || y.isNull) return int(!x.isNull) - int(!y.isNull);
  switch (db::StorageOf(ds.Fields(field)->DataType())) {
    case db::Storage::Int:
      return x.i < y.i ? -1 : x.i > y.i ? 1 : 0;
    case db::Storage::Float:
      return x.f < y.f ? -1 : x.f > y.f ? 1 : 0;
    case db::Storage::Text: {
      // Ana and ana are equal without case, so the exact comparison decides; uppercase letters
      // come before lowercase ones, putting Ana before ana.
      const int folded = QString::compare(x.s, y.s, Qt::CaseInsensitive);
      return folded != 0 ? folded : QString::compare(x.s, y.s);
    }
  }
  // Reached only by a storage kind the switch doesn't list; such cells compare equal.
  return 0;
}

class GridRowsTest : public GridTest {
 protected:
  // Many orders with few clients and users, many totals and dates.
  void OpenMany(int count) {
    // The fixed seed makes every run draw the same orders.
    QRandomGenerator random(7);
    std::vector<Order> orders;
    // Two clients differ only in case and one is null, so the case and null rules are exercised.
    const QStringList clients{QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("Bruno"),
                              QString(), QStringLiteral("Célia")};
    for (int i = 0; i < count; ++i) {
      // Entry times spread over 2000 days from the start of 2020 at 08:00, plus up to ten hours.
      const QDateTime entrada = QDateTime(QDate(2020, 1, 1), QTime(8, 0))
                                    .addSecs(random.bounded(2000) * 86400 + random.bounded(36000));
      orders.push_back(
          {clients[random.bounded(clients.size())],
           random.bounded(4) == 0 ? QString() : QStringLiteral("Usuário %1").arg(random.bounded(6)),
           entrada.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), random.bounded(100000) / 100.0 - 200,
           random.bounded(2) == 0});
    }
    Open(orders);
  }

  std::vector<int> ExpectedOrder(const std::vector<ui::GridOrderKey>& keys) const {
    // Row numbers 0 to RecordCount - 1, stable-sorted by the keys in turn; rows equal on every key
    // keep the data set's order, and an empty key list leaves the rows as they are.
    std::vector<int> rows(static_cast<size_t>(list_->RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      for (const ui::GridOrderKey& key : keys) {
        const int c = Compare(*list_, a, b, key.field);
        // The first key that tells the rows apart decides, reversed for a descending key.
        if (c != 0) return key.descending ? c > 0 : c < 0;
      }
      return false;
    });
    return rows;
  }
};

TEST_F(GridRowsTest, SortingByEveryColumnMatchesAPlainComparison) {
  OpenMany(2100);
  ui::GridRows rows;
  rows.SetDataSet(list_);
  // Few distinct keys and the row pack into the index's 32-bit words; dates and totals
  // (12 and 11 bits) with the row (12) into a 64-bit one; seven keys of 2,100 rows into none.
  const std::vector<std::vector<ui::GridOrderKey>> cases = {
      {{1, false}},
      {{5, true}},
      {{1, true}, {5, false}},
      {{3, false}, {5, true}},
      {{1, false}, {2, true}, {6, false}, {5, true}, {3, false}, {4, true}, {0, false}},
  };
  for (const auto& keys : cases) {
    // The keys go in the sort part of the triple, with no groups or filters, and each case
    // rebuilds from scratch on the same GridRows.
    rows.Build({{}, keys, {}});
    const std::vector<int> expected = ExpectedOrder(keys);
    ASSERT_EQ(rows.Count(), expected.size());
    for (uint32_t i = 0; i < rows.Count(); ++i)
      ASSERT_EQ(static_cast<int>(rows.RowAt(i)), expected[i]) << "keys " << keys.size() << " position " << i;
  }
}

// Unsorted and ungrouped, the grid shows the data set's rows as they are, with no index
// of its own; after a sort is taken away it is back to that.
TEST_F(GridRowsTest, PlainListKeepsNoIndex) {
  OpenMany(500);
  ui::GridRows rows;
  rows.SetDataSet(list_);
  // Unsorted, sorted by client, then unsorted again; RowAt and PositionOf must be inverses each
  // time.
  for (const std::vector<ui::GridOrderKey>& sorts : {std::vector<ui::GridOrderKey>{}, {{1, false}}, {}}) {
    rows.Build({{}, sorts, {}});
    ASSERT_EQ(rows.Count(), 500U);
    const std::vector<int> expected = ExpectedOrder(sorts);
    for (uint32_t i = 0; i < rows.Count(); ++i) {
      ASSERT_EQ(static_cast<int>(rows.RowAt(i)), expected[i]) << i;
      ASSERT_EQ(rows.PositionOf(static_cast<uint32_t>(expected[i])), static_cast<int>(i)) << i;
    }
    // A row number past the end has no position.
    EXPECT_EQ(rows.PositionOf(500), -1);
  }
  // After Invalidate, an empty build must leave no index memory at all.
  rows.Invalidate();
  rows.Build({});
  EXPECT_EQ(rows.MemoryBytes(), 0U) << "no index for a plain list";
}

TEST_F(GridRowsTest, GroupsNestAsRangesOfTheOrderedRows) {
  OpenMany(300);
  ui::GridRows rows;
  rows.SetDataSet(list_);
  // Grouped by client ascending and then user descending, and sorted by total inside the groups.
  rows.Build({{{1, false}, {2, true}}, {{5, false}}, {}});
  ASSERT_EQ(rows.Levels(), 2);
  uint32_t covered = 0;
  // The first TopCount nodes are the top groups; their ranges must follow each other from position
  // 0 with no gap, and each group's children must do the same inside it.
  for (uint32_t top = 0; top < rows.TopCount(); ++top) {
    const ui::GridGroupNode& node = rows.Nodes()[top];
    EXPECT_EQ(node.first, covered);
    covered += node.count;
    uint32_t inner = node.first;
    for (uint32_t child = node.childBegin; child < node.childBegin + node.childCount; ++child) {
      const ui::GridGroupNode& c = rows.Nodes()[child];
      EXPECT_EQ(c.parent, static_cast<int32_t>(top));
      EXPECT_EQ(c.first, inner);
      inner += c.count;
      for (uint32_t pos = c.first; pos < c.first + c.count; ++pos) {
        // Each position belongs to the second-level node that holds it, and the row there shows
        // that node's user and its parent's client.
        EXPECT_EQ(rows.LeafOf(pos), child);
        EXPECT_EQ(list_->DisplayTextAt(static_cast<int>(rows.RowAt(pos)), 2), rows.NodeValue(child));
        EXPECT_EQ(list_->DisplayTextAt(static_cast<int>(rows.RowAt(pos)), 1), rows.NodeValue(top));
        if (pos > c.first) {
          // Inside a group the totals must not decrease.
          EXPECT_LE(Compare(*list_, rows.RowAt(pos - 1), rows.RowAt(pos), 5), 0);
        }
      }
    }
    EXPECT_EQ(inner, node.first + node.count);
  }
  // The top groups together cover every shown row.
  EXPECT_EQ(covered, rows.Count());
  // "ana" and "Ana" are two groups; the blank one comes first.
  EXPECT_EQ(rows.NodeValue(0), QString());
  EXPECT_EQ(rows.NodeValue(1), QStringLiteral("Ana"));
  EXPECT_EQ(rows.NodeValue(2), QStringLiteral("ana"));
}

TEST_F(GridRowsTest, FiltersKeepRowsByDisplayTextAndOfferWhatTheOthersLeave) {
  OpenMany(300);
  ui::GridRows rows;
  rows.SetDataSet(list_);
  // The third value is set, and the checks below expect rows with a blank client to stay along
  // with the chosen one.
  rows.Build({{}, {}, {{1, {QStringLiteral("Bruno")}, true}}});
  for (uint32_t i = 0; i < rows.Count(); ++i) {
    const QString client = list_->DisplayTextAt(static_cast<int>(rows.RowAt(i)), 1);
    EXPECT_TRUE(client.isEmpty() || client == QStringLiteral("Bruno"));
    if (i > 0) {
      // A filter alone reorders nothing: kept rows keep rising data-set row numbers.
      EXPECT_LT(rows.RowAt(i - 1), rows.RowAt(i)) << "the data set's order stays";
    }
  }
  int expected = 0;
  for (int row = 0; row < list_->RecordCount(); ++row) {
    const QString client = list_->DisplayTextAt(row, 1);
    expected += client.isEmpty() || client == QStringLiteral("Bruno");
    // PositionOf must be found exactly for the rows the filter keeps, which also fixes the count
    // checked next.
    EXPECT_EQ(rows.PositionOf(static_cast<uint32_t>(row)) >= 0,
              client.isEmpty() || client == QStringLiteral("Bruno"));
  }
  EXPECT_EQ(static_cast<int>(rows.Count()), expected);
  // The client filter leaves every client in its own list.
  EXPECT_EQ(rows.FilterChoices(1).size(), 5u);
  // The client column's keys give the blank group an empty text.
  ui::GridKeys& keys = rows.Keys(1);
  EXPECT_EQ(keys.GroupText(keys.BlankGroup()), QString());
}

}  // namespace
}  // namespace gridtest
