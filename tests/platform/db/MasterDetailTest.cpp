/*
 * Checks the master-detail link on both engines. items_ follows orders_ through a TDataSource and
 * shows only the items whose os_id equals the current order's id. From the assertions, order 1 has
 * items 1 and 2, order 2 has item 3, and order 3 has none. The tests also check when new rows
 * receive the master value, how pending edits behave on a master move, how aggregates follow the
 * visible rows, and the order in which links hear of a move.
 */
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/DbFixture.h"

class MasterDetailTest : public dbtest::DbTestOnBoth {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SeedOrders();
    orders_ = OpenQuery(QStringLiteral("select * from OrdensServico"), QStringLiteral("adsOrdens"));
    source_ = new TDataSource(&owner_);
    source_->SetDataSet(orders_);
    items_ =
        OpenQuery(QStringLiteral("SELECT itens_os.id, itens_os.os_id, itens_os.item_subtotal FROM itens_os;"),
                  QStringLiteral("adsItensOS"));
    // The link needs the data source, the detail key field and the master field. After these three
    // calls, the items show only order 1's rows.
    items_->SetDataSource(source_);
    items_->SetIndexFieldNames(QStringLiteral("os_id"));
    items_->SetMasterFields(QStringLiteral("id"));
  }
  // Reads column 0, itens_os.id, of each visible row in order, giving text such as "1,2".
  QString ItemIds() {
    QStringList ids;
    for (int r = 0; r < items_->RecordCount(); ++r) ids << items_->ValueAt(r, 0).toString();
    return ids.join(QLatin1Char(','));
  }

  TADODataSet* orders_ = nullptr;
  TADODataSet* items_ = nullptr;
  TDataSource* source_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Engines, MasterDetailTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(MasterDetailTest, DetailShowsOnlyTheRowsOfTheCurrentMasterRowAndFollowsIt) {
  EXPECT_EQ(ItemIds(), QStringLiteral("1,2"));
  orders_->Next();
  EXPECT_EQ(ItemIds(), QStringLiteral("3"));
  orders_->Next();
  EXPECT_EQ(ItemIds(), QString());
  EXPECT_TRUE(items_->IsEmpty());
  orders_->First();
  EXPECT_EQ(ItemIds(), QStringLiteral("1,2"));
  // With no data source the filter is lifted, so all three seeded items show.
  items_->SetDataSource(nullptr);  // unlinked: every row again
  EXPECT_EQ(items_->RecordCount(), 3);
}

TEST_P(MasterDetailTest, NewDetailRowGetsTheMasterValueAfterTheHandlers) {
  auto* itemsSource = new TDataSource(&owner_);
  itemsSource->SetDataSet(items_);
  QString seenInHandler;
  // Fires when Append puts the items into insert state, before the link copies the master id into
  // os_id.
  itemsSource->OnStateChange = [&](TDataSource& s) {
    if (s.State() != dsInsert) return;
    TField* osId = items_->FieldByName(QStringLiteral("os_id"));
    osId->SetAsInteger(999);  // the editor's own default, overwritten by the link right after
    seenInHandler = osId->AsString();
  };
  orders_->Next();  // order 2
  items_->Append();
  EXPECT_EQ(seenInHandler, QStringLiteral("999"));
  EXPECT_EQ(items_->FieldByName(QStringLiteral("os_id"))->AsInteger(), 2);
  items_->FieldByName(QStringLiteral("item_subtotal"))->SetAsFloat(5);
  items_->Post();
  // The new item gets id 4 and shows next to item 3 under order 2. The SELECT below confirms it
  // reached the table with os_id 2.
  EXPECT_EQ(ItemIds(), QStringLiteral("3,4"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT os_id FROM itens_os WHERE id = 4")), QStringLiteral("2"));

  // A master row without an id (a new order) gives a null, and no rows to show.
  orders_->Append();
  EXPECT_TRUE(items_->IsEmpty());
  items_->Append();
  EXPECT_TRUE(items_->FieldByName(QStringLiteral("os_id"))->IsNull());
  // With os_id null and now required, Post must refuse with the field's name in the message.
  items_->FieldByName(QStringLiteral("os_id"))->SetRequired(true);
  EXPECT_EQ(QString::fromUtf8([&] {
              try {
                items_->Post();
              } catch (const EDatabaseError& e) {
                return e.Message().toStdString();
              }
              return std::string();
            }()),
            QStringLiteral("Field 'os_id' must have a value"));
}

TEST_P(MasterDetailTest, MasterMovePostsAPendingDetailEditFirst) {
  items_->Edit();
  items_->FieldByName(QStringLiteral("item_subtotal"))->SetAsFloat(77);
  // Moving the master posts the pending subtotal of 77 first. This leaves items_ in browse state
  // before it refilters to order 2's items.
  orders_->Next();
  EXPECT_EQ(items_->State(), dsBrowse);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT item_subtotal FROM itens_os WHERE id = 1")), QStringLiteral("77"));
  EXPECT_EQ(ItemIds(), QStringLiteral("3"));
}

TEST_P(MasterDetailTest, AggregateSumsTheVisibleRows) {
  auto* total = new TAggregateField(&owner_);
  total->SetName(QStringLiteral("adsItensOSTotalItens"));
  total->SetFieldName(QStringLiteral("TotalItens"));
  total->SetExpression(QStringLiteral("SUM(item_subtotal)"));
  // The aggregate is attached while items_ is closed and takes effect when items_ opens again.
  items_->Close();
  total->SetDataSet(items_);
  items_->Open();
  EXPECT_EQ(items_->AggFieldCount(), 1);
  EXPECT_EQ(items_->FieldByName(QStringLiteral("TotalItens")), total);
  EXPECT_EQ(total->AsCurrency(), Currency::FromRaw(1505000));  // 100 + 50.5, exact
  EXPECT_EQ(total->ResultType(), ftBCD);
  orders_->Next();
  // Order 2 has only item 3, so the sum is 80.
  EXPECT_EQ(total->AsFloat(), 80.0);
  items_->Edit();
  items_->FieldByName(QStringLiteral("item_subtotal"))->SetAsFloat(90);
  EXPECT_EQ(total->AsFloat(), 90.0);  // the row being edited counts with its typed value
  items_->Cancel();
  orders_->Next();
  // Order 3 has no items, so the sum is null rather than zero.
  EXPECT_TRUE(total->IsNull());

  // A new expression takes effect on the next read. An unknown aggregate function throws only when
  // the value is read.
  total->SetExpression(QStringLiteral("COUNT(id)"));
  orders_->First();
  EXPECT_EQ(total->AsInteger(), 2);
  total->SetExpression(QStringLiteral("MEDIAN(id)"));
  EXPECT_THROW(total->AsVariant(), EDatabaseError);
}

namespace {

// A visual link that notes what the detail shows when the master has moved.
class DetailWatcher : public TDataLink {
 public:
  // Calls the given function on each scroll of its data set, so the test can see what the detail
  // shows at that moment.
  explicit DetailWatcher(std::function<void()> onScroll) : onScroll_(std::move(onScroll)) {}

 protected:
  void DataSetScrolled(int /*distance*/) override { onScroll_(); }

 private:
  std::function<void()> onScroll_;
};

}  // namespace

TEST_P(MasterDetailTest, DetailFollowsBeforeVisualLinksHearOfTheMove) {
  auto* source = new TDataSource(&owner_);
  source->SetDataSet(orders_);
  QStringList seen;
  DetailWatcher watcher([&] { seen << ItemIds(); });
  watcher.SetDataSource(source);  // attached before the detail's own link
  items_->SetDataSource(source);
  orders_->Next();
  // The watcher was attached first, yet it already sees order 2's item. So the detail refilters
  // before visual links are told of the move.
  EXPECT_EQ(seen, QStringList({"3"}));
}
