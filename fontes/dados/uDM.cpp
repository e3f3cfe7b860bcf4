/*
 * Builds the shop's data module: one connection, a data set for each table with its typed fields,
 * and the link from service orders to their items, all owned by the module. The constructor
 * creates everything and tries to open the connection once, only reporting a failure. The stored
 * OnCreate handler, DataModuleCreate, tries again if the connection is still closed, shows a
 * message box and asks the application to end on failure, then activates the translation file when
 * it is found. Each connect reads the database path and password afresh from the server ini in
 * ADOBeforeConnect. PrepareConnection, called from main before the Qt application exists, derives
 * a file database's password check ahead of time.
 */
#include "fontes/dados/uDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/FileLocations.h"
#include "arquivos/Util/Util.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/EngineFactory.h"
#include "platform/db/sqlite/DatabaseBackup.h"
#include "platform/db/sqlite/DatabasePassword.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"

// The destructor resets it to null only while it still points at the module being destroyed, so
// another instance held here is left in place.
TDM* DM = nullptr;

namespace {

// Joined in ADOBeforeConnect as kProvider + path + ";" + kPasswordKey + password; a path
// "quorvel.db" gives "...Data Source=quorvel.db;Jet OLEDB:Database Password=" followed by the
// derived password.
const QString kProvider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString kPasswordKey = QStringLiteral("Jet OLEDB:Database Password=");
// Never used: ADOBeforeConnect replaces it before every connect.
const QString kDesignConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Quorvel.mdb");

// Names each field after its data set and column, so adsClientes with "id" gives "adsClientesid",
// the same name as the member that holds it; the field is owned by owner and attached to dataSet.
template <class TFieldKind>
TFieldKind* NewField(TComponent* owner, TDataSet* dataSet, const QString& column) {
  auto* field = new TFieldKind(owner);
  field->SetName(dataSet->Name() + column);
  field->SetFieldName(column);
  field->SetDataSet(dataSet);
  return field;
}

// An empty label, a width of 0 or less, or an empty format leaves that property as the field has
// it; Present(adsClientesid, "Código", 0, "00000") sets label and format but keeps the width.
void Present(TField* field, const QString& label, int width, const QString& format = {}) {
  if (!label.isEmpty()) field->SetDisplayLabel(label);
  if (width > 0) field->SetDisplayWidth(width);
  if (!format.isEmpty()) field->SetDisplayFormat(format);
}

// Jet's currency: 19 digits, 4 of them decimals.
void AsCurrencyColumn(TBCDField* field) {
  field->SetPrecision(19);
  field->SetSize(4);
}

// Every shop data set shares the module's connection and a static cursor; the command text is only
// stored here.
TADODataSet* NewDataSet(TComponent* owner, TADOConnection* connection, const QString& name,
                        const QString& command) {
  auto* dataSet = new TADODataSet(owner);
  dataSet->SetName(name);
  dataSet->SetConnection(connection);
  dataSet->SetCursorType(ctStatic);
  dataSet->SetCommandText(command);
  return dataSet;
}

// The application's end comes with its event loop; without an application object
// (a unit test) Qt's own loop is asked instead.
void RequestTermination() {
  if (Application != nullptr)
    Application->Terminate();
  else
    QCoreApplication::quit();
}

}  // namespace

// CreateComponents must come first: ConnectWhileLoading opens ADO, and the connection string comes
// from the BeforeConnect handler installed there.
TDM::TDM(TComponent* AOwner) : TDataModule(AOwner) {
  SetName(QStringLiteral("DM"));
  CreateComponents();
  ConnectWhileLoading();
  OnCreate = [this] { DataModuleCreate(this); };
}

TDM::~TDM() {
  // The fields and data sources go with the other components; the global must not
  // outlive the module.
  if (DM == this) DM = nullptr;
}

void TDM::CreateComponents() {
  // No login prompt: ADOBeforeConnect puts the password into the connection string.
  // cmShareDenyNone does not deny other connections access to the same database.
  ADO = new TADOConnection(this);
  ADO->SetName(QStringLiteral("ADO"));
  ADO->SetConnectionString(kDesignConnection);
  ADO->SetLoginPrompt(false);
  ADO->SetMode(cmShareDenyNone);
  ADO->BeforeConnect = [this](TADOConnection& sender) { ADOBeforeConnect(&sender); };
  // A file without the five tables is refused when it is opened, not at the first query.
  ADO->SetRequiredTables(ShopTables());

  adsQry = new TADODataSet(this);
  adsQry->SetName(QStringLiteral("adsQry"));
  adsQry->SetConnection(ADO);

  adsClientes = NewDataSet(this, ADO, QStringLiteral("adsClientes"),
                           QStringLiteral("SELECT id, nome, telefone FROM Clientes;"));
  adsClientes->BeforeDelete = [this](TDataSet& sender) { adsClientesBeforeDelete(&sender); };
  CreateClientesFields();

  adsUsers = NewDataSet(this, ADO, QStringLiteral("adsUsers"),
                        QStringLiteral("select id, login, nome, password from Users"));
  CreateUsersFields();

  adsServicos = NewDataSet(this, ADO, QStringLiteral("adsServicos"),
                           QStringLiteral("select id, descricao from Servicos;"));
  CreateServicosFields();

  // Inactive until DataModuleCreate loads the translation.
  cxLocalizer1 = new TLocalizer(this);
  cxLocalizer1->SetName(QStringLiteral("cxLocalizer1"));

  // Takes every column; the fields made below and the OrdensServico entry of ShopTables name the
  // ten expected.
  adsOrdens =
      NewDataSet(this, ADO, QStringLiteral("adsOrdens"), QStringLiteral("select * from OrdensServico"));
  CreateOrdensFields();

  adsItensOS = NewDataSet(
      this, ADO, QStringLiteral("adsItensOS"),
      QStringLiteral("SELECT itens_os.id, itens_os.os_id, itens_os.servico_id, itens_os.produto_descricao, "
                     "itens_os.item_vlr, itens_os.item_qtde, itens_os.item_desconto, itens_os.item_subtotal "
                     "FROM itens_os;"));
  CreateItensOSFields();

  dsOrdem = new TDataSource(this);
  dsOrdem->SetName(QStringLiteral("dsOrdem"));
  dsOrdem->SetDataSet(adsOrdens);

  dsItensOS = new TDataSource(this);
  dsItensOS->SetName(QStringLiteral("dsItensOS"));
  dsItensOS->SetDataSet(adsItensOS);

  // The items follow the current order; dsOrdem exists only now.
  adsItensOS->SetDataSource(dsOrdem);
  // Shows the rows whose os_id equals the id of adsOrdens' current row: id is the master field,
  // os_id the detail's index field.
  adsItensOS->SetMasterFields(QStringLiteral("id"));
  adsItensOS->SetIndexFieldNames(QStringLiteral("os_id"));
}

void TDM::CreateClientesFields() {
  adsClientesid = NewField<TAutoIncField>(this, adsClientes, QStringLiteral("id"));
  Present(adsClientesid, QStringLiteral("Código"), 0, QStringLiteral("00000"));
  adsClientesnome = NewField<TWideStringField>(this, adsClientes, QStringLiteral("nome"));
  Present(adsClientesnome, QStringLiteral("Nome"), 80);
  adsClientestelefone = NewField<TWideStringField>(this, adsClientes, QStringLiteral("telefone"));
  Present(adsClientestelefone, QStringLiteral("Telefone"), 20);
  adsClientestelefone->SetAlignment(taRightJustify);
}

void TDM::CreateUsersFields() {
  adsUsersid = NewField<TAutoIncField>(this, adsUsers, QStringLiteral("id"));
  Present(adsUsersid, QStringLiteral("Código"), 0, QStringLiteral("00000"));
  adsUsersid->SetReadOnly(true);
  adsUserslogin = NewField<TWideStringField>(this, adsUsers, QStringLiteral("login"));
  Present(adsUserslogin, QStringLiteral("Login"), 25);
  adsUsersnome = NewField<TWideStringField>(this, adsUsers, QStringLiteral("nome"));
  Present(adsUsersnome, QStringLiteral("Nome"), 45);
  adsUserspassword = NewField<TWideStringField>(this, adsUsers, QStringLiteral("password"));
  Present(adsUserspassword, QStringLiteral("Senha"), 30);
  adsUserspassword->SetVisible(false);
}

void TDM::CreateServicosFields() {
  adsServicosid = NewField<TAutoIncField>(this, adsServicos, QStringLiteral("id"));
  Present(adsServicosid, QStringLiteral("Código"), 0, QStringLiteral("00000"));
  adsServicosid->SetReadOnly(true);
  adsServicosdescricao = NewField<TWideStringField>(this, adsServicos, QStringLiteral("descricao"));
  Present(adsServicosdescricao, QStringLiteral("Descrição"), 100);
}

void TDM::CreateOrdensFields() {
  adsOrdensid = NewField<TAutoIncField>(this, adsOrdens, QStringLiteral("id"));
  adsOrdensid->SetReadOnly(true);
  adsOrdenscliente_id = NewField<TIntegerField>(this, adsOrdens, QStringLiteral("cliente_id"));
  adsOrdensuser_id = NewField<TIntegerField>(this, adsOrdens, QStringLiteral("user_id"));
  adsOrdensdt_entrada = NewField<TDateTimeField>(this, adsOrdens, QStringLiteral("dt_entrada"));
  adsOrdensvlr_total = NewField<TBCDField>(this, adsOrdens, QStringLiteral("vlr_total"));
  AsCurrencyColumn(adsOrdensvlr_total);
  adsOrdensuser_recept_id = NewField<TIntegerField>(this, adsOrdens, QStringLiteral("user_recept_id"));
  adsOrdensdt_saida = NewField<TDateTimeField>(this, adsOrdens, QStringLiteral("dt_saida"));
  adsOrdensdt_create = NewField<TDateTimeField>(this, adsOrdens, QStringLiteral("dt_create"));
  adsOrdensdt_alt = NewField<TDateTimeField>(this, adsOrdens, QStringLiteral("dt_alt"));
  adsOrdensstatus = NewField<TBooleanField>(this, adsOrdens, QStringLiteral("status"));
}

void TDM::CreateItensOSFields() {
  adsItensOSid = NewField<TAutoIncField>(this, adsItensOS, QStringLiteral("id"));
  Present(adsItensOSid, {}, 10);
  adsItensOSid->SetReadOnly(true);
  // Only id carries the key flags, so it is the column that identifies an item row in updates and
  // in their WHERE clause.
  adsItensOSid->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  adsItensOSos_id = NewField<TIntegerField>(this, adsItensOS, QStringLiteral("os_id"));
  Present(adsItensOSos_id, {}, 10);
  adsItensOSservico_id = NewField<TIntegerField>(this, adsItensOS, QStringLiteral("servico_id"));
  Present(adsItensOSservico_id, {}, 10);
  adsItensOSproduto_descricao =
      NewField<TWideStringField>(this, adsItensOS, QStringLiteral("produto_descricao"));
  Present(adsItensOSproduto_descricao, {}, 31);
  adsItensOSitem_vlr = NewField<TBCDField>(this, adsItensOS, QStringLiteral("item_vlr"));
  AsCurrencyColumn(adsItensOSitem_vlr);
  Present(adsItensOSitem_vlr, {}, 20, QStringLiteral("#,##0.00"));
  adsItensOSitem_qtde = NewField<TFloatField>(this, adsItensOS, QStringLiteral("item_qtde"));
  Present(adsItensOSitem_qtde, {}, 10, QStringLiteral("0.00"));
  adsItensOSitem_desconto = NewField<TBCDField>(this, adsItensOS, QStringLiteral("item_desconto"));
  AsCurrencyColumn(adsItensOSitem_desconto);
  Present(adsItensOSitem_desconto, {}, 20);
  adsItensOSitem_subtotal = NewField<TBCDField>(this, adsItensOS, QStringLiteral("item_subtotal"));
  AsCurrencyColumn(adsItensOSitem_subtotal);
  Present(adsItensOSitem_subtotal, {}, 20, QStringLiteral("#,##0.00"));
  // Not a column of itens_os: its value is the expression SUM(item_subtotal) over the data set's
  // rows.
  adsItensOSTotalItens = NewField<TAggregateField>(this, adsItensOS, QStringLiteral("TotalItens"));
  adsItensOSTotalItens->SetExpression(QStringLiteral("SUM(item_subtotal)"));
}

void TDM::ConnectWhileLoading() {
  try {
    // Errors thrown by ADOBeforeConnect, such as the missing configuration, are caught here too;
    // DataModuleCreate then tries once more.
    ADO->Open();
  } catch (...) {
    // As any error while loading: reported, and loading goes on with the connection closed.
    ui::ReportCurrentException();
  }
}

void TDM::ADOBeforeConnect(TComponent* Sender) {
  Q_UNUSED(Sender);
  // Without it the connection would fail on an empty path and say nothing useful.
  if (locations::FoundServerConfig().isEmpty()) throw EInOutError(locations::MissingConfigMessage(), ENOENT);
  // Read on every connect, not kept, so an edited ini takes effect at the next connection.
  const QString ini = TUtil::IniFileServer();
  const QString path = TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_BD, QString());
  // The stored value goes through Criptografar, as in PrepareConnection, so the early check and
  // the connection use the same derived password.
  const QString password = TUtil::Criptografar(TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_PSWDB, QString()));
  ADO->SetConnectionString(kProvider + path + QStringLiteral(";") + kPasswordKey + password);
}

// Five tables with the columns the data sets above use; ADO gets this list in CreateComponents.
std::vector<db::ExpectedTable> TDM::ShopTables() {
  return {
      {QStringLiteral("Clientes"),
       {QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("telefone")}},
      {QStringLiteral("Users"),
       {QStringLiteral("id"), QStringLiteral("login"), QStringLiteral("nome"), QStringLiteral("password")}},
      {QStringLiteral("Servicos"), {QStringLiteral("id"), QStringLiteral("descricao")}},
      {QStringLiteral("OrdensServico"),
       {QStringLiteral("id"), QStringLiteral("cliente_id"), QStringLiteral("user_id"),
        QStringLiteral("dt_entrada"), QStringLiteral("vlr_total"), QStringLiteral("user_recept_id"),
        QStringLiteral("dt_saida"), QStringLiteral("dt_create"), QStringLiteral("dt_alt"),
        QStringLiteral("status")}},
      {QStringLiteral("itens_os"),
       {QStringLiteral("id"), QStringLiteral("os_id"), QStringLiteral("servico_id"),
        QStringLiteral("produto_descricao"), QStringLiteral("item_vlr"), QStringLiteral("item_qtde"),
        QStringLiteral("item_desconto"), QStringLiteral("item_subtotal")}},
  };
}

// Returns without work when the ini is absent or its path is a PostgreSQL URI; otherwise the path
// is resolved by db::ResolveDatabasePath before the check is prepared.
void TDM::PrepareConnection() {
  const QString ini = TUtil::IniFileServer();
  if (!QFileInfo::exists(ini)) return;
  const QString path = TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_BD, QString());
  // A server checks its own passwords; only a file's is derived here ahead of time.
  if (db::IsPostgresUri(path)) return;
  const QString password = TUtil::Criptografar(TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_PSWDB, QString()));
  db::PrepareDatabasePasswordCheck(db::ResolveDatabasePath(path), password);
}

void TDM::DataModuleCreate(TComponent* Sender) {
  Q_UNUSED(Sender);
  // Already connected when ConnectWhileLoading succeeded, so the database is not opened twice.
  if (!ADO->Connected()) {
    // Only Exception and std::exception are caught here; anything else leaves DataModuleCreate.
    try {
      ADO->Open();
    } catch (const Exception& E) {
      MessageBox(QStringLiteral("Erro de conexão com o banco\r\n") + E.Message(), QStringLiteral("ERRO"),
                 mb::OK | mb::ICONERROR);
      // Nothing returns here: the translation below is still loaded, and the end comes through the
      // event loop.
      RequestTermination();
    } catch (const std::exception& E) {
      MessageBox(QStringLiteral("Erro de conexão com o banco\r\n") + QString::fromUtf8(E.what()),
                 QStringLiteral("ERRO"), mb::OK | mb::ICONERROR);
      RequestTermination();
    }
  }

  // Empty when no such file is found; the localizer then stays inactive, as CreateComponents left
  // it.
  const QString translation = locations::ResourceFile(QStringLiteral("IdiomaBrasil.ini"));
  if (!translation.isEmpty()) {
    cxLocalizer1->LoadFromFile(translation);
    cxLocalizer1->SetLanguageIndex(1);
    cxLocalizer1->SetActive(true);
  }
}

QString TDM::CaminhoBanco() const {
  const QString path = TUtil::ReadIni(TUtil::IniFileServer(), INI_SESSAO_CONEXAO, INI_BD, QString());
  // A non-empty relative path is appended to CaminhoExe() as plain strings, so "dados/q.db"
  // becomes CaminhoExe() + "dados/q.db"; absolute paths and the empty string come back unchanged.
  return QDir::isRelativePath(path) && !path.isEmpty() ? TUtil::CaminhoExe() + path : path;
}

QString TDM::CopiaDeSeguranca(const QString& APasta, const std::function<void(int)>& AProgresso) {
  // Hands the path from CaminhoBanco, already resolved against the executable's folder, to
  // db::BackupToFolder and returns what it gives.
  return db::BackupToFolder(CaminhoBanco(), APasta, AProgresso);
}

void TDM::adsClientesBeforeDelete(TDataSet* DataSet) {
  Q_UNUSED(DataSet);
  ConfirmaDelete();
}

void TDM::ConfirmaDelete() {
  // No is the default button; any answer other than Yes ends in rtl::Abort, raised from inside
  // adsClientes' BeforeDelete handler.
  if (MessageBox(QStringLiteral("Deseja realmente excluir o registro?"), QStringLiteral("CONFIRME"),
                 mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != id::YES)
    rtl::Abort();
}
