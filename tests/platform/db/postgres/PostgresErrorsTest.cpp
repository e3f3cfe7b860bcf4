#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>

#include "platform/db/postgres/PostgresEngine.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/postgres/PostgresFixture.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TestSupport.h"

namespace {

using db::Value;
using testsupport::PostgresServer;
using Clock = std::chrono::steady_clock;

// The message a statement or connection raises; "" when it succeeds.
template <typename F>
QString MessageOf(F&& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return {};
}

class PostgresErrorsTest : public PostgresTest {};

TEST_F(PostgresErrorsTest, ConnectionFailuresAreExplainedInPortuguese) {
  const QString password = QString::fromUtf8(PostgresServer::kPassword);
  // Nobody listens on port 1.
  const auto start = Clock::now();
  const QString unreachable = MessageOf(
      [&] { db::OpenPostgresEngine(QStringLiteral("postgresql://127.0.0.1:1/x?user=a"), password, false); });
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(db::postgres::kTimeoutSeconds + 2));
  EXPECT_TRUE(
      unreachable.startsWith(QStringLiteral("Não foi possível conectar ao servidor do banco de dados")))
      << Std(unreachable);

  // A password written in the URI never shows in messages.
  for (const char* uri :
       {"postgresql://a:segredo@127.0.0.1:1/x", "postgresql://127.0.0.1:1/x?user=a&password=segredo",
        "host=127.0.0.1 port=1 password=segredo user=a"}) {
    const QString message =
        MessageOf([&] { db::OpenPostgresEngine(QString::fromUtf8(uri), QString(), false); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(QStringLiteral("segredo"))) << Std(message);
  }

  const QString wrong = MessageOf([&] { Open(QStringLiteral("errada")); });
  EXPECT_TRUE(wrong.startsWith(QStringLiteral("Usuário ou senha incorretos"))) << Std(wrong);
  EXPECT_FALSE(wrong.contains(QStringLiteral("errada")));

  QString missingUri = uri_;
  missingUri.replace(name_, QStringLiteral("nao_existe"));
  const QString missing = MessageOf([&] { db::OpenPostgresEngine(missingUri, password, false); });
  EXPECT_TRUE(missing.startsWith(QStringLiteral("O banco de dados não existe no servidor"))) << Std(missing);
}

TEST_F(PostgresErrorsTest, AnEmptyPasswordIsLeftToThePasswordFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("pgpass"));
  testsupport::WriteFile(
      file, QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                .arg(PostgresServer::Instance().Port())
                .arg(QLatin1String(PostgresServer::kUser), QString::fromUtf8(PostgresServer::kPassword))
                .toUtf8());
  QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  qputenv("PGPASSFILE", file.toUtf8());
  std::unique_ptr<db::Engine> engine;
  EXPECT_NO_THROW(engine = db::OpenPostgresEngine(uri_, QString(), false));
  qunsetenv("PGPASSFILE");
  ASSERT_TRUE(engine);
  EXPECT_EQ(Count(*engine, QStringLiteral("Clientes")), 0);
  EXPECT_EQ(engine->Description(), uri_);
}

TEST_F(PostgresErrorsTest, StatementFailuresAreExplainedInPortuguese) {
  EXPECT_EQ(MessageOf([&] { Query(*engine_, QStringLiteral("SELECT * FROM nao_existe")); }),
            QStringLiteral("Tabela inexistente: nao_existe"));
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (id, nome) VALUES (1, 'a')"));
  const QString duplicate =
      MessageOf([&] { engine_->Execute(QStringLiteral("INSERT INTO Clientes (id, nome) VALUES (1, 'b')")); });
  EXPECT_TRUE(duplicate.startsWith(QStringLiteral("O banco de dados recusou a gravação por uma restrição")))
      << Std(duplicate);
  const QString unbound =
      MessageOf([&] { Query(*engine_, QStringLiteral("SELECT nome FROM Clientes WHERE id = ?")); });
  EXPECT_TRUE(unbound.startsWith(QStringLiteral("Erro no comando SQL"))) << Std(unbound);
  auto readOnly = db::OpenPostgresEngine(uri_, QString::fromUtf8(PostgresServer::kPassword), true);
  const QString refused = MessageOf([&] { readOnly->Execute(QStringLiteral("DELETE FROM Clientes")); });
  EXPECT_TRUE(refused.contains(QStringLiteral("somente para leitura"))) << Std(refused);
  EXPECT_EQ(Count(*engine_, QStringLiteral("Clientes")), 1);
}

// A row one session holds for its write makes another's write wait, then fail with the
// "bloqueado" error at its deadline; nothing of that write stays.
TEST_F(PostgresErrorsTest, ALockedRowMakesTheOtherWriterFailAtItsDeadline) {
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('Ana'), ('Bia')"));
  auto other = Open();
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  Query(*engine_, QStringLiteral("SELECT nome FROM Clientes WHERE id = 1") + engine_->LockRowClause());

  other->BeginWrite(Clock::now() + std::chrono::milliseconds(300));
  other->Execute(QStringLiteral("UPDATE Clientes SET nome = 'Bruna' WHERE id = 2"));
  const auto start = Clock::now();
  const QString locked =
      MessageOf([&] { other->Execute(QStringLiteral("UPDATE Clientes SET nome = 'Alice' WHERE id = 1")); });
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_TRUE(locked.startsWith(QStringLiteral("O banco de dados está bloqueado"))) << Std(locked);
  EXPECT_TRUE(locked.contains(QStringLiteral("Nada foi gravado")));
  other->RollbackWrite();
  EXPECT_FALSE(other->InTransaction());
  engine_->CommitWrite();

  EXPECT_EQ(Texts(*other, QStringLiteral("SELECT nome FROM Clientes ORDER BY id")),
            (QStringList{"Ana", "Bia"}));
  other->BeginWrite(Clock::now() + std::chrono::seconds(5));
  other->Execute(QStringLiteral("UPDATE Clientes SET nome = 'Alice' WHERE id = 1"));
  other->CommitWrite();
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes WHERE id = 1")), QStringList{"Alice"});
}

TEST_F(PostgresErrorsTest, NestedWritesAreSavepoints) {
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('fica')"));
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('sai')"));
  engine_->RollbackWrite();
  EXPECT_TRUE(engine_->InTransaction());
  engine_->CommitWrite();
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes")), QStringList{"fica"});
}

// After the server restarts, an idle session carries on; a write in flight fails
// cleanly and leaves nothing behind.
TEST_F(PostgresErrorsTest, ReconnectsAfterTheServerRestarts) {
  PostgresServer& server = PostgresServer::Instance();
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('antes')"));
  ASSERT_TRUE(server.Restart()) << Std(server.Error());
  EXPECT_EQ(Count(*engine_, QStringLiteral("Clientes")), 1);

  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('meio')"));
  ASSERT_TRUE(server.Restart()) << Std(server.Error());
  const QString lost =
      MessageOf([&] { engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('fim')")); });
  EXPECT_TRUE(lost.startsWith(QStringLiteral("A conexão com o servidor do banco de dados"))) << Std(lost);
  EXPECT_TRUE(lost.contains(QStringLiteral("perdida")));
  EXPECT_NO_THROW(engine_->RollbackWrite());
  EXPECT_FALSE(engine_->InTransaction());

  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT nome FROM Clientes")), QStringList{"antes"});
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('depois')"));
  engine_->CommitWrite();
  EXPECT_EQ(Count(*Open(), QStringLiteral("Clientes")), 2);
}

// A write's BEGIN travels with its first statement: a refusal of that statement is
// worded by its own cause and undone, and a write that sent nothing ends cleanly.
TEST_F(PostgresErrorsTest, AWritesFirstStatementCarriesItsBegin) {
  const auto write = [&](const char* sql, bool commit) {
    engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
    const QString message =
        sql == nullptr ? QString() : MessageOf([&] { engine_->Execute(QString::fromUtf8(sql)); });
    if (commit && message.isEmpty())
      engine_->CommitWrite();
    else
      engine_->RollbackWrite();
    EXPECT_FALSE(engine_->InTransaction());
    return message;
  };
  EXPECT_EQ(write("INSERT INTO Clientes (id, nome) VALUES (1, 'Ana')", true), QString());
  const QString refused = write("INSERT INTO Clientes (id, nome) VALUES (1, 'Bia')", true);
  EXPECT_TRUE(refused.startsWith(QStringLiteral("O banco de dados recusou a gravação por uma restrição")))
      << Std(refused);
  EXPECT_EQ(write(nullptr, true), QString());
  EXPECT_EQ(write(nullptr, false), QString());
  EXPECT_EQ(write("INSERT INTO Clientes (id, nome) VALUES (2, 'Cris')", false), QString());
  EXPECT_EQ(write("INSERT INTO Clientes (id, nome) VALUES (3, 'Davi')", true), QString());
  EXPECT_EQ(Texts(*Open(), QStringLiteral("SELECT nome FROM Clientes ORDER BY id")),
            (QStringList{"Ana", "Davi"}));
}

// A statement run again and again is parsed once per connection: the server keeps it
// prepared, prepares it again after a reconnection, and releases it once it is dropped.
TEST_F(PostgresErrorsTest, AStatementRunManyTimesSurvivesAReconnection) {
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('Ana'), ('Bia')"));
  auto command =
      engine_->Prepare(engine_->Translate(QStringLiteral("SELECT nome FROM Clientes WHERE id = ?")));
  auto nameOf = [&](int id) {
    command->Bind(1, Value::Int(id), ftInteger);
    const QString name = command->Step() ? command->Read(0, ftWideString).s : QStringLiteral("-");
    command->Reset();
    return name;
  };
  const QString kept = QStringLiteral("SELECT count(*) FROM pg_prepared_statements");
  EXPECT_EQ(nameOf(1), QStringLiteral("Ana"));
  EXPECT_EQ(nameOf(2), QStringLiteral("Bia"));
  EXPECT_EQ(nameOf(3), QStringLiteral("-"));
  EXPECT_EQ(Texts(*engine_, kept), QStringList{"1"});
  ASSERT_TRUE(PostgresServer::Instance().Restart()) << Std(PostgresServer::Instance().Error());
  EXPECT_EQ(nameOf(2), QStringLiteral("Bia"));
  EXPECT_EQ(nameOf(1), QStringLiteral("Ana"));
  command.reset();
  EXPECT_EQ(Texts(*engine_, kept), QStringList{"0"});
  engine_->BeginWrite(Clock::now() + std::chrono::seconds(5));
  engine_->Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('Cris')"));
  engine_->CommitWrite();
  EXPECT_EQ(Count(*Open(), QStringLiteral("Clientes")), 3);
}

}  // namespace
