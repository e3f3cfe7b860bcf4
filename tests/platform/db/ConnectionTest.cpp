/*
 * Tests the connection string parser and the connection object. Parsing is checked on its own.
 * ConnectionFileTest works on a SQLite file fixture and checks odd paths, refusal messages and the
 * file's password verifier. ConnectionTest runs once per provider from BothProviders and checks
 * the connect hook, single-statement execution, read-only mode and required tables. Refusal opens
 * a throwaway connection and returns the message it was refused with, and counts a successful open
 * as a failure.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "platform/db/ConnectionString.h"
#include "platform/db/sqlite/DatabasePassword.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "tests/platform/db/DbFixture.h"

using dbtest::JetConnectionString;

TEST(ConnectionString, SplitsOnlyAtKnownKeys) {
  // Case 2 keeps a semicolon inside the path, because what follows it is no known key. Case 3
  // keeps the blanks around the path, and once the password key starts, all the remaining text is
  // the password, including semicolons, an equals sign and a second Data Source. Case 4 shows that
  // keys match without case, that a value stops before the next key, and that an absent password
  // gives an empty one.
  const struct {
    const char* text;
    const char* provider;
    const char* source;
    const char* password;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Dados\\loja.mdb;Jet OLEDB:Database Password=abc",
       "Microsoft.Jet.OLEDB.4.0", "C:\\Dados\\loja.mdb", "abc"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/minha loja/base;v2.db;Jet OLEDB:Database Password=",
       "Microsoft.Jet.OLEDB.4.0", "/srv/minha loja/base;v2.db", ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source= /a b/c.db ;Jet OLEDB:Database Password=p;w=d;Data "
       "Source=x",
       "Microsoft.Jet.OLEDB.4.0", " /a b/c.db ", "p;w=d;Data Source=x"},
      {"provider=microsoft.jet.oledb.4.0; data source=rel.db; Persist Security Info=False",
       "microsoft.jet.oledb.4.0", "rel.db", ""},
  };
  for (const auto& c : cases) {
    const db::ConnectionParameters p = db::ParseConnectionString(QString::fromUtf8(c.text));
    EXPECT_EQ(p.provider, QString::fromUtf8(c.provider)) << c.text;
    EXPECT_EQ(p.dataSource, QString::fromUtf8(c.source)) << c.text;
    EXPECT_EQ(p.password, QString::fromUtf8(c.password)) << c.text;
  }
}

// What is about the SQLite file itself: its path, its password.
class ConnectionFileTest : public dbtest::DbTest {
 protected:
  // The message of the refusal when opening with this connection string.
  QString Refusal(const QString& connectionString) {
    // A fresh connection on each call, so no earlier state affects the refusal.
    TADOConnection connection;
    connection.SetConnectionString(connectionString);
    try {
      connection.Open();
    } catch (const EDatabaseError& e) {
      // A refused open must leave the connection closed.
      EXPECT_FALSE(connection.Connected());
      return e.Message();
    }
    ADD_FAILURE() << "opened: " << connectionString.toStdString();
    return {};
  }
};

TEST_F(ConnectionFileTest, OpensPathsWithBlanksAndSemicolonsAndRelativePaths) {
  // The copy's name mixes a blank, a semicolon and an accented letter, and all of them must
  // survive the connection string.
  const QString odd = folder_.FilePath(QStringLiteral("minha loja; cópia.db"));
  ASSERT_TRUE(QFile::copy(path_, odd));
  TADOConnection connection;
  connection.SetConnectionString(JetConnectionString(odd));
  connection.Open();
  EXPECT_TRUE(connection.Connected());
  EXPECT_EQ(connection.FileName(), odd);
  connection.Close();

  // Given a bare name, the file is looked for in the executable folder, so FileName reports the
  // joined path.
  connection.SetConnectionString(JetConnectionString(QStringLiteral("minha loja; cópia.db")));
  connection.Open();
  EXPECT_EQ(connection.FileName(), rtl::ExecutableFolder() + QStringLiteral("minha loja; cópia.db"));
}

TEST_F(ConnectionFileTest, RefusesWithPortugueseMessages) {
  const QString missing = folder_.FilePath(QStringLiteral("nao existe.db"));
  EXPECT_TRUE(Refusal(JetConnectionString(missing)).contains(QStringLiteral("não encontrado")));
  EXPECT_FALSE(QFileInfo::exists(missing)) << "Open must never create the file";

  const QString text = folder_.FilePath(QStringLiteral("texto.db"));
  // A file of text that the engine cannot read as a database.
  testsupport::WriteFile(text, QByteArray(4096, 'x'));
  EXPECT_TRUE(Refusal(JetConnectionString(text)).contains(QStringLiteral("não é um banco de dados")));

  // The fixture file has no password at this point, so supplying one is refused too.
  EXPECT_TRUE(Refusal(JetConnectionString(path_, QStringLiteral("senha"))).contains(QStringLiteral("Senha")));
  // A provider other than the Jet one is refused by name.
  EXPECT_TRUE(
      Refusal(QStringLiteral("Provider=SQLOLEDB;Data Source=") + path_).contains(QStringLiteral("Provedor")));
  EXPECT_TRUE(Refusal(JetConnectionString(QString())).contains(QStringLiteral("não foi informado")));
  EXPECT_TRUE(Refusal(JetConnectionString(folder_.Folder())).contains(QStringLiteral("não é um arquivo")));
}

TEST_F(ConnectionFileTest, PasswordVerifierGuardsTheFile) {
  // The new password contains a semicolon. Refusing both no password and the text before the
  // semicolon shows that the password is not cut there.
  db::SetDatabasePassword(path_, QString(), QStringLiteral("s3gredo;x"), 1000);
  EXPECT_TRUE(Refusal(JetConnectionString(path_)).contains(QStringLiteral("Senha")));
  EXPECT_TRUE(
      Refusal(JetConnectionString(path_, QStringLiteral("s3gredo"))).contains(QStringLiteral("Senha")));
  TADOConnection connection;
  connection.SetConnectionString(JetConnectionString(path_, QStringLiteral("s3gredo;x")));
  connection.Open();
  EXPECT_TRUE(connection.Connected());
  connection.Close();

  // Changing the password needs the current one. A wrong one throws and leaves the old password in
  // force, as the removal below shows.
  EXPECT_THROW(db::SetDatabasePassword(path_, QStringLiteral("errada"), QStringLiteral("nova")),
               EDatabaseError);
  db::SetDatabasePassword(path_, QStringLiteral("s3gredo;x"), QString(), 1000);  // removes it
  connection.SetConnectionString(JetConnectionString(path_));
  connection.Open();
  EXPECT_TRUE(connection.Connected());
}

// The check prepared ahead at start-up decides nothing by itself: whatever was prepared,
// the connect accepts exactly the file's password.
TEST_F(ConnectionFileTest, PreparedPasswordCheckAcceptsOnlyTheFilesPassword) {
  // The file's password is set once; each case prepares a check with one value and connects with
  // another. Cases 1 and 3 open and cases 2 and 4 do not, so only the given password counts: a
  // wrong preparation does not block the right password, and preparing the wrong one does not let
  // it in.
  const QString right = QStringLiteral("s3gredo;x");
  db::SetDatabasePassword(path_, QString(), right, 1000);
  const struct {
    QString prepared, given;
    bool opens;
  } cases[] = {{right, right, true},
               {right, QStringLiteral("errada"), false},
               {QStringLiteral("errada"), right, true},
               {QStringLiteral("errada"), QStringLiteral("errada"), false}};
  for (const auto& c : cases) {
    db::PrepareDatabasePasswordCheck(path_, c.prepared);
    TADOConnection connection;
    connection.SetConnectionString(JetConnectionString(path_, c.given));
    if (c.opens) {
      connection.Open();
      EXPECT_TRUE(connection.Connected()) << qPrintable(c.prepared) << " / " << qPrintable(c.given);
    } else {
      EXPECT_THROW(connection.Open(), EDatabaseError)
          << qPrintable(c.prepared) << " / " << qPrintable(c.given);
    }
  }
  // A file that is no database: the connect itself says so.
  const QString text = folder_.FilePath(QStringLiteral("texto.db"));
  testsupport::WriteFile(text, QByteArray(4096, 'x'));
  // Even with a check prepared for it, a file that is no database is refused with the non-database
  // message, not a password one.
  db::PrepareDatabasePasswordCheck(text, right);
  EXPECT_TRUE(Refusal(JetConnectionString(text, right)).contains(QStringLiteral("não é um banco de dados")));
}

class ConnectionTest : public dbtest::DbTestOnBoth {};

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

// Trace: call 1 points at a missing file and throws; call 2 points at the shop and opens; a third
// Open on a connected connection skips the hook, so calls is 2. Close also closes the open data
// set, and reopening the data set connects again through the hook, which makes 3.
TEST_P(ConnectionTest, BeforeConnectRunsBeforeEveryAttemptAndCloseClosesDataSets) {
  TADOConnection connection;
  int calls = 0;
  connection.BeforeConnect = [&](TADOConnection& c) {
    ++calls;
    c.SetConnectionString(calls == 1 ? JetConnectionString(QStringLiteral("/nada/aqui.db"))
                                     : shop_.JetConnectionString());
  };
  EXPECT_THROW(connection.Open(), EDatabaseError);
  connection.Open();
  connection.Open();  // already connected: no new attempt
  EXPECT_EQ(calls, 2);

  TADODataSet ds;
  ds.SetConnection(&connection);
  ds.SetCommandText(QStringLiteral("SELECT id FROM Clientes"));
  ds.Open();
  connection.Close();
  EXPECT_FALSE(ds.Active());
  ds.Open();  // reconnects on demand
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(connection.Connected());
}

TEST_P(ConnectionTest, ExecuteRunsOneJetStatement) {
  // Inside a double-quoted literal a doubled quote stands for one quote character, and the
  // apostrophe needs no escape. Execute returns 1 for the single row inserted.
  EXPECT_EQ(connection_->Execute(QStringLiteral(R"(INSERT INTO Clientes (nome) VALUES ("O'Neil ""Zé""");)")),
            1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT nome FROM Clientes")), QStringLiteral("O'Neil \"Zé\""));
  // Two statements in one call are refused as a whole: the count stays 1, so the DELETE did not
  // run either.
  EXPECT_THROW(connection_->Execute(QStringLiteral("DELETE FROM Clientes; DROP TABLE Clientes")),
               EDatabaseError);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("1"));
}

TEST_P(ConnectionTest, AReadOnlyConnectionRefusesSavesClearly) {
  Exec(QStringLiteral("INSERT INTO Clientes (nome) VALUES ('Ana')"));
  TADOConnection reader;
  // The mode is set before Open.
  reader.SetMode(cmRead);
  reader.SetConnectionString(shop_.JetConnectionString());
  reader.Open();
  TADODataSet ds;
  ds.SetConnection(&reader);
  ds.SetCommandText(QStringLiteral("SELECT id, nome FROM Clientes"));
  ds.Open();
  ds.Edit();
  ds.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Bia"));
  try {
    ds.Post();
    ADD_FAILURE() << "saved through a read-only connection";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("somente para leitura"))) << e.Message().toStdString();
  }
  // The refused post leaves the data set in edit with the typed value still there, and the file
  // unchanged.
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT nome FROM Clientes")), QStringLiteral("Ana"));
}

// The tables a caller requires are checked at open, before any statement of its own.
TEST_P(ConnectionTest, ATableOrColumnTheCallerRequiresMustBeThere) {
  // Case 1 asks for NOME and passes, so column names are compared without case. An empty message
  // means the open must succeed.
  const struct {
    db::ExpectedTable table;
    const char* message;
  } cases[] = {
      {{QStringLiteral("Clientes"), {QStringLiteral("id"), QStringLiteral("NOME")}}, ""},
      {{QStringLiteral("Fornecedores"), {QStringLiteral("id")}}, "não tem a tabela Fornecedores"},
      {{QStringLiteral("Clientes"), {QStringLiteral("cpf")}}, "não tem a coluna cpf da tabela Clientes"},
  };
  for (const auto& c : cases) {
    TADOConnection connection;
    connection.SetConnectionString(shop_.JetConnectionString());
    connection.SetRequiredTables({c.table});
    QString error;
    try {
      connection.Open();
    } catch (const EDatabaseError& e) {
      error = e.Message();
    }
    EXPECT_TRUE(*c.message == '\0' ? error.isEmpty() : error.contains(QString::fromUtf8(c.message)))
        << error.toStdString();
    EXPECT_EQ(connection.Connected(), *c.message == '\0');
  }
}
