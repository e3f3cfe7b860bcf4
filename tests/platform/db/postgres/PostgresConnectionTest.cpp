// The program's connection and data sets on a server database, as on a file.
#include <gtest/gtest.h>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/postgres/PostgresFixture.h"
#include "tests/support/PostgresServer.h"

namespace {

using testsupport::PostgresServer;

class PostgresConnectionTest : public PostgresTest {
 protected:
  // Builds a Jet-style connection string with the server URI as the data source plus the password.
  // Open then checks that each listed table has the listed columns.
  void Connect(TADOConnection& connection, const QString& uri) {
    connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + uri +
                                   QStringLiteral(";Jet OLEDB:Database Password=") +
                                   QString::fromUtf8(PostgresServer::kPassword));
    connection.SetRequiredTables(
        {{QStringLiteral("Clientes"), {QStringLiteral("id"), QStringLiteral("nome")}},
         {QStringLiteral("OrdensServico"), {QStringLiteral("vlr_total")}}});
    connection.Open();
  }
};

TEST_F(PostgresConnectionTest, DataSetsReadInsertEditAndDeleteThroughTheConnection) {
  TADOConnection connection;
  Connect(connection, uri_);
  EXPECT_TRUE(connection.Connected());
  // FileName must not expose the password carried in the connection string.
  EXPECT_FALSE(connection.FileName().contains(QString::fromUtf8(PostgresServer::kPassword)));

  TADODataSet clients;
  clients.SetConnection(&connection);
  clients.SetCommandText(QStringLiteral("SELECT id, nome, telefone FROM Clientes ORDER BY nome"));
  clients.Open();
  // Compared in lower case because the server may fold the table name.
  EXPECT_EQ(clients.UpdateTable().toLower(), QStringLiteral("clientes"));
  const char* const names[] = {"Maria Souza", "Álvaro Dias", "josé d'Ávila \"Zé\""};
  for (const char* name : names) {
    clients.Append();
    clients.FieldByName(QStringLiteral("nome"))->SetAsString(QString::fromUtf8(name));
    clients.Post();
    // After each Post, the id field holds the key that the server assigned.
    EXPECT_GT(clients.FieldByName(QStringLiteral("id"))->AsInteger(), 0) << name;
  }
  clients.Close();
  clients.Open();
  // After reopening, the three appended rows are present, and Álvaro Dias comes first in the
  // server's name order.
  ASSERT_EQ(clients.RecordCount(), 3);
  EXPECT_EQ(clients.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Álvaro Dias"));

  // The match ignores case across accented letters, a single quote and double quotes.
  ASSERT_TRUE(
      clients.Locate(QStringLiteral("nome"), QStringLiteral("JOSÉ D'ÁVILA \"ZÉ\""), loCaseInsensitive));
  clients.Edit();
  clients.FieldByName(QStringLiteral("telefone"))->SetAsString(QStringLiteral("(11) 5555-0101"));
  clients.Post();
  // Jet SQL with double-quoted literals runs on the server. It matches "Maria Souza" despite the
  // case difference and reports one changed row.
  EXPECT_EQ(
      connection.Execute(QStringLiteral("UPDATE Clientes SET telefone = \"x\" WHERE nome = \"MARIA SOUZA\"")),
      1);
  // Deletes josé's row, so Maria's row with telefone "x" is the only one left with a phone.
  clients.Delete();

  TADODataSet check;
  check.SetConnection(&connection);
  check.SetCommandText(
      QStringLiteral("SELECT nome, telefone FROM Clientes WHERE telefone IS NOT NULL ORDER BY nome"));
  check.Open();
  EXPECT_EQ(check.RecordCount(), 1);
  EXPECT_EQ(check.FieldByName(QStringLiteral("telefone"))->AsString(), QStringLiteral("x"));
}

// A second operator's change between reading and saving is refused, as on a file.
// An insert gives back the row as the server stored it: the key it numbered and the
// values rounded to the column's type.
TEST_F(PostgresConnectionTest, APostedRowShowsWhatTheServerStored) {
  TADOConnection connection;
  Connect(connection, uri_);
  TADODataSet orders;
  orders.SetConnection(&connection);
  orders.SetCommandText(QStringLiteral("SELECT id, vlr_total, status FROM OrdensServico"));
  orders.Open();
  const struct {
    double total;
    int key;
    const char* stored;
  } cases[] = {{10.5, 1, "10.5"}, {1.123456, 2, "1.1235"}, {7, 3, "7"}};
  for (const auto& c : cases) {
    orders.Append();
    orders.FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(c.total);
    orders.Post();
    EXPECT_EQ(orders.FieldByName(QStringLiteral("id"))->AsInteger(), c.key) << c.stored;
    EXPECT_EQ(QLocale::c().toString(orders.FieldByName(QStringLiteral("vlr_total"))->AsFloat()),
              QString::fromLatin1(c.stored));
  }
  EXPECT_EQ(Count(*engine_, QStringLiteral("OrdensServico")), 3);
}

TEST_F(PostgresConnectionTest, AChangeByAnotherSessionIsRefusedAndNothingIsWritten) {
  TADOConnection mine, theirs;
  Connect(mine, uri_);
  Connect(theirs, uri_);
  EXPECT_EQ(mine.Execute(QStringLiteral("INSERT INTO Clientes (nome, telefone) VALUES (\"Ana\", \"1\")")), 1);
  TADODataSet a, b;
  // Both sessions read the same Ana row and enter edit before either one posts.
  for (auto [ds, connection] : {std::pair{&a, &mine}, std::pair{&b, &theirs}}) {
    ds->SetConnection(connection);
    ds->SetCommandText(QStringLiteral("SELECT id, nome, telefone FROM Clientes"));
    ds->Open();
    ds->Edit();
  }
  b.FieldByName(QStringLiteral("telefone"))->SetAsString(QStringLiteral("2"));
  b.Post();
  a.FieldByName(QStringLiteral("telefone"))->SetAsString(QStringLiteral("3"));
  try {
    a.Post();
    ADD_FAILURE() << "a lost update was saved";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("alterado por outro usuário"))) << Std(e.Message());
  }
  // After the refusal, a stays in edit, and only b's "2" reaches the table.
  EXPECT_EQ(a.State(), dsEdit);
  EXPECT_EQ(Texts(*engine_, QStringLiteral("SELECT telefone FROM Clientes")),
            QStringList{QStringLiteral("2")});
}

TEST_F(PostgresConnectionTest, ADatabaseWithoutTheTablesIsRefusedClearly) {
  PostgresServer& server = PostgresServer::Instance();
  // The new database has none of the required tables, so Connect must throw naming Clientes and
  // leave the connection closed.
  const QString empty = server.CreateDatabase(DatabaseName() + QStringLiteral("_vazio"));
  TADOConnection connection;
  try {
    Connect(connection, empty);
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("não tem a tabela Clientes"))) << Std(e.Message());
  }
  EXPECT_FALSE(connection.Connected());
}

}  // namespace
