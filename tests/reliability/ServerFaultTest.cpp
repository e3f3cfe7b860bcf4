// What a network adds on the server: the server stopped in the middle of a save, a
// connection dropped while idle, and a save racing another session's delete of its order.
#include <QThread>
#include <functional>
#include <thread>
#include <vector>

#include "fontes/dados/uDM.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/support/PostgresServer.h"

namespace {

using reliability::DatabaseErrorOf;
using reliability::IntegrityCheck;
using reliability::RawDb;
using reliability::TableContents;
using testsupport::PostgresServer;

class ServerFaultTest : public reliability::ServerShopTest {
 protected:
  void TearDown() override {
    // A test that failed half-way must not leave the binary's server down.
    PostgresServer& server = PostgresServer::Instance();
    if (RawDb::Reachable(db_) == false) server.StartAgain();
    ServerShopTest::TearDown();
  }

  TADODataSet* EditOrder(int id, double total) {
    TADODataSet* ds = DM->adsOrdens;
    if (!ds->Active()) ds->Open();
    EXPECT_TRUE(ds->Locate(QStringLiteral("id"), id));
    ds->Edit();
    ds->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(total);
    return ds;
  }

  void TerminateProgramSessions() {
    RawDb(db_).Exec(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE application_name = 'Quorvel' AND pid <> pg_backend_pid()"));
  }
};

struct KillCase {
  const char* name;
  const char* lock;  // what another session holds, so that the save waits
  std::function<TADODataSet*(TDM&)> start;
  const char* check;  // counts the saved row: 0 before, 1 after
};

std::vector<KillCase> KillCases() {
  return {
      {"order edited", "BEGIN; SELECT id FROM OrdensServico WHERE id = 2 FOR UPDATE",
       [](TDM& dm) {
         dm.adsOrdens->Open();
         dm.adsOrdens->Locate(QStringLiteral("id"), 2);
         dm.adsOrdens->Edit();
         dm.adsOrdens->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(77.5);
         return dm.adsOrdens;
       },
       "SELECT count(*) FROM OrdensServico WHERE id = 2 AND vlr_total = 77.5"},
      {"new item", "BEGIN; LOCK TABLE itens_os IN EXCLUSIVE MODE",
       [](TDM& dm) {
         dm.adsOrdens->Open();
         dm.adsOrdens->Locate(QStringLiteral("id"), 1);
         dm.adsItensOS->Open();
         dm.adsItensOS->Append();
         dm.adsItensOS->FieldByName(QStringLiteral("produto_descricao"))
             ->SetAsString(QStringLiteral("Item interrompido"));
         return dm.adsItensOS;
       },
       "SELECT count(*) FROM itens_os WHERE os_id = 1 AND produto_descricao = 'Item interrompido'"},
      {"new client", "BEGIN; LOCK TABLE Clientes IN EXCLUSIVE MODE",
       [](TDM& dm) {
         dm.adsClientes->Open();
         dm.adsClientes->Append();
         dm.adsClientes->FieldByName(QStringLiteral("nome"))
             ->SetAsString(QStringLiteral("Cliente interrompido"));
         return dm.adsClientes;
       },
       "SELECT count(*) FROM Clientes WHERE nome = 'Cliente interrompido'"},
  };
}

// The server dies while the save waits for a lock another session holds: a clear error,
// the typed values kept, nothing written; once the server is back the same connection
// saves them.
TEST_F(ServerFaultTest, ServerStoppedDuringASaveLosesNothingAndTheConnectionComesBack) {
  PostgresServer& server = PostgresServer::Instance();
  Connect()->ADO->SetBusyTimeout(60000);
  for (const KillCase& c : KillCases()) {
    SCOPED_TRACE(c.name);
    const QStringList before = TableContents(db_);
    TADODataSet* ds = c.start(*DM);
    const TDataSetState state = ds->State();
    const QStringList typed = reliability::FieldTexts(*ds);
    {
      RawDb other(db_);
      other.Exec(QString::fromLatin1(c.lock));
      std::thread killer([&server] {
        QThread::msleep(500);
        server.Kill();
      });
      const QString error = DatabaseErrorOf([&] { ds->Post(); });
      killer.join();
      EXPECT_TRUE(error.contains(QStringLiteral("conexão com o servidor do banco de dados")))
          << error.toStdString();
      EXPECT_TRUE(error.contains(QStringLiteral("Nada foi gravado"))) << error.toStdString();
      EXPECT_EQ(ds->State(), state);
      // While the server is down the next try says so, and still keeps the values.
      const QString down = DatabaseErrorOf([&] { ds->Post(); });
      EXPECT_TRUE(down.contains(QStringLiteral("Não foi possível conectar ao servidor")))
          << down.toStdString();
      EXPECT_EQ(ds->State(), state);
      EXPECT_EQ(reliability::FieldTexts(*ds), typed);
    }
    ASSERT_TRUE(server.StartAgain()) << server.Error().toStdString();
    EXPECT_EQ(TableContents(db_), before);
    ASSERT_EQ(DatabaseErrorOf([&] { ds->Post(); }), QString());
    EXPECT_EQ(RawDb(db_).Scalar(QString::fromLatin1(c.check)), QStringLiteral("1"));
    ds->Close();
    DM->adsOrdens->Close();
  }
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
  EXPECT_EQ(reliability::OrphanItems(db_), QStringLiteral("0"));
}

// A connection the server dropped while the program sat idle (a restart, an administrator,
// a firewall's timeout) is opened again by the next action, read or save, unseen.
TEST_F(ServerFaultTest, AConnectionDroppedWhileIdleIsReopenedOnTheNextAction) {
  Connect();
  DM->adsClientes->Open();
  const int clients = DM->adsClientes->RecordCount();
  TerminateProgramSessions();
  EXPECT_EQ(DatabaseErrorOf([&] { DM->adsClientes->Close(), DM->adsClientes->Open(); }), QString());
  EXPECT_EQ(DM->adsClientes->RecordCount(), clients);

  TerminateProgramSessions();
  ASSERT_EQ(DatabaseErrorOf([&] { EditOrder(2, 12.25)->Post(); }), QString());
  EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT vlr_total::numeric FROM OrdensServico WHERE id = 2")),
            QStringLiteral("12.2500"));

  ASSERT_TRUE(PostgresServer::Instance().Restart());
  DM->adsClientes->Append();
  DM->adsClientes->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Depois do reinício"));
  ASSERT_EQ(DatabaseErrorOf([&] { DM->adsClientes->Post(); }), QString());
  EXPECT_EQ(
      RawDb(db_).Scalar(QStringLiteral("SELECT count(*) FROM Clientes WHERE nome = 'Depois do reinício'")),
      QStringLiteral("1"));
}

// Another session deletes order 3 and its items, not yet committed, while the operator
// saves a new item of it: the save waits for that session and is then refused, so no item
// is left without its order.
TEST_F(ServerFaultTest, AnItemSavedWhileItsOrderIsBeingDeletedIsRefused) {
  Connect()->ADO->SetBusyTimeout(60000);
  DM->adsOrdens->Open();
  ASSERT_TRUE(DM->adsOrdens->Locate(QStringLiteral("id"), 3));
  DM->adsItensOS->Open();
  DM->adsItensOS->Append();
  DM->adsItensOS->FieldByName(QStringLiteral("produto_descricao"))->SetAsString(QStringLiteral("Item novo"));
  RawDb other(db_);
  other.Exec(
      QStringLiteral("BEGIN; DELETE FROM itens_os WHERE os_id = 3; DELETE FROM OrdensServico WHERE id = 3"));
  std::thread committer([&other] {
    QThread::msleep(500);
    other.Exec(QStringLiteral("COMMIT"));
  });
  const QString error = DatabaseErrorOf([&] { DM->adsItensOS->Post(); });
  committer.join();
  EXPECT_TRUE(error.contains(QStringLiteral("foi excluído por outro usuário"))) << error.toStdString();
  EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT count(*) FROM itens_os WHERE os_id = 3")),
            QStringLiteral("0"));
  EXPECT_EQ(reliability::OrphanItems(db_), QStringLiteral("0"));
}

}  // namespace
