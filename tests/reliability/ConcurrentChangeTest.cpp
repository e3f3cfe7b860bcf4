// Another program changes or deletes a row between the moment the operator's list was
// opened and the moment the edit is saved.
#include <QThread>
#include <functional>
#include <thread>

#include "fontes/dados/uDM.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

using reliability::DatabaseErrorOf;
using reliability::IntegrityCheck;
using reliability::RawDb;

class ConcurrentChangeTest : public reliability::ShopTestP {
 protected:
  TADODataSet* EditClient(int id) {
    TADODataSet* ds = Connect()->adsClientes;
    ds->Open();
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), id));
    ds->Edit();
    return ds;
  }
};

// The update would touch no row: refused, nothing re-created, the edit kept for the operator.
TEST_P(ConcurrentChangeTest, SavingARowAnotherProgramDeletedIsRefusedAndNotRecreated) {
  const struct {
    const char* name;
    const char* table;
    std::function<TADODataSet*(TDM&)> edit;
  } cases[] = {
      {"client", "Clientes",
       [](TDM& dm) {
         dm.adsClientes->Open();
         dm.adsClientes->Locate(QStringLiteral("id"), 3);
         dm.adsClientes->Edit();
         dm.adsClientes->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Novo nome"));
         return dm.adsClientes;
       }},
      {"order", "OrdensServico",
       [](TDM& dm) {
         dm.adsOrdens->Open();
         dm.adsOrdens->Locate(QStringLiteral("id"), 3);
         dm.adsOrdens->Edit();
         dm.adsOrdens->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(1.5);
         return dm.adsOrdens;
       }},
      {"item", "itens_os",
       [](TDM& dm) {
         dm.adsOrdens->Open();
         dm.adsOrdens->Locate(QStringLiteral("id"), 3);
         dm.adsItensOS->Open();
         dm.adsItensOS->Last();
         dm.adsItensOS->Edit();
         dm.adsItensOS->FieldByName(QStringLiteral("item_qtde"))->SetAsFloat(9);
         return dm.adsItensOS;
       }},
  };
  Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TADODataSet* ds = c.edit(*DM);
    const QStringList typed = reliability::FieldTexts(*ds);
    const QString id = ds->FieldByName(QStringLiteral("id"))->AsString();
    RawDb(db_).Exec(QStringLiteral("DELETE FROM %1 WHERE id = %2").arg(QLatin1String(c.table), id));
    const QString count =
        RawDb(db_).Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table)));

    const QString error = DatabaseErrorOf([&] { ds->Post(); });
    EXPECT_TRUE(error.contains(QStringLiteral("excluído por outro usuário ou programa")))
        << error.toStdString();
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(reliability::FieldTexts(*ds), typed);
    EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))),
              count);
    EXPECT_EQ(RawDb(db_).Scalar(
                  QStringLiteral("SELECT count(*) FROM %1 WHERE id = %2").arg(QLatin1String(c.table), id)),
              QStringLiteral("0"));
    ds->Cancel();
    ds->Close();
    DM->adsOrdens->Close();
  }
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
}

// Only the columns the operator changed are written: another program's change to the
// other columns of the row stays. A change of the same column is refused, the other
// program's value stays in the file and the operator's typed value in the data set.
TEST_P(ConcurrentChangeTest, SavingARowAnotherProgramChangedKeepsItsColumnsAndRefusesTheSameOne) {
  TADODataSet* ds = EditClient(4);
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Francisco Oliveira"));
  RawDb(db_).Exec(QStringLiteral("UPDATE Clientes SET telefone = '(85) 3000-0000' WHERE id = 4"));
  ASSERT_EQ(DatabaseErrorOf([&] { ds->Post(); }), QString());
  EXPECT_EQ(RawDb(db_).Rows(QStringLiteral("SELECT nome, telefone FROM Clientes WHERE id = 4")),
            QStringList{QStringLiteral("Francisco Oliveira|(85) 3000-0000")});
  // What the data set shows is the row as stored, the other program's column included.
  EXPECT_EQ(ds->FieldByName(QStringLiteral("telefone"))->AsString(), QStringLiteral("(85) 3000-0000"));

  ds->Edit();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Chico"));
  RawDb(db_).Exec(QStringLiteral("UPDATE Clientes SET nome = 'Outro' WHERE id = 4"));
  const QString error = DatabaseErrorOf([&] { ds->Post(); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("O registro foi alterado por outro usuário")))
      << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("Nada foi gravado"))) << error.toStdString();
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Chico"));
  EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = 4")),
            QStringLiteral("Outro"));

  // Refreshed, the row takes the change again.
  ds->Cancel();
  ds->Refresh();
  ASSERT_EQ(ds->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Outro"));
  ds->Edit();
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Chico"));
  ASSERT_EQ(DatabaseErrorOf([&] { ds->Post(); }), QString());
  EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = 4")),
            QStringLiteral("Chico"));
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
}

// The other program's change is not committed yet when the operator saves: the save waits
// for it and then compares with what was committed, so the change is not overwritten (on
// the server, a plain read would still see the old row under READ COMMITTED).
TEST_P(ConcurrentChangeTest, AChangeCommittedWhileTheSaveWaitsIsRefusedNotOverwritten) {
  TADODataSet* ds = EditClient(4);
  DM->ADO->SetBusyTimeout(30000);
  ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Do operador"));
  RawDb other(db_);
  other.Exec(GetParam() == reliability::Provider::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                         : QStringLiteral("BEGIN"));
  other.Exec(QStringLiteral("UPDATE Clientes SET nome = 'Do outro' WHERE id = 4"));
  std::thread committer([&other] {
    QThread::msleep(500);
    other.Exec(QStringLiteral("COMMIT"));
  });
  const QString error = DatabaseErrorOf([&] { ds->Post(); });
  committer.join();
  EXPECT_TRUE(error.contains(QStringLiteral("alterado por outro usuário"))) << error.toStdString();
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = 4")),
            QStringLiteral("Do outro"));
}

// Empty values compare as values: empty read and set elsewhere is a change, a change of
// letter case is a change, and a value stored in another form than ours is not.
TEST_P(ConcurrentChangeTest, TheComparisonOfReadValuesIsNullSafeAndExact) {
  const struct {
    const char* name;
    const char* before;  // the row as the operator reads it
    const char* other;   // what the other program does then ("" nothing)
    bool refused;
  } cases[] = {
      {"empty, set elsewhere", "UPDATE Clientes SET telefone = NULL WHERE id = 2",
       "UPDATE Clientes SET telefone = '1' WHERE id = 2", true},
      {"set, emptied elsewhere", "", "UPDATE Clientes SET telefone = NULL WHERE id = 2", true},
      {"only the letter case changed", "UPDATE Clientes SET telefone = 'ramal abc' WHERE id = 2",
       "UPDATE Clientes SET telefone = 'RAMAL ABC' WHERE id = 2", true},
      {"empty, still empty", "UPDATE Clientes SET telefone = NULL WHERE id = 2", "", false},
  };
  Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.before) RawDb(db_).Exec(QString::fromLatin1(c.before));
    TADODataSet* ds = EditClient(2);
    ds->FieldByName(QStringLiteral("telefone"))->SetAsString(QStringLiteral("(11) 2222-3333"));
    if (*c.other) RawDb(db_).Exec(QString::fromLatin1(c.other));
    const QString error = DatabaseErrorOf([&] { ds->Post(); });
    EXPECT_EQ(error.contains(QStringLiteral("alterado por outro usuário")), c.refused) << error.toStdString();
    EXPECT_EQ(
        RawDb(db_).Scalar(QStringLiteral(
            "SELECT CASE WHEN coalesce(telefone, '') = '(11) 2222-3333' THEN 1 ELSE 0 END FROM Clientes "
            "WHERE id = 2")),
        c.refused ? QStringLiteral("0") : QStringLiteral("1"));
    ds->Cancel();
    ds->Close();
  }
  // A date stored in another form (a day count in the file) and an amount with its
  // decimals read the same as the data set holds them: the save goes through.
  RawDb(db_).Exec(
      GetParam() == reliability::Provider::Sqlite
          ? QStringLiteral("UPDATE OrdensServico SET dt_saida = 47000.5, vlr_total = 10.25 WHERE id = 1")
          : QStringLiteral("UPDATE OrdensServico SET dt_saida = '2028-09-04 12:00', vlr_total = 10.25 "
                           "WHERE id = 1"));
  TADODataSet* order = DM->adsOrdens;
  order->Open();
  ASSERT_TRUE(order->Locate(QStringLiteral("id"), 1));
  order->Edit();
  order->FieldByName(QStringLiteral("dt_saida"))->SetAsDateTime(47001);
  order->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(11);
  EXPECT_EQ(DatabaseErrorOf([&] { order->Post(); }), QString());
}

// A delete finds the row as it was read: one already gone is reported and taken out of
// the list, one changed elsewhere is refused and stays; no other row is touched.
TEST_P(ConcurrentChangeTest, DeletingARowAnotherProgramDeletedOrChangedIsReported) {
  Connect();
  TADODataSet* ds = DM->adsServicos;
  ds->Open();
  ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 5));
  RawDb(db_).Exec(QStringLiteral("DELETE FROM Servicos WHERE id = 5"));
  QStringList before = RawDb(db_).Rows(QStringLiteral("SELECT * FROM Servicos ORDER BY id"));
  const int listed = ds->RecordCount();
  QString error = DatabaseErrorOf([&] { ds->Delete(); });
  EXPECT_TRUE(error.contains(QStringLiteral("já tinha sido excluído por outro usuário")))
      << error.toStdString();
  EXPECT_EQ(ds->RecordCount(), listed - 1);
  EXPECT_FALSE(ds->Locate(QStringLiteral("id"), 5));
  EXPECT_EQ(RawDb(db_).Rows(QStringLiteral("SELECT * FROM Servicos ORDER BY id")), before);

  ASSERT_TRUE(ds->Locate(QStringLiteral("id"), 6));
  RawDb(db_).Exec(QStringLiteral("UPDATE Servicos SET descricao = 'Mudado' WHERE id = 6"));
  before = RawDb(db_).Rows(QStringLiteral("SELECT * FROM Servicos ORDER BY id"));
  error = DatabaseErrorOf([&] { ds->Delete(); });
  EXPECT_TRUE(error.contains(QStringLiteral("alterado por outro usuário"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("Nada foi excluído"))) << error.toStdString();
  EXPECT_EQ(ds->RecordCount(), listed - 1);
  EXPECT_EQ(ds->FieldByName(QStringLiteral("id"))->AsInteger(), 6);
  EXPECT_EQ(RawDb(db_).Rows(QStringLiteral("SELECT * FROM Servicos ORDER BY id")), before);
}

INSTANTIATE_TEST_SUITE_P(, ConcurrentChangeTest, reliability::BothProviders(),
                         testsupport::ProviderParamName());

}  // namespace
