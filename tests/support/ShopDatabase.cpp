/*
 * Creates the shop's database for a test on either engine: a SQLite file made directly by
 * admin::CreateDatabase, or a PostgreSQL database copied from a per-binary template on the shared
 * server. Template builds each of the two templates (demo and empty) once, after making the shop
 * role. CreateShopDatabase then drops and recreates the test's database from that template, owned
 * by the same role. Every server step goes through RunningServer and Run, which turn a stopped
 * server or a failed script into EDatabaseError carrying the server's error text.
 */
#include "tests/support/ShopDatabase.h"

#include <QDir>

#include "platform/db/ADOConnection.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/PostgresServer.h"
#include "tools/AdminDatabase.h"
#include "tools/PostgresAdmin.h"
#include "tools/ServerConfigWriter.h"

namespace testsupport {

namespace {

// The server's superuser password has a letter the ServerConfig cipher drops; the shop's
// databases belong to a role of their own, as a real installation's would.
constexpr const char* kShopRole = "quorvel_loja";
constexpr const char* kShopPassword = "Senha-da-Loja.2024";

// Instance starts the server on first use; a server that did not start becomes an exception here
// instead of a later connection failure.
PostgresServer& RunningServer() {
  PostgresServer& server = PostgresServer::Instance();
  if (!server.Running()) throw EDatabaseError(server.Error());
  return server;
}

void Run(PostgresServer& server, const QString& database, const QString& sql) {
  if (!server.RunScript(database, sql)) throw EDatabaseError(server.Error());
}

QString ShopUri(const QString& database) {
  return QStringLiteral("postgresql://127.0.0.1:%1/%2?user=%3")
      .arg(RunningServer().Port())
      .arg(database, QLatin1String(kShopRole));
}

// Making the demonstration rows takes a while; each test's database is a copy of a
// template made once per binary.
QString Template(bool demo) {
  // One flag per template, indexed by demo (false is 0, true is 1). A template whose setup threw
  // stays unmarked, so the next call builds it again from the start.
  static bool made[2] = {false, false};
  const QString name = demo ? QStringLiteral("quorvel_modelo_demo") : QStringLiteral("quorvel_modelo_vazio");
  PostgresServer& server = RunningServer();
  if (!made[demo]) {
    // The DO block creates the role only when pg_roles lacks it, so building the second template
    // finds the role already there.
    Run(server, QStringLiteral("postgres"),
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                       "CREATE ROLE %1 LOGIN PASSWORD '%2'; END IF; END $$")
            .arg(QLatin1String(kShopRole), QLatin1String(kShopPassword)));
    if (server.CreateDatabase(name).isEmpty()) throw EDatabaseError(server.Error());
    Run(server, name, QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(name, QLatin1String(kShopRole)));
    // Fills the template while connected as the shop role, through its own URI and password.
    admin::CreateServerDatabase(ShopUri(name), QString::fromLatin1(kShopPassword), demo, nullptr);
    made[demo] = true;
  }
  return name;
}

}  // namespace

const std::vector<Provider>& BothProviders() {
  static const std::vector<Provider> providers{Provider::Sqlite, Provider::Postgres};
  return providers;
}

std::string ProviderName(Provider provider) {
  return provider == Provider::Sqlite ? "sqlite" : "postgres";
}

void PrintTo(Provider provider, std::ostream* os) {
  *os << ProviderName(provider);
}

// For the SQLite file, password is empty, so the string ends with an empty Database Password.
QString ShopDatabase::JetConnectionString() const {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataSource +
         QStringLiteral(";Jet OLEDB:Database Password=") + password;
}

QString ShopDatabase::WriteConfig(const QString& folder) const {
  return admin::WriteServerConfig(folder, dataSource, password, true);
}

// Opens a new connection on each call, so no session state carries over from one statement to the
// next.
int ShopDatabase::Execute(const QString& jetSql) const {
  TADOConnection connection;
  connection.SetConnectionString(JetConnectionString());
  connection.Open();
  return connection.Execute(jetSql);
}

ShopDatabase CreateShopDatabase(Provider provider, const QString& folder, const QString& name, bool demo) {
  ShopDatabase shop;
  shop.provider = provider;
  if (provider == Provider::Sqlite) {
    shop.dataSource = QDir(folder).filePath(name + QStringLiteral(".db"));
    admin::CreateDatabase(shop.dataSource, QString(), demo, true);
    return shop;
  }
  const QString source = Template(demo);
  // The same lowercased name is used in the DROP, the CREATE and the URI.
  const QString database = name.toLower();
  PostgresServer& server = RunningServer();
  // CREATE DATABASE runs outside a transaction: one statement each.
  Run(server, QStringLiteral("postgres"),
      QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
  // FORCE on the drop above ends any sessions still on a same-named database. The copy then takes
  // the template's tables and rows and is owned by the shop role.
  Run(server, QStringLiteral("postgres"),
      QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE %2 OWNER %3")
          .arg(database, source, QLatin1String(kShopRole)));
  shop.dataSource = ShopUri(database);
  shop.password = QString::fromLatin1(kShopPassword);
  return shop;
}

// Reads the running test's info, so it belongs inside a test body. Example: suite Inst/Loja with
// test Cria/0 gives Inst/Loja_Cria/0, then inst_loja_cria_0, and on the binary's first call
// t1_inst_loja_cria_0.
QString CurrentTestDatabaseName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString name =
      QString::fromUtf8(info->test_suite_name()) + QLatin1Char('_') + QString::fromUtf8(info->name());
  for (QChar& c : name)
    if (!c.isLetterOrNumber() || c.unicode() > 127) c = QLatin1Char('_');
  // Identifiers stop at 63 bytes: a running number keeps cut names apart.
  static int counter = 0;
  // The counter is shared by every test in the binary. right(52) keeps the end of a long name,
  // where the test's own name sits, which leaves room for the t, the number and the underscore.
  return QStringLiteral("t%1_").arg(++counter) + name.toLower().right(52);
}

}  // namespace testsupport
