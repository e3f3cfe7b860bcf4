/*
 * Exercises the order and user controllers against the demonstration shop database, once for each
 * database engine. Alterar and Incluir lead to a TfOrdem being shown. Its OnShow copies every data
 * set it was handed through Controllers into the global seen, then closes the form on the next
 * turn of the event loop. The tests read seen, and Count figures through DM's connection, to check
 * the data sets that were handed over and that nothing was written. They also check that Excluir
 * deletes or reports failure, and that Logar admits only an exact login and password pair.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <functional>
#include <map>

#include "fontes/componentes/FormBase.h"
#include "fontes/controler/Controller.Ordem.h"
#include "fontes/controler/Controller.User.h"
#include "fontes/dados/uDM.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/EngineFactory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ShopDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

// What the editor found in its map when it was shown.
struct EditorView {
  int shown = 0;
  QStringList keys;
  std::map<QString, TDataSet*> sets;
  TDataSetState orderState = dsInactive;
  int orderRows = -1;
  int orderId = -1;
  std::map<QString, int> rows;
  std::map<QString, QStringList> fields;
  QList<int> itemOrderIds;
};
// A global, because the controller creates the form, not the test. SetUp resets it for each test.
EditorView seen;

QStringList FieldNames(const TDataSet& ds) {
  QStringList names;
  // Names are lowered so the comparisons below ignore letter case.
  for (int i = 0; i < ds.FieldCount(); ++i) names << ds.Fields(i)->FieldName().toLower();
  return names;
}

// Stands in for the order editor: notes what it got and closes at once.
class TfOrdem : public TBaseForm {
  QUORVEL_FORM_CLASS(TfOrdem, TBaseForm)

 public:
  explicit TfOrdem(TComponent* owner) : TBaseForm(owner) {
    OnShow = [this] {
      ++seen.shown;
      seen.keys = Controllers->Keys();
      for (const QString& key : seen.keys) {
        TDataSet* ds = nullptr;
        Controllers->TryGetValue(key, ds);
        seen.sets[key] = ds;
        seen.rows[key] = ds->RecordCount();
        seen.fields[key] = FieldNames(*ds);
      }
      TDataSet* order = seen.sets.at(QStringLiteral("dsOrdensServico"));
      seen.orderState = order->State();
      seen.orderRows = order->RecordCount();
      // A null id becomes 0, which is what the unsaved row from Incluir shows.
      seen.orderId = order->FieldByName(QStringLiteral("id"))->IsNull()
                         ? 0
                         : order->FieldByName(QStringLiteral("id"))->AsInteger();
      TDataSet* items = seen.sets.at(QStringLiteral("dsitens_os"));
      for (items->First(); !items->Eof(); items->Next())
        seen.itemOrderIds << items->FieldByName(QStringLiteral("os_id"))->AsInteger();
      // Closing is queued, so it runs only after OnShow has returned.
      QTimer::singleShot(0, this, [this] { Close(); });
    };
  }
};

}  // namespace

QUORVEL_REGISTER_CLASS(TfOrdem)

namespace {

// Compared as a list, so Controllers must give its keys in this order.
const QStringList kEditorKeys = {"dsOrdensServico", "dsusers", "dsuserentreg", "dsClientes", "dsitens_os"};

// The demonstration database: 8 orders, 4 users (admin/senha first), 8 clients.
class ControllerTest : public ::testing::TestWithParam<testsupport::Provider> {
 protected:
  void SetUp() override {
    seen = EditorView();
    // Each test gets a fresh shop database and its ServerConfig.ini. DM is created afterwards and
    // opens its connection from that config.
    shop_ = testsupport::CreateShopDatabase(GetParam(), exe_.Folder(), testsupport::CurrentTestDatabaseName(),
                                            true);
    shop_.WriteConfig(exe_.Folder());
    app_.CreateForm(DM);
    ASSERT_TRUE(DM->ADO->Connected());
  }
  // Runs pending deferred deletions, so objects released during the test are gone before the next
  // one.
  void TearDown() override { uitest::ProcessDeferredDeletes(); }

  // Answers the first column of the first row, as an integer, through DM's connection.
  int Count(const QString& sql) {
    TADODataSet ds;
    ds.SetConnection(DM->ADO);
    ds.SetCommandText(sql);
    ds.Open();
    return ds.Fields(0)->AsInteger();
  }

  testsupport::ScopedExeFolder exe_;
  testsupport::ShopDatabase shop_;
  TApplication app_;
};

INSTANTIATE_TEST_SUITE_P(Engines, ControllerTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(ControllerTest, AlterarHandsTheFiveDataSetsWithTheOrderInEdit) {
  TControllerOrdem controller(&app_);
  controller.Alterar(3);

  ASSERT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.keys, kEditorKeys);
  for (const QString& key : kEditorKeys) EXPECT_EQ(seen.sets.at(key)->Name(), key);
  EXPECT_EQ(seen.orderState, dsEdit);
  EXPECT_EQ(seen.orderRows, 1);
  EXPECT_EQ(seen.orderId, 3);
  for (const char* users : {"dsusers", "dsuserentreg"}) {
    EXPECT_EQ(seen.rows.at(QString::fromLatin1(users)), 4) << users;
    EXPECT_EQ(seen.fields.at(QString::fromLatin1(users)), (QStringList{"id", "nome"})) << users;
  }
  // Both user lists carry the same rows but are two separate data sets.
  EXPECT_NE(seen.sets.at("dsusers"), seen.sets.at("dsuserentreg"));
  EXPECT_EQ(seen.rows.at("dsClientes"), 8);
  // Only the two items of order 3 are loaded.
  EXPECT_EQ(seen.itemOrderIds, (QList<int>{3, 3}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OrdensServico"), 8) << "Alterar writes nothing";
}

TEST_P(ControllerTest, AlterarOfAMissingOrderIsAnAssertionAndOpensNothing) {
  TControllerOrdem controller(&app_);
  try {
    controller.Alterar(999);
    ADD_FAILURE() << "no error";
  } catch (const EAssertionFailed& e) {
    // The message ends with a source location and is compared exactly.
    EXPECT_EQ(
        e.Message(),
        QStringLiteral("Código 999 não encontrado! (trunk\\fontes\\controler\\Controller.Ordem, line 105)"));
  }
  EXPECT_EQ(seen.shown, 0);
}

TEST_P(ControllerTest, IncluirHandsANewOrderInInsertWithNoItems) {
  TControllerOrdem controller(&app_);
  controller.Incluir();

  ASSERT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.keys, kEditorKeys);
  EXPECT_EQ(seen.orderState, dsInsert);
  EXPECT_EQ(seen.orderRows, 1) << "only the new row";
  EXPECT_EQ(seen.orderId, 0) << "no number before it is stored";
  EXPECT_EQ(seen.fields.at("dsOrdensServico").size(), 10);
  EXPECT_EQ(seen.rows.at("dsusers"), 4);
  EXPECT_EQ(seen.rows.at("dsuserentreg"), 4);
  EXPECT_EQ(seen.rows.at("dsClientes"), 8);
  EXPECT_EQ(seen.rows.at("dsitens_os"), 0);
  EXPECT_EQ(seen.fields.at("dsitens_os").size(), 8);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OrdensServico"), 8) << "nothing stored unless the editor saves";
}

TEST_P(ControllerTest, ExcluirDeletesAnExistingOrderAndLeavesItsItems) {
  {
    TControllerOrdem controller(&app_);
    // A missing order counts as success and deletes nothing.
    EXPECT_TRUE(controller.Excluir(999)) << "a missing order is no failure";
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OrdensServico"), 8);

  {
    TControllerOrdem controller(&app_);
    EXPECT_TRUE(controller.Excluir(2));
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OrdensServico"), 7);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OrdensServico WHERE id = 2"), 0);
  // The single item of order 2 stays, because deleting an order leaves its items.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM itens_os WHERE os_id = 2"), 1);
}

TEST_P(ControllerTest, ExcluirAnswersFalseWhenTheDeleteFails) {
  // Another program is writing the order: reading goes on, writing waits and gives up.
  db::EngineRequest request;
  request.dataSource = shop_.dataSource;
  request.password = shop_.password;
  // A second engine on the same database takes the write lock by updating order 4 and holds it for
  // up to five seconds.
  const auto other = db::OpenEngine(request);
  other->BeginWrite(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  other->Execute(other->Translate(QStringLiteral("UPDATE OrdensServico SET status = status WHERE id = 4")));
  // With a 50 ms busy timeout, Excluir gives up quickly instead of waiting for the lock.
  DM->ADO->SetBusyTimeout(50);
  bool result = true;
  {
    TControllerOrdem controller(&app_);
    result = controller.Excluir(4);
  }
  // The lock is released only after the controller is gone, so the whole Excluir call ran while it
  // was held.
  other->RollbackWrite();
  EXPECT_FALSE(result);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM OrdensServico WHERE id = 4"), 1);
}

TEST_P(ControllerTest, LogarAdmitsOnlyTheExactPair) {
  const struct {
    const char* login;
    const char* senha;
    bool admitted;
  } cases[] = {
      {"admin", "senha", true},
      {"carla", "carla123", true},
      {"ADMIN", "senha", false},
      {"admin", "SENHA", false},
      {"admin ", "senha", false},
      {"admin", "", false},
      {"", "", false},
      {"", "senha", false},
      {"carla", "senha", false},
      {"ninguem", "senha", false},
      {"admin\" OR \"1\"=\"1", "x\" OR \"1\"=\"1", false},
      {"admin\"; DELETE FROM Users; --", "senha", false},
      {"' OR ''='", "' OR ''='", false},
  };
  for (const auto& c : cases) {
    TControllerUser controller(&app_);
    TADODataSet qry;
    controller.SetDataSet(&qry);
    EXPECT_EQ(controller.Logar(QString::fromUtf8(c.login), QString::fromUtf8(c.senha)), c.admitted)
        << c.login << " / " << c.senha;
    // Logar does not open the data set passed in through SetDataSet.
    EXPECT_FALSE(qry.Active()) << "the handed data set is left alone";
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Users"), 4) << "nothing typed reached the database";
}

TEST_P(ControllerTest, LogarCanBeAskedTwiceOnOneController) {
  TControllerUser controller(&app_);
  // A refused attempt does not stop the same controller from admitting the right pair afterwards.
  EXPECT_FALSE(controller.Logar(QStringLiteral("admin"), QStringLiteral("errada")));
  EXPECT_TRUE(controller.Logar(QStringLiteral("admin"), QStringLiteral("senha")));
}

}  // namespace
