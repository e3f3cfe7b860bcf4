/*
 * Checks the exact order in which a TADODataSet, its TDataSource and a TDataLink fire their hooks,
 * on each engine from BothProviders. The fixture seeds the orders data and builds an unopened
 * query on the two Clientes rows. Every data set hook and the source's three events append their
 * names to log_, and a RecordingLink adds entries prefixed "link:". Each test performs one
 * operation, and then Take returns the log gathered since its last call and clears it. That way
 * each expectation covers only that operation.
 */
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/DbFixture.h"

namespace {

// Any state outside these four cases maps to "?".
const char* StateName(TDataSetState s) {
  switch (s) {
    case dsInactive:
      return "inactive";
    case dsBrowse:
      return "browse";
    case dsEdit:
      return "edit";
    case dsInsert:
      return "insert";
  }
  return "?";
}

// Writes down every hook it gets, as "link:<hook>".
class RecordingLink : public TDataLink {
 public:
  // The log is held by reference, so it must outlive the link. The fixture declares log_ before
  // link_, so link_ is destroyed first.
  RecordingLink(QStringList& log, const QString& name) : log_(log), name_(name) {}

 protected:
  void ActiveChanged() override { Log("ActiveChanged"); }
  void EditingChanged() override { Log("EditingChanged"); }
  void DataSetChanged() override { Log("DataSetChanged"); }
  void DataSetScrolled(int distance) override { Log(QStringLiteral("Scrolled(%1)").arg(distance)); }
  void LayoutChanged() override { Log("LayoutChanged"); }
  void RecordChanged(TField* field) override {
    Log(QStringLiteral("RecordChanged(%1)").arg(field ? field->FieldName() : QStringLiteral("-")));
  }
  void UpdateData() override { Log("UpdateData"); }
  void RowsInserted(int first, int count) override {
    Log(QStringLiteral("RowsInserted(%1,%2)").arg(first).arg(count));
  }
  void RowsRemoved(int first, int count) override {
    Log(QStringLiteral("RowsRemoved(%1,%2)").arg(first).arg(count));
  }
  void RowChanged(int row) override { Log(QStringLiteral("RowChanged(%1)").arg(row)); }

 private:
  // Entries read like "link:Scrolled(1)"; the name tells apart links that share one log, as the
  // second link named "edit" does below.
  void Log(const QString& what) { log_ << name_ + QLatin1Char(':') + what; }
  QStringList& log_;
  QString name_;
};

}  // namespace

class EventOrderTest : public dbtest::DbTestOnBoth {
 protected:
  void SetUp() override {
    // The base SetUp must run first, because it provides the shop_ and connection_ that SeedOrders
    // and NewQuery use.
    DbTest::SetUp();
    // Seeding leaves Clientes with two rows, ids 1 and 2, and the row indexes in the tests count
    // on that.
    SeedOrders();
    ds_ = NewQuery(QStringLiteral("SELECT id, nome FROM Clientes"), QStringLiteral("adsClientes"));
    // Each call returns a handler bound to one name. The names are literals, so the pointer stays
    // valid for the program's life.
    auto hook = [this](const char* name) {
      return [this, name](TDataSet&) { log_ << QString::fromLatin1(name); };
    };
    ds_->BeforeOpen = hook("BeforeOpen");
    ds_->AfterOpen = hook("AfterOpen");
    ds_->BeforeClose = hook("BeforeClose");
    ds_->AfterClose = hook("AfterClose");
    ds_->BeforeInsert = hook("BeforeInsert");
    ds_->AfterInsert = hook("AfterInsert");
    ds_->BeforeEdit = hook("BeforeEdit");
    ds_->AfterEdit = hook("AfterEdit");
    ds_->BeforePost = hook("BeforePost");
    ds_->AfterPost = hook("AfterPost");
    ds_->BeforeCancel = hook("BeforeCancel");
    ds_->AfterCancel = hook("AfterCancel");
    ds_->BeforeDelete = hook("BeforeDelete");
    ds_->AfterDelete = hook("AfterDelete");
    ds_->BeforeScroll = hook("BeforeScroll");
    ds_->AfterScroll = hook("AfterScroll");
    ds_->OnNewRecord = hook("OnNewRecord");
    source_ = new TDataSource(&owner_);
    source_->OnStateChange = [this](TDataSource& s) {
      log_ << QStringLiteral("StateChange:") + StateName(s.State());
    };
    source_->OnDataChange = [this](TDataSource&, TField* f) {
      log_ << QStringLiteral("DataChange:") + (f ? f->FieldName() : QStringLiteral("-"));
    };
    source_->OnUpdateData = [this](TDataSource&) { log_ << QStringLiteral("OnUpdateData"); };
    source_->SetDataSet(ds_);
    link_ = std::make_unique<RecordingLink>(log_, QStringLiteral("link"));
    link_->SetDataSource(source_);
  }
  QStringList Take() {
    QStringList out = log_;
    log_.clear();
    return out;
  }

  QStringList log_;
  TADODataSet* ds_ = nullptr;
  TDataSource* source_ = nullptr;
  std::unique_ptr<RecordingLink> link_;
};

INSTANTIATE_TEST_SUITE_P(Engines, EventOrderTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(EventOrderTest, OpenScrollAndClose) {
  ds_->Open();
  // Opening puts the cursor on the first row, which is why AfterScroll follows AfterOpen.
  EXPECT_EQ(Take(), QStringList({"BeforeOpen", "link:ActiveChanged", "StateChange:browse", "AfterOpen",
                                 "AfterScroll"}));
  ds_->Next();
  EXPECT_EQ(Take(), QStringList({"BeforeScroll", "link:Scrolled(1)", "DataChange:-", "AfterScroll"}));
  ds_->Next();  // at the end already: no move, still the scroll events
  EXPECT_EQ(Take(), QStringList({"BeforeScroll", "AfterScroll"}));
  ds_->Close();
  EXPECT_EQ(Take(), QStringList({"BeforeClose", "link:ActiveChanged", "StateChange:inactive", "AfterClose"}));
}

TEST_P(EventOrderTest, EditAndPost) {
  ds_->Open();
  Take();
  ds_->Edit();
  EXPECT_EQ(Take(), QStringList({"BeforeEdit", "link:EditingChanged", "StateChange:edit",
                                 "link:RecordChanged(-)", "DataChange:-", "AfterEdit"}));
  ds_->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Ana Lima"));
  EXPECT_EQ(Take(), QStringList({"link:RecordChanged(nome)", "DataChange:nome"}));
  ds_->Post();
  // UpdateData reaches the link and the source before BeforePost. RowChanged(0) names the edited
  // row, which is the first, at index 0.
  EXPECT_EQ(Take(), QStringList({"link:UpdateData", "OnUpdateData", "BeforePost", "link:EditingChanged",
                                 "StateChange:browse", "link:RowChanged(0)", "DataChange:-", "AfterPost"}));
}

TEST_P(EventOrderTest, AppendOnNewRecordAndCancel) {
  ds_->Open();
  Take();
  ds_->Append();
  // With rows at indexes 0 and 1, Append adds one row at index 2. OnNewRecord fires once the state
  // is insert and before AfterInsert.
  EXPECT_EQ(Take(), QStringList({"BeforeInsert", "BeforeScroll", "link:RowsInserted(2,1)", "DataChange:-",
                                 "link:EditingChanged", "StateChange:insert", "OnNewRecord", "AfterInsert",
                                 "AfterScroll"}));
  ds_->Cancel();
  EXPECT_EQ(Take(), QStringList({"BeforeCancel", "link:RowsRemoved(2,1)", "DataChange:-",
                                 "link:EditingChanged", "StateChange:browse", "AfterCancel"}));
  // Cancel removes the new row: the count is back to 2 and the cursor rests on the second row,
  // since RecNo counts from 1.
  EXPECT_EQ(ds_->RecordCount(), 2);
  EXPECT_EQ(ds_->RecNo(), 2);
}

TEST_P(EventOrderTest, ScrollingAwayPostsAModifiedRowAndCancelsAnUntouchedOne) {
  ds_->Open();
  ds_->Append();
  ds_->First();  // nothing typed: the new row goes away
  EXPECT_EQ(ds_->RecordCount(), 2);
  ds_->Edit();
  ds_->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Ana B"));
  Take();
  ds_->Next();
  // Leaving an edited row posts it before the scroll events. UpdateData and OnUpdateData each
  // appear twice before BeforePost.
  EXPECT_EQ(Take(),
            QStringList({"link:UpdateData", "OnUpdateData", "link:UpdateData", "OnUpdateData", "BeforePost",
                         "link:EditingChanged", "StateChange:browse", "link:RowChanged(0)", "DataChange:-",
                         "AfterPost", "BeforeScroll", "link:Scrolled(1)", "DataChange:-", "AfterScroll"}));
  // Read through the second connection, which shows the post was written to the database.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = 1")), QStringLiteral("Ana B"));
}

TEST_P(EventOrderTest, DeleteAndAbortedDelete) {
  ds_->Open();
  ds_->BeforeDelete = [this](TDataSet&) {
    log_ << QStringLiteral("BeforeDelete");
    // Abort raises EAbort from inside the hook. The delete stops there, so only BeforeDelete is
    // logged and the row stays.
    rtl::Abort();
  };
  Take();
  EXPECT_THROW(ds_->Delete(), EAbort);
  EXPECT_EQ(Take(), QStringList({"BeforeDelete"}));
  ds_->BeforeDelete = [this](TDataSet&) { log_ << QStringLiteral("BeforeDelete"); };
  ds_->Delete();
  // This time the current row, index 0, is removed.
  EXPECT_EQ(Take(), QStringList({"BeforeDelete", "BeforeScroll", "link:RowsRemoved(0,1)", "DataChange:-",
                                 "AfterDelete", "AfterScroll"}));
}

TEST_P(EventOrderTest, BindingASourceToAnEditingDataSetReportsTheState) {
  ds_->Open();
  ds_->Edit();
  TDataSource late;
  QStringList states;
  late.OnStateChange = [&](TDataSource& s) { states << QString::fromLatin1(StateName(s.State())); };
  // A source bound to a data set that is already editing reports the state once, at binding.
  late.SetDataSet(ds_);
  EXPECT_EQ(states, QStringList({"edit"}));
  EXPECT_EQ(late.State(), dsEdit);
  // Changing a field's display label tells the links the layout changed.
  ds_->FieldByName(QStringLiteral("nome"))->SetDisplayLabel(QStringLiteral("Nome"));
  EXPECT_TRUE(log_.contains(QStringLiteral("link:LayoutChanged")));
  late.SetAutoEdit(false);
  ds_->Cancel();
  // AutoEdit is off on late, so its Edit leaves the data set in browse.
  late.Edit();
  EXPECT_EQ(ds_->State(), dsBrowse);  // AutoEdit off
  RecordingLink control(log_, QStringLiteral("edit"));
  control.SetDataSource(source_);
  // source_ keeps its own AutoEdit setting, so Edit through a link on it switches the data set to
  // edit and returns true.
  EXPECT_TRUE(control.Edit());
  EXPECT_EQ(ds_->State(), dsEdit);
}
