// Stock and permission round trips on a PostgreSQL server: the statements go out as the
// local stand-in receives them, and the server's rows change as they should.
#include <gtest/gtest.h>

#include "arquivos/Util/Util.h"
#include "platform/remote/RESTDWDataBase.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/remote/PostgresRemoteDatabase.h"

namespace {

class UtilRemotePostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    backend_ = MakePostgresRemoteBackend(error);
    // A null backend fails the test with the factory's error text before anything is seeded.
    ASSERT_TRUE(backend_) << error.toStdString();
    // TUtil calls go through connection_, and the checks query backend_ directly, so both see the
    // same server.
    connection_.SetTransport(backend_);
    // Seeds product 15 with quantity 10, price 5 and cost 3, and users 7 and 8. Only user 7 has a
    // permission row, for Clientes: Adicionar 1, Edit 0, Sch NULL, Del 1.
    backend_->Execute(
        "INSERT INTO base.dbo.tblProdutos (IdProduto, Qtd, Preco, PrecoCusto) VALUES (15, 10, 5, 3);"
        "INSERT INTO base.dbo.tblUsuarios (IdUsuario) VALUES (7), (8);"
        "INSERT INTO base.dbo.tblPermissao (IdUsuario, Tabela, Adicionar, Edit, Sch, Del)"
        " VALUES (7, 'Clientes', 1, 0, NULL, 1);");
  }

  QString Produto15() {
    const RemoteResult r =
        backend_->Query("SELECT Qtd, Preco, PrecoCusto FROM base.dbo.tblProdutos WHERE IdProduto = 15;");
    QStringList cells;
    // The money columns come back with four decimals, while Qtd shows only the digits it needs,
    // for example "10" or "12.5".
    for (const QVariant& v : r.Rows.at(0)) cells << v.toString();
    return cells.join(QLatin1Char('|'));
  }

  std::shared_ptr<IRemoteTransport> backend_;
  TRESTDWDataBase connection_;
};

TEST_F(UtilRemotePostgresTest, EstoqueChangesTheServersStock) {
  // Action 1 adds 2.5 and returns the new quantity, 12.5. With default Currency values both prices
  // stay as they were.
  EXPECT_DOUBLE_EQ(TUtil::Estoque(1, "15", 2.5, Currency(), Currency(), &connection_), 12.5);
  EXPECT_EQ(Produto15(), "12.5|5.0000|3.0000");
  // Action 4 subtracts 0.25, giving 12.25, and sets PrecoCusto to 4.
  EXPECT_DOUBLE_EQ(TUtil::Estoque(4, "15", 0.25, Currency::FromInt(4), Currency(), &connection_), 12.25);
  EXPECT_EQ(Produto15(), "12.25|5.0000|4.0000");
  // Action 3 adds 1, giving 13.25, and sets Preco to 9, while the cost set before stays at 4.
  EXPECT_DOUBLE_EQ(TUtil::Estoque(3, "15", 1, Currency(), Currency::FromInt(9), &connection_), 13.25);
  EXPECT_EQ(Produto15(), "13.25|9.0000|4.0000");
  // A product that is not there: nothing changes, nothing is raised.
  EXPECT_NO_THROW(TUtil::Estoque(2, "99", 1, Currency(), Currency(), &connection_));
  EXPECT_EQ(backend_->Query("SELECT count(*) FROM base.dbo.tblProdutos;").Rows[0][0].toInt(), 1);
}

TEST_F(UtilRemotePostgresTest, EstoqueRefusedByTheServerIsOneMessage) {
  // Action 2 subtracts, so taking 11 from 10 breaks this check.
  backend_->Execute("ALTER TABLE base.dbo.tblProdutos ADD CHECK (Qtd >= 0);");
  try {
    TUtil::Estoque(2, "15", 11, Currency(), Currency(), &connection_);
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Erro ao tentar atualizar Estoque!");
  }
  // The refused update leaves the row exactly as it was seeded.
  EXPECT_EQ(Produto15(), "10|5.0000|3.0000");
}

TEST_F(UtilRemotePostgresTest, PermissaoReadsTheServersFlags) {
  EXPECT_TRUE(TUtil::Permissao("7", "Clientes", "Del", &connection_));
  // Field names are matched without regard to case.
  EXPECT_TRUE(TUtil::Permissao("7", "Clientes", "ADICIONAR", &connection_));
  // Refused cases are a 0 flag, a NULL flag, and user 8, who has no row at all.
  const std::pair<const char*, const char*> refused[] = {{"7", "Edit"}, {"7", "Sch"}, {"8", "Del"}};
  for (const auto& [user, acao] : refused) {
    try {
      TUtil::Permissao(user, "Clientes", acao, &connection_);
      ADD_FAILURE() << user << " " << acao;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Erro: 99\r\nOperação não permitida!");
    }
  }
  // A table with no row for the user is refused as well.
  EXPECT_THROW(TUtil::Permissao("7", "Servicos", "Del", &connection_), Exception);
  try {
    TUtil::Permissao("7", "Clientes", "Nada", &connection_);
    ADD_FAILURE() << "field found";
  } catch (const EDatabaseError& e) {
    // An unknown action name raises the database's missing-field error instead of the refusal.
    EXPECT_EQ(e.Message(), "Field 'Nada' not found");
  }
}

}  // namespace
