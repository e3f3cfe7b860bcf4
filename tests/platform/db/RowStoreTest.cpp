#include <gtest/gtest.h>

#include "platform/db/RowStore.h"

using db::RowStore;
using db::Storage;
using db::Value;

TEST(RowStore, KeepsValuesAcrossBlocksWithNullsAndLongTexts) {
  RowStore store;
  store.Reset({Storage::Int, Storage::Text});
  const QString longText(1200000, QChar(0x00E9));  // 2.4 MB of UTF-8: a block of its own
  const int rows = 300000;                         // several cell and text blocks
  for (int r = 0; r < rows; ++r) {
    store.AppendRow();
    if (r % 7 != 0) store.SetInt(r, 0, -r);
    if (r % 5 == 1) store.SetText(r, 1, QStringLiteral("linha %1 ção").arg(r));
    if (r % 5 == 2) store.SetText(r, 1, QString());
  }
  store.SetText(123, 1, longText);
  for (int r : {0, 1, 2, 3, 6, 65535, 65536, 131073, rows - 1}) {
    EXPECT_EQ(store.IsNull(r, 0), r % 7 == 0) << r;
    if (r % 7 != 0) {
      EXPECT_EQ(store.Int(r, 0), -r) << r;
    }
    if (r % 5 == 1) {
      EXPECT_EQ(store.Text(r, 1), QStringLiteral("linha %1 ção").arg(r)) << r;
    }
    EXPECT_EQ(store.IsNull(r, 1), r % 5 != 1 && r % 5 != 2) << r;
  }
  EXPECT_EQ(store.Text(2, 1), QString());
  EXPECT_FALSE(store.IsNull(2, 1));  // empty text is not null
  EXPECT_EQ(store.Text(123, 1), longText);
  store.SetNull(1, 1);
  EXPECT_TRUE(store.IsNull(1, 1));

  store.Retype(0, Storage::Float, [](const Value& v) { return v.isNull ? v : Value::Float(v.i / 2.0); });
  EXPECT_EQ(store.ColumnStorage(0), Storage::Float);
  EXPECT_EQ(store.Float(3, 0), -1.5);
  EXPECT_TRUE(store.IsNull(7, 0));
}

// Repeated texts are kept once; each cell still reads its own text, also after another
// cell sharing it is overwritten, and texts that merely collide in the index stay apart.
TEST(RowStore, SharesRepeatedTextsWithoutMixingThem) {
  RowStore store;
  store.Reset({Storage::Text, Storage::Text});
  const int rows = 50000;
  auto client = [](int r) { return QStringLiteral("Cliente %1 João").arg(r % 300); };
  auto unique = [](int r) { return QStringLiteral("pedido único %1").arg(r); };
  size_t uniqueBytes = 0;
  for (int r = 0; r < rows; ++r) {
    store.AppendRow();
    store.SetText(r, 0, client(r));
    store.SetText(r, 1, unique(r));
    uniqueBytes += static_cast<size_t>(unique(r).toUtf8().size());
  }
  // Every unique text once; the 300 names nearly so (far below their 50,000 copies).
  EXPECT_LT(store.TextBytes(), uniqueBytes + rows * 16 / 10);
  store.SetText(5, 0, QStringLiteral("outro"));
  store.SetText(305, 0, QString(70, QChar(u'x')));  // too long to share: still right
  for (int r = 0; r < rows; ++r) {
    const QString expected = r == 5     ? QStringLiteral("outro")
                             : r == 305 ? QString(70, QChar(u'x'))
                                        : client(r);
    ASSERT_EQ(store.Text(r, 0), expected) << r;
    ASSERT_EQ(store.Text(r, 1), unique(r)) << r;
  }
}
