/*
 * Tests the data module TDM: how it builds its connection string from ServerConfig.ini, how a
 * failed connection is reported and ends the program, when it connects again, how it loads the
 * translation file, and its designed components on both providers. Each test runs in a scratch
 * executable folder (exe_). A BoxRecorder swaps in its own message box handler, so every box is
 * recorded and answered without a user. DMTest keeps the module in the global DM: Create builds
 * and connects it, and TearDown deletes it. The tests expect deleting the module to reset DM to
 * null, so a test may delete DM itself. DMShopTest repeats the checks on the demonstration shop
 * once for each provider.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <vector>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "fontes/dados/uDM.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/AppTitle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ShopDatabase.h"
#include "tests/support/TestSupport.h"
#include "tools/AdminDatabase.h"

namespace {

// One message box as the handler received it, with the flags word passed exactly as the caller
// gave it.
struct Box {
  QString text;
  QString caption;
  int flags;
};

// Answers every message box with answer and keeps what was shown.
class BoxRecorder {
 public:
  BoxRecorder() {
    // The handler that was installed before is kept so the destructor can put it back. The lambda
    // captures this, so boxes shown after the recorder is destroyed must not reach it.
    previous_ = SetMessageBoxHandler([this](const QString& text, const QString& caption, int flags) {
      boxes.push_back({text, caption, flags});
      // answer is read at each box, so a test can change it between actions, for example NO and
      // then YES.
      return answer;
    });
  }
  ~BoxRecorder() { SetMessageBoxHandler(previous_); }

  std::vector<Box> boxes;
  int answer = id::OK;

 private:
  // Handler restored on destruction. The recorder nests with any handler installed before it.
  MessageBoxHandler previous_;
};

class DMTest : public ::testing::Test {
 public:
  // TearDown runs before the members are destroyed, so boxes shown while the module is deleted
  // still go to recorder_, and the scratch folder still exists. If the test already deleted the
  // module, DM is null and the delete does nothing.
  void TearDown() override { delete DM; }

  // A demo database at relativePath inside the scratch folder, named in ServerConfig.ini.
  QString MakeDatabase(const QString& relativePath = QStringLiteral("demo.db"),
                       const QString& password = QString()) {
    const QString path = exe_.FilePath(relativePath);
    // Creates any missing folders in relativePath, such as "Loja Centro; filial 2/dados" in the
    // first test, before the database file is written there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    admin::CreateDatabase(path, password, true, false);
    // Names the new file in the configuration, so the next module that connects opens it.
    WriteConfig(path, password);
    return path;
  }
  void WriteConfig(const QString& path, const QString& password) {
    // The path is written as given. The password is stored through TUtil::Criptografar, yet the
    // connection string tests expect the plain password back, so the module must undo that step
    // when it reads the file.
    TUtil::WriteIni(TUtil::IniFileServer(), INI_SESSAO_CONEXAO, INI_BD, path);
    // An empty password is written too, so an earlier password never carries over.
    TUtil::WriteIni(TUtil::IniFileServer(), INI_SESSAO_CONEXAO, INI_PSWDB, TUtil::Criptografar(password));
  }
  // Constructs the module (which connects) and runs its creation handler.
  TDM* Create() {
    // No owner, so the test owns the module through the global DM, which TearDown deletes.
    DM = new TDM(nullptr);
    DM->AfterConstruction();
    return DM;
  }

  testsupport::ScopedExeFolder exe_;
  BoxRecorder recorder_;
};

// The path in the first case contains spaces, a semicolon and a slash, and the second case has no
// password. The expected string joins them unchanged, so the module neither quotes nor escapes
// them. For "simples" the string ends in "Database Password=" with nothing after it.
TEST_F(DMTest, ConnectionStringTakesPathAndPasswordVerbatim) {
  const struct {
    const char* folder;
    const char* password;
  } cases[] = {
      {"Loja Centro; filial 2/dados", "Segredo 1"},
      {"simples", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const QString password = QString::fromUtf8(c.password);
    const QString path =
        MakeDatabase(QString::fromUtf8(c.folder) + QStringLiteral("/banco de dados.db"), password);
    // A new module for each case, reading the configuration that MakeDatabase has just written.
    Create();
    EXPECT_EQ(DM->ADO->ConnectionString(), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                               path + QStringLiteral(";Jet OLEDB:Database Password=") +
                                               password);
    EXPECT_TRUE(DM->ADO->Connected());
    EXPECT_TRUE(recorder_.boxes.empty());
    // Deleted inside the loop so the next case builds a fresh module. Deleting also resets DM,
    // which is checked after the loop.
    delete DM;
  }
  EXPECT_TRUE(DM == nullptr);
}

// After the module has connected, the configuration is rewritten with a path that does not exist.
// The handler is then called directly, without connecting, so it is not a connect that fails. The
// string must show the new values, which proves they are read from the file at each call and not
// kept from construction.
TEST_F(DMTest, ConnectionStringIsBuiltAnewBeforeEveryConnect) {
  MakeDatabase();
  Create();
  WriteConfig(QStringLiteral("/outro/caminho.db"), QStringLiteral("nova"));
  DM->ADOBeforeConnect(DM->ADO);
  EXPECT_EQ(DM->ADO->ConnectionString(),
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/outro/caminho.db;"
                           "Jet OLEDB:Database Password=nova"));
}

// Each case arranges one way to fail. The module is then made through TApplication::CreateForm, as
// the program does. Two boxes are expected: first the provider's message under the application
// title, then an "ERRO" box with a fixed heading that repeats the same message.
TEST_F(DMTest, FailedConnectionIsReportedTwiceAndEndsTheProgram) {
  const struct {
    const char* name;
    std::function<void(DMTest&)> arrange;
    const char* providerText;
  } cases[] = {
      // Every place looked in, and the command that writes the file.
      {"no ServerConfig.ini", [](DMTest&) {},
       "/etc/quorvel/ServerConfig.ini\r\nCrie-o com: quorvel-admin write-config"},
      {"wrong password",
       [](DMTest& t) {
         // MakeDatabase writes the right password, and the next line replaces it in the
         // configuration with a wrong one.
         const QString path = t.MakeDatabase(QStringLiteral("senha.db"), QStringLiteral("certa"));
         t.WriteConfig(path, QStringLiteral("errada"));
       },
       "Senha do banco de dados inválida"},
      {"missing file",
       [](DMTest& t) { t.WriteConfig(t.exe_.FilePath(QStringLiteral("sumiu.db")), QString()); },
       "não encontrado"},
      {"wrong server password",
       [](DMTest& t) {
         // A server database is made, and its data source is written with a wrong password.
         const auto shop = testsupport::CreateShopDatabase(testsupport::Provider::Postgres, t.exe_.Folder(),
                                                           QStringLiteral("dm_senha_errada"), false);
         t.WriteConfig(shop.dataSource, QStringLiteral("errada"));
       },
       "Usuário ou senha incorretos para o servidor"},
      {"database missing on the server",
       [](DMTest& t) {
         const auto shop = testsupport::CreateShopDatabase(testsupport::Provider::Postgres, t.exe_.Folder(),
                                                           QStringLiteral("dm_existe"), false);
         // A copy is taken because replace changes the string in place and shop is const. Only the
         // database name in the data source changes, to one that was never created, while the
         // right password is kept.
         t.WriteConfig(
             QString(shop.dataSource).replace(QStringLiteral("/dm_existe?"), QStringLiteral("/dm_sumiu?")),
             shop.password);
       },
       "não existe no servidor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the boxes and removing ServerConfig.ini gives each case a clean start. The first
    // case depends on this, because its arrange step does nothing.
    recorder_.boxes.clear();
    QFile::remove(TUtil::IniFileServer());
    c.arrange(*this);
    // A new application for each case. When it is destroyed it takes DM with it.
    TApplication app;
    app.CreateForm(DM);
    // CreateForm must still assign the module when its connection fails.
    ASSERT_NE(DM, nullptr);
    EXPECT_FALSE(DM->ADO->Connected());

    ASSERT_EQ(recorder_.boxes.size(), 2u);
    const Box& report = recorder_.boxes[0];
    EXPECT_EQ(report.caption, ui::ApplicationTitle());
    EXPECT_EQ(report.flags, mb::OK | mb::ICONERROR);
    EXPECT_TRUE(report.text.contains(QString::fromUtf8(c.providerText))) << report.text.toStdString();

    const Box& erro = recorder_.boxes[1];
    EXPECT_EQ(erro.caption, QStringLiteral("ERRO"));
    EXPECT_EQ(erro.flags, 16);
    EXPECT_TRUE(erro.text.startsWith(QStringLiteral("Erro de conexão com o banco\r\n")));
    // The second box must carry the provider's text as well, not only the heading.
    EXPECT_TRUE(erro.text.contains(QString::fromUtf8(c.providerText))) << erro.text.toStdString();

    // The request takes effect once the event loop runs.
    EXPECT_FALSE(app.Terminated());
    // The termination requested in CreateForm only takes effect while the event loop runs.
    app.ProcessMessages();
    EXPECT_TRUE(app.Terminated());
  }
  EXPECT_EQ(DM, nullptr);  // went with the application
}

TEST_F(DMTest, OpensOnceWhenLoadingSucceedsAndOnceMoreWhenItFailed) {
  int connects = 0;
  // The counter wraps the module's own BeforeConnect handler, so the connection string is still
  // built on every counted connect. It can only be installed after construction, and the
  // constructor's own attempt is not counted.
  auto countConnects = [&connects](TDM* dm) {
    dm->ADO->BeforeConnect = [&connects, dm](TADOConnection& c) {
      ++connects;
      dm->ADOBeforeConnect(&c);
    };
  };

  DM = new TDM(nullptr);  // no configuration yet: loading fails
  ASSERT_FALSE(DM->ADO->Connected());
  countConnects(DM);
  // The database and configuration are written only after the failed construction, so the attempt
  // in AfterConstruction is the one that succeeds.
  MakeDatabase();
  DM->AfterConstruction();
  // Exactly one connect: the retry in AfterConstruction.
  EXPECT_EQ(connects, 1);
  EXPECT_TRUE(DM->ADO->Connected());
  // The successful retry adds no box, so only the box from the failed construction remains.
  EXPECT_EQ(recorder_.boxes.size(), 1u);  // only the report while loading
  delete DM;

  connects = 0;
  // With the configuration now valid, the constructor connects by itself. AfterConstruction must
  // then leave the connection alone, so the counter stays at 0. TearDown deletes this second
  // module.
  DM = new TDM(nullptr);
  ASSERT_TRUE(DM->ADO->Connected());
  countConnects(DM);
  DM->AfterConstruction();
  EXPECT_EQ(connects, 0);
}

TEST_F(DMTest, TranslationIsLoadedEvenAfterAFailedConnection) {
  // A translation file in the scratch folder, with no database configuration, so the connection
  // fails before the localizer is set up.
  testsupport::WriteFile(exe_.FilePath(QStringLiteral("IdiomaBrasil.ini")),
                         QByteArray("[1046]\r\nNavigatorFirst=Primeiro registro\r\n"));
  Create();
  EXPECT_FALSE(DM->ADO->Connected());
  EXPECT_TRUE(DM->cxLocalizer1->Active());
  EXPECT_EQ(DM->cxLocalizer1->LanguageIndex(), 1);
  EXPECT_EQ(Localizer::Text(loc::NavigatorFirst, QStringLiteral("First")),
            QStringLiteral("Primeiro registro"));
  delete DM;
  // Once the module is gone the default text returns, so the translation lasts only as long as the
  // module.
  EXPECT_EQ(Localizer::Text(loc::NavigatorFirst, QStringLiteral("First")), QStringLiteral("First"));
}

// The module on the demonstration shop, on the SQLite file and on the server.
class DMShopTest : public DMTest, public ::testing::WithParamInterface<testsupport::Provider> {
 public:
  // The demonstration shop, named in ServerConfig.ini.
  testsupport::ShopDatabase MakeShop() {
    // The shop database for the provider under test is named after the current test, so each test
    // gets a database of its own. Returning shop lets the caller tell a file from a server.
    testsupport::ShopDatabase shop = testsupport::CreateShopDatabase(
        GetParam(), exe_.Folder(), testsupport::CurrentTestDatabaseName(), true);
    WriteConfig(shop.dataSource, shop.password);
    return shop;
  }
};

// Each TEST_P below runs once for each provider in BothProviders, and ProviderParamName names each
// run.
INSTANTIATE_TEST_SUITE_P(Engines, DMShopTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(DMShopTest, WithoutTranslationFileTheLocalizerStaysInactive) {
  MakeShop();
  Create();
  EXPECT_FALSE(DM->cxLocalizer1->Active());
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_P(DMShopTest, ComponentsCarryTheirNamesAndSettings) {
  MakeShop();
  Create();
  const char* const names[] = {"ADO",          "adsQry",    "adsClientes", "adsUsers", "adsServicos",
                               "cxLocalizer1", "adsOrdens", "adsItensOS",  "dsOrdem",  "dsItensOS"};
  // The streamed message includes the name, so each failure shows which component is missing.
  for (const char* name : names) EXPECT_NE(DM->FindComponent(QString::fromUtf8(name)), nullptr) << name;
  EXPECT_EQ(DM->Name(), QStringLiteral("DM"));
  EXPECT_EQ(DM->ADO->Mode(), cmShareDenyNone);
  EXPECT_FALSE(DM->ADO->LoginPrompt());
  EXPECT_EQ(DM->adsClientes->CommandText(), QStringLiteral("SELECT id, nome, telefone FROM Clientes;"));
  // adsQry has no designed text, while adsClientes has a fixed select.
  EXPECT_TRUE(DM->adsQry->CommandText().isEmpty());

  const struct {
    TField* field;
    const char* name;
    const char* label;
    int width;
    const char* format;
  } fields[] = {
      {DM->adsClientesid, "adsClientesid", "Código", 10, "00000"},
      {DM->adsClientesnome, "adsClientesnome", "Nome", 80, ""},
      {DM->adsClientestelefone, "adsClientestelefone", "Telefone", 20, ""},
      {DM->adsUserslogin, "adsUserslogin", "Login", 25, ""},
      {DM->adsUsersnome, "adsUsersnome", "Nome", 45, ""},
      {DM->adsUserspassword, "adsUserspassword", "Senha", 30, ""},
      {DM->adsServicosdescricao, "adsServicosdescricao", "Descrição", 100, ""},
      {DM->adsItensOSproduto_descricao, "adsItensOSproduto_descricao", "produto_descricao", 31, ""},
      {DM->adsItensOSitem_vlr, "adsItensOSitem_vlr", "item_vlr", 20, "#,##0.00"},
      {DM->adsItensOSitem_qtde, "adsItensOSitem_qtde", "item_qtde", 10, "0.00"},
      {DM->adsItensOSitem_subtotal, "adsItensOSitem_subtotal", "item_subtotal", 20, "#,##0.00"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.field->Name(), QString::fromUtf8(f.name));
    EXPECT_EQ(f.field->DisplayLabel(), QString::fromUtf8(f.label));
    EXPECT_EQ(f.field->DisplayWidth(), f.width);
    EXPECT_EQ(f.field->DisplayFormat(), QString::fromUtf8(f.format));
  }
  EXPECT_EQ(DM->adsClientestelefone->Alignment(), taRightJustify);
  EXPECT_FALSE(DM->adsUserspassword->Visible());
  EXPECT_TRUE(DM->adsUsersid->ReadOnly());
  EXPECT_TRUE(DM->adsServicosid->ReadOnly());
  EXPECT_TRUE(DM->adsOrdensid->ReadOnly());
  EXPECT_EQ(DM->adsItensOSid->ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
  EXPECT_EQ(DM->adsItensOSTotalItens->Expression(), QStringLiteral("SUM(item_subtotal)"));
  // The items data set has dsOrdem as its master, which is why it follows the current order in the
  // next test.
  EXPECT_EQ(DM->adsItensOS->DataSource(), DM->dsOrdem);
}

TEST_P(DMShopTest, ItemsFollowTheCurrentOrderAndAreTotalled) {
  MakeShop();
  Create();
  // The orders are opened first because the items data set reads the current order through
  // dsOrdem.
  DM->adsOrdens->Open();
  DM->adsItensOS->Open();
  EXPECT_EQ(DM->adsOrdens->FieldCount(), 10);
  // In the demonstration data, order 3 has two items whose subtotals add up to 144, and order 5
  // has one item and no client or user.
  ASSERT_TRUE(DM->adsOrdens->Locate(QStringLiteral("id"), 3));
  EXPECT_EQ(DM->adsItensOS->RecordCount(), 2);
  EXPECT_EQ(DM->adsItensOSTotalItens->AsFloat(), 144.0);
  ASSERT_TRUE(DM->adsOrdens->Locate(QStringLiteral("id"), 5));
  EXPECT_EQ(DM->adsItensOS->RecordCount(), 1);
  EXPECT_TRUE(DM->adsOrdenscliente_id->IsNull());
  EXPECT_TRUE(DM->adsOrdensuser_id->IsNull());
}

TEST_P(DMShopTest, OnlyClientDeletesAskAndNoKeepsTheRow) {
  MakeShop();
  Create();
  TADODataSet* clientes = DM->adsClientes;
  clientes->Open();
  ASSERT_EQ(clientes->RecordCount(), 8);

  recorder_.answer = id::NO;
  // The NO answer must abort the delete with EAbort and leave all 8 rows.
  EXPECT_THROW(clientes->Delete(), EAbort);
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_EQ(recorder_.boxes[0].text, QStringLiteral("Deseja realmente excluir o registro?"));
  EXPECT_EQ(recorder_.boxes[0].caption, QStringLiteral("CONFIRME"));
  // The flags word is recorded exactly as the question box passes it.
  EXPECT_EQ(recorder_.boxes[0].flags, 292);
  EXPECT_EQ(clientes->RecordCount(), 8);

  recorder_.answer = id::YES;
  // With YES the same question appears and the row goes, so the box count becomes 2.
  clientes->Delete();
  EXPECT_EQ(clientes->RecordCount(), 7);
  EXPECT_EQ(recorder_.boxes.size(), 2u);

  // Users and services delete without asking, so the box count stays at 2.
  for (TADODataSet* quiet : {DM->adsUsers, DM->adsServicos}) {
    quiet->Open();
    const int before = quiet->RecordCount();
    quiet->Delete();
    EXPECT_EQ(quiet->RecordCount(), before - 1);
  }
  EXPECT_EQ(recorder_.boxes.size(), 2u);
}

TEST_P(DMShopTest, EditsAppendsAndDeletesReachTheDatabase) {
  const testsupport::ShopDatabase shop = MakeShop();
  Create();
  recorder_.answer = id::YES;
  DM->adsServicos->Open();
  DM->adsServicos->Append();
  DM->adsServicosdescricao->SetAsString(QStringLiteral("Troca do conector de carga"));
  DM->adsServicos->Post();
  // The key is read after Post, so it must have come back from the database.
  const int newId = DM->adsServicosid->AsInteger();
  EXPECT_GT(newId, 8);

  DM->adsUsers->Open();
  ASSERT_TRUE(DM->adsUsers->Locate(QStringLiteral("login"), QStringLiteral("carla")));
  DM->adsUsers->Edit();
  DM->adsUsersnome->SetAsString(QStringLiteral("Carla Mendes Araújo"));
  DM->adsUsers->Post();

  DM->adsClientes->Open();
  ASSERT_TRUE(DM->adsClientes->Locate(QStringLiteral("id"), 8));
  DM->adsClientes->Delete();
  // Deleting and recreating the module opens every data set again from the database, so the checks
  // below cannot pass on rows kept in memory.
  delete DM;

  Create();
  DM->adsServicos->Open();
  EXPECT_TRUE(DM->adsServicos->Locate(QStringLiteral("id"), newId));
  EXPECT_EQ(DM->adsServicosdescricao->AsString(), QStringLiteral("Troca do conector de carga"));
  DM->adsUsers->Open();
  ASSERT_TRUE(DM->adsUsers->Locate(QStringLiteral("login"), QStringLiteral("carla")));
  EXPECT_EQ(DM->adsUsersnome->AsString(), QStringLiteral("Carla Mendes Araújo"));
  DM->adsClientes->Open();
  EXPECT_FALSE(DM->adsClientes->Locate(QStringLiteral("id"), 8));

  // What another program sees on the file.
  if (shop.IsServer()) return;
  const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (cli.isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  QProcess sqlite;
  // The three values are joined with '|' into one line, so a single comparison covers the client
  // count after the delete, the new service's description and the renamed user.
  sqlite.start(cli,
               {shop.dataSource, QStringLiteral("SELECT (SELECT count(*) FROM Clientes) || '|' || "
                                                "(SELECT descricao FROM Servicos WHERE id = %1) || '|' || "
                                                "(SELECT nome FROM Users WHERE login = 'carla');")
                                     .arg(newId)});
  // waitForFinished uses Qt's default timeout of 30 seconds.
  ASSERT_TRUE(sqlite.waitForFinished());
  EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
            QStringLiteral("7|Troca do conector de carga|Carla Mendes Araújo"));
}

}  // namespace
