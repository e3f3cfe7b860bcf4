/*
 * Tests the model classes over the demonstration shop on each provider. SetUp builds a database
 * named after the current test and writes its configuration into the scratch folder. It then
 * creates and connects the global data module DM, whose connection the models' data sets use, as
 * DataSetCount on DM->ADO shows. The tests check each model's table and key, the DataSet reference
 * and OpenDataSet, and who owns the data sets that the models create.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fontes/dados/uDM.h"
#include "fontes/models/Model.Cliente.h"
#include "fontes/models/Model.ItensOS.h"
#include "fontes/models/Model.Ordem.h"
#include "fontes/models/Model.User.h"
#include "platform/db/ADODataSet.h"
#include "tests/support/ShopDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

class ModelsTest : public ::testing::TestWithParam<testsupport::Provider> {
 protected:
  void SetUp() override {
    testsupport::CreateShopDatabase(GetParam(), exe_.Folder(), testsupport::CurrentTestDatabaseName(), true)
        .WriteConfig(exe_.Folder());
    DM = new TDM(nullptr);
    DM->AfterConstruction();
    // If the module fails to connect, the assertion stops the test before it reaches the models.
    ASSERT_TRUE(DM->ADO->Connected());
  }
  void TearDown() override { delete DM; }

  testsupport::ScopedExeFolder exe_;
};

INSTANTIATE_TEST_SUITE_P(Engines, ModelsTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(ModelsTest, EachModelNamesItsTable) {
  const struct {
    std::shared_ptr<TModelBase> model;
    const char* table;
    const char* className;
  } cases[] = {
      {std::make_shared<TModelOrdem>(nullptr), "OrdensServico", "TModelOrdem"},
      {std::make_shared<TModelCliente>(nullptr), "Clientes", "TModelCliente"},
      {std::make_shared<TModelUser>(nullptr), "users", "TModelUser"},
      {std::make_shared<TModelItensOS>(nullptr), "itens_os", "TModelItensOS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.model->TableName(), QString::fromUtf8(c.table));
    EXPECT_EQ(c.model->ClassName(), QString::fromUtf8(c.className));
    EXPECT_EQ(c.model->PrimaryKey(), QStringLiteral("id"));
    // A fresh model has no data set until one is set or assigned.
    EXPECT_EQ(c.model->DataSet(), nullptr);
  }
}

TEST_P(ModelsTest, DataSetIsAReferenceTheControllerSets) {
  TComponent owner;
  auto* users = new TModelUser(&owner);
  // The data set Select creates belongs to users, as checked below, so only the raw pointer is
  // kept here.
  TADODataSet* ds = users->Select({QStringLiteral("id"), QStringLiteral("nome")}).get();
  users->SetDataSet(ds);
  EXPECT_EQ(users->DataSet(), ds);

  // Renamed as the order controller does for its second users list, then reopened.
  ds->Close();
  ds->SetName(QStringLiteral("dsuserentreg"));
  users->OpenDataSet();
  EXPECT_TRUE(ds->Active());
  // The demonstration shop has 4 users.
  EXPECT_EQ(ds->RecordCount(), 4);
  users->OpenDataSet();  // already open: nothing happens
  EXPECT_TRUE(ds->Active());

  auto* other = new TModelUser(&owner);
  // Assign takes the data set as a reference only. Deleting other must leave the data set alive
  // and still open.
  other->Assign(ds);
  EXPECT_EQ(other->DataSet(), ds);
  // The reference owns nothing: the data set stays the first model's.
  EXPECT_EQ(ds->Owner(), users);
  delete other;
  EXPECT_TRUE(ds->Active());
}

TEST_P(ModelsTest, OpenDataSetWithoutDataSetDoesNothing) {
  TModelCliente model(nullptr);
  EXPECT_NO_THROW(model.OpenDataSet());
  model.SetsSQL(QStringLiteral("kept only"));
  EXPECT_EQ(model.sSQL(), QStringLiteral("kept only"));
}

TEST_P(ModelsTest, DestroyingAModelDestroysItsDataSets) {
  const int before = DM->ADO->DataSetCount();
  auto* items = new TModelItensOS(nullptr);
  // Where creates one data set on the module's connection, and the model holds it. Order 1 has 2
  // items.
  items->SetDataSet(items->Where(QStringLiteral("os_id"), 1).get());
  EXPECT_EQ(items->DataSet()->RecordCount(), 2);
  EXPECT_EQ(DM->ADO->DataSetCount(), before + 1);
  delete items;
  // Deleting the model removes its data set from the connection, so the count returns to its
  // earlier value.
  EXPECT_EQ(DM->ADO->DataSetCount(), before);
}

}  // namespace
