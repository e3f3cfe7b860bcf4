// A Post that is one INSERT sends its BEGIN, the INSERT and the COMMIT in one round trip:
// a refusal by either is worded by its own cause and leaves nothing stored.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/ConnectionAccess.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/postgres/PostgresFixture.h"
#include "tests/support/PostgresServer.h"

namespace {

using testsupport::PostgresServer;
using Clock = std::chrono::steady_clock;

class PostgresPostTest : public PostgresTest {
 protected:
  void SetUp() override {
    PostgresTest::SetUp();
    if (HasFatalFailure()) return;
    connection_.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + uri_ +
                                    QStringLiteral(";Jet OLEDB:Database Password=") +
                                    QString::fromUtf8(PostgresServer::kPassword));
    connection_.SetBusyTimeout(300);
    connection_.Open();
    clients_.SetConnection(&connection_);
    clients_.SetCommandText(QStringLiteral("SELECT id, nome, telefone FROM Clientes"));
    clients_.Open();
  }

  // Posts a new client; gives the error's message, "" when stored.
  QString Post(const QString& name) {
    if (clients_.State() != dsInsert) clients_.Append();
    clients_.FieldByName(QStringLiteral("nome"))->SetAsString(name);
    try {
      clients_.Post();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return {};
  }

  void Run(std::initializer_list<const char*> statements) {
    for (const char* sql : statements) engine_->Execute(QString::fromUtf8(sql));
  }

  bool Writing() const { return db::ConnectionAccess::EngineOf(connection_)->InTransaction(); }

  TADOConnection connection_;
  TADODataSet clients_;
};

TEST_F(PostgresPostTest, APostedRowIsStoredOnceWithTheServersValues) {
  Run({"ALTER TABLE clientes ALTER COLUMN telefone SET DEFAULT 'sem telefone'",
       "ALTER SEQUENCE clientes_id_seq RESTART WITH 41"});
  ASSERT_EQ(Post(QStringLiteral("Ana")), QString());
  EXPECT_EQ(clients_.State(), dsBrowse);
  EXPECT_EQ(clients_.FieldByName(QStringLiteral("id"))->AsInteger(), 41);
  EXPECT_EQ(clients_.FieldByName(QStringLiteral("telefone"))->AsString(), QStringLiteral("sem telefone"));
  EXPECT_FALSE(Writing());
  const auto rows = Query(*Open(), QStringLiteral("SELECT id, nome, telefone FROM Clientes"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].i, 41);
  EXPECT_EQ(rows[0][1].s, QStringLiteral("Ana"));
  EXPECT_EQ(rows[0][2].s, QStringLiteral("sem telefone"));
}

// The INSERT refused (by a constraint, by a lock held elsewhere until the deadline), or
// the COMMIT refused by a deferred check, or the connection lost on the way: the cause is
// told, nothing is stored, the typed row waits in the data set and the next Post works.
TEST_F(PostgresPostTest, ARefusedPostStoresNothingAndTheNextOneWorks) {
  Run({"CREATE UNIQUE INDEX clientes_nome ON clientes (nome)",
       "CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
       "  IF NEW.nome = 'Davi' THEN RAISE EXCEPTION 'Davi não pode'; END IF; "
       "  PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$",
       "CREATE TRIGGER cai BEFORE INSERT ON clientes FOR EACH ROW WHEN (NEW.nome = 'Caio') "
       "  EXECUTE FUNCTION recusa()",
       "CREATE CONSTRAINT TRIGGER no_fim AFTER INSERT ON clientes DEFERRABLE INITIALLY DEFERRED "
       "  FOR EACH ROW WHEN (NEW.nome IN ('Davi', 'Edu')) EXECUTE FUNCTION recusa()",
       "INSERT INTO clientes (nome) VALUES ('Ana')"});
  // Another session's insert of the same name, not yet committed, holds the name.
  auto other = Open();
  other->BeginWrite(Clock::now() + std::chrono::seconds(5));
  other->Execute(QStringLiteral("INSERT INTO clientes (nome) VALUES ('Bia')"));

  const struct {
    const char* name;
    const char* cause;
  } cases[] = {
      {"Ana", "O banco de dados recusou a gravação por uma restrição: "},
      {"Bia", "O banco de dados está bloqueado por outro usuário ou programa."},
      {"Caio", "A conexão com o servidor do banco de dados"},
      {"Davi", "O banco de dados recusou a gravação por uma restrição: Davi não pode"},
      {"Edu", "A conexão com o servidor do banco de dados"},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    const QString message = Post(name);
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.cause))) << c.name << ": " << Std(message);
    EXPECT_EQ(clients_.State(), dsInsert) << c.name;
    EXPECT_EQ(clients_.FieldByName(QStringLiteral("nome"))->AsString(), name);
    EXPECT_FALSE(Writing()) << c.name;
    EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes ORDER BY id")), QStringList{"Ana"})
        << c.name;
  }
  other->RollbackWrite();
  EXPECT_EQ(Post(QStringLiteral("Fábio")), QString());
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes ORDER BY id")),
            (QStringList{"Ana", "Fábio"}));
}

// Only a write whose one statement is the last one commits with it: inside an outer write
// (a savepoint) or after a statement of its own, the commit is the usual one.
TEST_F(PostgresPostTest, OnlyAWriteOfOneStatementCommitsWithIt) {
  const auto insert = [&](const char* name) {
    auto command =
        engine_->Prepare(engine_->Translate(QStringLiteral("INSERT INTO Clientes (nome) VALUES (?)")));
    command->Bind(1, db::Value::Text(QString::fromUtf8(name)), ftWideString);
    return command;
  };
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  auto nested = insert("dentro");
  EXPECT_FALSE(engine_->StepAndCommit(*nested));
  EXPECT_TRUE(engine_->InTransaction());
  engine_->RollbackWrite();
  EXPECT_FALSE(engine_->InTransaction());

  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->Execute(QStringLiteral("INSERT INTO clientes (nome) VALUES ('antes')"));
  auto second = insert("depois");
  engine_->StepAndCommit(*second);
  EXPECT_FALSE(engine_->InTransaction());
  EXPECT_EQ(Texts(*Open(), QStringLiteral("SELECT nome FROM Clientes ORDER BY id")),
            (QStringList{"antes", "depois"}));
}

}  // namespace
