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

// Whole numbers sit in 4 bytes until one does not fit: then the column widens, and every
// row already held (negative ones too) and its neighbours read as before.
TEST(RowStore, WholeNumbersWidenWhenOneDoesNotFit) {
  RowStore store;
  store.Reset({Storage::Int, Storage::Text, Storage::Int, Storage::Float});
  const int rows = 70000;  // more than one cell block
  const int64_t big = int64_t(3) << 33;
  for (int r = 0; r < rows; ++r) {
    store.AppendRow();
    store.SetInt(r, 0, r % 2 == 0 ? -r : r);
    store.SetText(r, 1, QStringLiteral("n%1").arg(r % 10));
    if (r % 3 != 0) store.SetInt(r, 2, r == 50000 ? big : -2147483648LL + r);
    store.SetFloat(r, 3, r / 4.0);
  }
  for (int r = 0; r < rows; ++r) {
    ASSERT_EQ(store.Int(r, 0), r % 2 == 0 ? -r : r) << r;
    ASSERT_EQ(store.Text(r, 1), QStringLiteral("n%1").arg(r % 10)) << r;
    ASSERT_EQ(store.IsNull(r, 2), r % 3 == 0) << r;
    if (r % 3 != 0) {
      ASSERT_EQ(store.Int(r, 2), r == 50000 ? big : -2147483648LL + r) << r;
    }
    ASSERT_EQ(store.Float(r, 3), r / 4.0) << r;
  }
  store.Retype(0, Storage::Float, [](const Value& v) { return Value::Float(static_cast<double>(v.i)); });
  store.Retype(0, Storage::Int, [](const Value& v) { return Value::Int(static_cast<int64_t>(v.f) * 2); });
  EXPECT_EQ(store.Int(7, 0), 14);
  EXPECT_EQ(store.Int(8, 0), -16);
  EXPECT_EQ(store.Int(50000, 2), big);
  EXPECT_EQ(store.Text(69999, 1), QStringLiteral("n9"));
}
