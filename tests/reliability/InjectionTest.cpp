// Classic SQL-injection payloads through every path that puts typed text near SQL: builder
// conditions, the login, the register fields, and the stock and permission queries. Each
// operation changes only what it means to change, and finds only what it means to find.
#include <memory>

#include "arquivos/Util/Util.h"
#include "fontes/controler/Controller.User.h"
#include "fontes/dados/uDM.h"
#include "fontes/models/Model.Cliente.h"
#include "platform/remote/RESTDWDataBase.h"
#include "tests/platform/remote/PostgresRemoteDatabase.h"
#include "tests/platform/remote/RemoteTestDatabase.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/support/InjectionPayloads.h"

namespace {

using reliability::DatabaseErrorOf;
using reliability::RawDb;
using reliability::TableContents;

using testsupport::kInjectionPayloads;

// Converts a payload from UTF-8, so every payload reaches the code under test as the same
// characters an operator would type.
QString Payload(const char* p) {
  return QString::fromUtf8(p);
}

// Runs once for each provider through ShopTestP, so every check here is made against both the
// database file and the server, each time on a fresh demonstration database.
class InjectionTest : public reliability::ShopTestP {
 protected:
  // Connect builds a new data module; asserting the connection first stops the test here, so a
  // closed connection is not reported as a failure for each payload.
  void SetUp() override {
    ShopTest::SetUp();
    ASSERT_TRUE(Connect()->ADO->Connected());
  }

  // Registers a client through the register's data set (bound parameters); gives its id.
  QString RegisterClient(const QString& nome, const QString& telefone) {
    // The id is read after Post from the data set's current row, so FindClients results can be
    // compared with exactly the row this call created.
    TADODataSet* ds = DM->adsClientes;
    if (!ds->Active()) ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("nome"))->SetAsString(nome);
    ds->FieldByName(QStringLiteral("telefone"))->SetAsString(telefone);
    ds->Post();
    return ds->FieldByName(QStringLiteral("id"))->AsString();
  }

  // The clients the builder finds for nome.
  QStringList FindClients(const QString& nome, const QString& op = QStringLiteral("=")) {
    // The model has no owner and lives only for this call, and the data set from get() is read
    // before it goes.
    TModelCliente model(nullptr);
    TADODataSet* ds = model.Select({QStringLiteral("id")}).Where(QStringLiteral("nome"), op, nome).get();
    QStringList ids;
    for (ds->First(); !ds->Eof(); ds->Next()) ids << ds->FieldByName(QStringLiteral("id"))->AsString();
    return ids;
  }
};

// Each payload is used as a search value, first against the demonstration rows and then once it is
// itself a client's name.
TEST_P(InjectionTest, BuilderConditionsFindOnlyTheNamedRowAndChangeNothing) {
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    // The snapshot is taken again for each payload, so a change is pinned to the payload that
    // caused it.
    const QStringList before = TableContents(db_);
    EXPECT_EQ(FindClients(Payload(p)), QStringList());
    // With like, a payload holding wildcard characters may match real rows, so only the absence of
    // an exception is checked.
    EXPECT_NO_THROW(FindClients(Payload(p), QStringLiteral("like")));
    EXPECT_EQ(TableContents(db_), before);
  }
  // Once the payloads are names of clients, each finds exactly its own row.
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    // "0" only fills the phone field; the name is what the search is about.
    const QString id = RegisterClient(Payload(p), QStringLiteral("0"));
    // The snapshot is taken after registering, so only the search is checked for side effects.
    const QStringList before = TableContents(db_);
    // Exactly one id: clients registered earlier in this loop under other payloads must not match
    // either.
    EXPECT_EQ(FindClients(Payload(p)), QStringList{id});
    EXPECT_EQ(TableContents(db_), before);
  }
}

// Every payload goes through two register forms, clients (name and phone) and services
// (description), and must come back from the raw session byte for byte.
TEST_P(InjectionTest, RegisterFieldsStoreThePayloadsAsTyped) {
  const QStringList before = TableContents(db_);
  QStringList ids;
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    ids << RegisterClient(Payload(p), Payload(p));
    DM->adsServicos->Open();
    DM->adsServicos->Append();
    DM->adsServicos->FieldByName(QStringLiteral("descricao"))->SetAsString(Payload(p));
    DM->adsServicos->Post();
    // Rows joins the columns with "|", so both stored columns are expected as the payload, a "|",
    // then the payload again.
    EXPECT_EQ(
        RawDb(db_).Rows(QStringLiteral("SELECT nome, telefone FROM Clientes WHERE id = %1").arg(ids.last())),
        QStringList{Payload(p) + QLatin1Char('|') + Payload(p)});
    // The service id comes from the database, not from typed text, so splicing it into the SQL
    // with arg leaves the check itself free of payload text.
    EXPECT_EQ(RawDb(db_).Scalar(QStringLiteral("SELECT descricao FROM Servicos WHERE id = %1")
                                    .arg(DM->adsServicos->FieldByName(QStringLiteral("id"))->AsString())),
              Payload(p));
  }
  // Everything that was there is still there, and only the new rows were added.
  const QStringList after = TableContents(db_);
  // Containment rather than equality, because the new rows fall in among the old ones when each
  // table is ordered by id.
  for (const QString& row : before) EXPECT_TRUE(after.contains(row)) << row.toStdString();
  // Each payload adds one client and one service line, and the per-table name lines stay the same;
  // for example, 10 payloads give 20 more lines.
  EXPECT_EQ(after.size(), before.size() + 2 * static_cast<int>(std::size(kInjectionPayloads)));
  // Another program reads exactly what was typed.
  const QString first = ids.first();
  EXPECT_EQ(
      reliability::OtherProgram(db_, QStringLiteral("SELECT nome FROM Clientes WHERE id = %1").arg(first)),
      Payload(kInjectionPayloads[0]));
  // Counts on the ids given in this test rising from the first one, with no other clients added
  // after it.
  EXPECT_EQ(reliability::OtherProgram(
                db_, QStringLiteral("SELECT count(*) FROM Clientes WHERE id >= %1").arg(first)),
            QString::number(std::size(kInjectionPayloads)));
  EXPECT_EQ(reliability::IntegrityCheck(db_), QStringLiteral("ok"));
}

TEST_P(InjectionTest, LoginAdmitsOnlyTheExactPair) {
  // The users data set stays open across both loops, so the users appended below remain visible to
  // later logins.
  TADODataSet* users = DM->adsUsers;
  users->Open();
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    const QStringList before = TableContents(db_);
    // A new controller for each payload, so nothing left by an earlier attempt can affect this
    // one.
    TControllerUser controller(nullptr);
    EXPECT_FALSE(controller.Logar(Payload(p), Payload(p)));
    // The real login with a payload as its password, and below a payload as login with the real
    // password; the pair admin and senha is shown to work further down.
    EXPECT_FALSE(controller.Logar(QStringLiteral("admin"), Payload(p)));
    EXPECT_FALSE(controller.Logar(Payload(p), QStringLiteral("senha")));
    EXPECT_EQ(TableContents(db_), before);
  }
  // A user whose login and password are payloads gets in with that pair only.
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    users->Append();
    users->FieldByName(QStringLiteral("login"))->SetAsString(Payload(p));
    users->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Teste"));
    users->FieldByName(QStringLiteral("password"))->SetAsString(Payload(p));
    users->Post();
    TControllerUser controller(nullptr);
    EXPECT_TRUE(controller.Logar(Payload(p), Payload(p)));
    // A trailing space must be refused: the password is matched exactly, not trimmed.
    EXPECT_FALSE(controller.Logar(Payload(p), Payload(p) + QLatin1Char(' ')));
    EXPECT_FALSE(controller.Logar(Payload(p), QStringLiteral("senha")));
    // The real user still gets in, so adding payload users has not disturbed the existing one.
    EXPECT_TRUE(controller.Logar(QStringLiteral("admin"), QStringLiteral("senha")));
  }
}

INSTANTIATE_TEST_SUITE_P(, InjectionTest, reliability::BothProviders(), testsupport::ProviderParamName());

// The same payloads on both remote backends: the local stand-in and a PostgreSQL server.
class RemoteInjectionTest : public ::testing::TestWithParam<const char*> {
 protected:
  // "postgres" builds a server backend and fails the test with its error if none can be made; any
  // other parameter uses the default RemoteTestDatabase.
  void SetUp() override {
    if (QLatin1String(GetParam()) == QLatin1String("postgres")) {
      QString error;
      auto backend = MakePostgresRemoteBackend(error);
      ASSERT_TRUE(backend) << error.toStdString();
      db_ = std::make_unique<RemoteTestDatabase>(std::move(backend));
    } else {
      db_ = std::make_unique<RemoteTestDatabase>();
    }
    // Requests from the connection pass through the recorder, which is what Sent() later lists.
    connection_.SetTransport(db_->Recorder());
    // Seeds product 15, and user 7 with every right on the table named Clientes, which the
    // permission test relies on.
    db_->Run(
        "INSERT INTO base.dbo.tblProdutos (IdProduto, Qtd, Preco, PrecoCusto) VALUES (15, 10, 5, 3);"
        "INSERT INTO base.dbo.tblUsuarios (IdUsuario) VALUES (7);"
        "INSERT INTO base.dbo.tblPermissao (IdUsuario, Tabela, Adicionar, Edit, Sch, Del)"
        " VALUES (7, 'Clientes', 1, 1, 1, 1);");
  }

  // Each table is ordered by its first column, so two calls with unchanged data give equal lists.
  QStringList Contents() {
    QStringList all;
    for (const char* table : {"tblProdutos", "tblUsuarios", "tblPermissao"}) {
      const RemoteResult r =
          db_->Rows(QStringLiteral("SELECT * FROM base.dbo.%1 ORDER BY 1;").arg(QLatin1String(table)));
      for (const auto& row : r.Rows) {
        QStringList cells;
        for (const QVariant& cell : row) cells << cell.toString();
        all << cells.join(QLatin1Char('|'));
      }
    }
    return all;
  }

  std::unique_ptr<RemoteTestDatabase> db_;
  TRESTDWDataBase connection_;
};

// Names each instance after its parameter, "sqlite" or "postgres".
INSTANTIATE_TEST_SUITE_P(Backends, RemoteInjectionTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

// A payload where a numeric key is expected must be refused with EConvertError while the request
// is built.
TEST_P(RemoteInjectionTest, StockAndPermissionKeysAreRefusedBeforeAnythingIsSent) {
  const QStringList before = Contents();
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    // Cleared on every pass, so the emptiness check below covers this payload alone.
    db_->Sent().clear();
    // The payload goes in the second argument here, and below in the user key of Permissao.
    EXPECT_THROW(TUtil::Estoque(1, Payload(p), 1, Currency(), Currency(), &connection_), EConvertError);
    EXPECT_THROW(
        TUtil::Permissao(Payload(p), QStringLiteral("Clientes"), QStringLiteral("Edit"), &connection_),
        EConvertError);
    EXPECT_TRUE(db_->Sent().empty());
    EXPECT_EQ(Contents(), before);
  }
}

// Payloads as the table name of a permission lookup for the real user 7.
TEST_P(RemoteInjectionTest, PermissionTableNamesStayInsideTheirLiteral) {
  const QStringList before = Contents();
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    try {
      // The lookup must not succeed: the refusal arrives as an Exception with exactly this
      // message, and a return means the payload was let through.
      TUtil::Permissao(QStringLiteral("7"), Payload(p), QStringLiteral("Edit"), &connection_);
      ADD_FAILURE() << "permitted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Erro: 99\r\nOperação não permitida!"));
    }
    EXPECT_EQ(Contents(), before);
  }
  // The payload as a real table name is found, and only for its own row.
  for (const char* p : kInjectionPayloads) {
    SCOPED_TRACE(p);
    // Quotes are doubled in the seed SQL, so the Tabela column holds the payload itself.
    db_->Run(
        QStringLiteral("INSERT INTO base.dbo.tblPermissao (IdUsuario, Tabela, Adicionar, Edit, Sch, Del) "
                       "VALUES (7, '%1', 0, 1, 0, 0);")
            .arg(Payload(p).replace(QLatin1Char('\''), QStringLiteral("''"))));
    // Edit is 1 and Del is 0 on the payload row, while the Clientes row allows both, so the pair
    // shows the lookup matched the payload row and nothing else.
    EXPECT_TRUE(TUtil::Permissao(QStringLiteral("7"), Payload(p), QStringLiteral("Edit"), &connection_));
    EXPECT_THROW(TUtil::Permissao(QStringLiteral("7"), Payload(p), QStringLiteral("Del"), &connection_),
                 Exception);
  }
}

}  // namespace
