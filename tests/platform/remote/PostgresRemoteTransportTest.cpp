/*
 * Tests the PostgreSQL remote backend at three levels: the text rewrite that turns double-quoted
 * runs into single-quoted literals, the choice of backend from an address, and a live transport.
 * Connection failures are checked without any server, against a freed port and against a listener
 * that never answers, through ConnectError, which turns a constructor throw into its message. The
 * server tests share a fixture that builds a fresh "base" database for each test with
 * MakePostgresRemoteBackend and keeps the settings it used, so a test can derive altered settings
 * from them.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "platform/remote/PostgresDialect.h"
#include "platform/remote/PostgresRemoteTransport.h"
#include "platform/remote/RemoteTransports.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/remote/PostgresRemoteDatabase.h"

namespace {

TEST(PostgresDialectTest, DoubleQuotedRunsBecomeTextAndTheRestStays) {
  // Each pair is input and expected output. A doubled double quote inside a run collapses to one,
  // a single quote inside becomes two, and a backslash stays. Text already in single quotes, after
  // a line comment up to its newline, or inside a block comment is untouched. An unclosed run
  // still has its opening quote changed.
  const std::pair<const char*, const char*> cases[] = {
      {R"(WHERE ((p.Tabela)="Clientes"));)", R"(WHERE ((p.Tabela)='Clientes'));)"},
      {R"(x = "a""b")", R"(x = 'a"b')"},
      {R"(x = "it's")", R"(x = 'it''s')"},
      {R"(x = "a\'; DROP")", R"(x = 'a\''; DROP')"},
      {R"(x = 'keep "this"')", R"(x = 'keep "this"')"},
      {"x = 'it''s' -- \"note\"\ny = \"v\"", "x = 'it''s' -- \"note\"\ny = 'v'"},
      {"/* \"c\" */ FROM base.dbo.tblProdutos", "/* \"c\" */ FROM base.dbo.tblProdutos"},
      {R"(x = "open)", R"(x = 'open)"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(remote::TranslateForPostgres(QString::fromUtf8(in)), out) << in;
}

TEST(RemoteTransportsTest, TheAddressChoosesTheBackend) {
  EXPECT_TRUE(IsServerAddress("postgresql://h:5432/base?user=u"));
  EXPECT_TRUE(IsServerAddress(" POSTGRES://h/base"));
  EXPECT_FALSE(IsServerAddress("/var/lib/quorvel/remoto.db"));
  // A plain path that names no existing file makes MakeRemoteTransport throw EDatabaseError
  // instead of returning a transport.
  EXPECT_THROW(MakeRemoteTransport("/nao/existe/remoto.db"), EDatabaseError);
}

// A port on this machine that takes connections and never answers them.
class SilentListener {
 public:
  // The socket listens with a backlog of four but never accepts, so connects succeed while nothing
  // is ever read or written.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port stays zero, so bind takes any free loopback port; getsockname then reads the chosen
    // one back into the same address.
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Returns the message of the EDatabaseError the constructor throws, or an empty string when the
// connection succeeds; either way the transport is destroyed at once.
QString ConnectError(const PostgresRemoteTransport::Settings& settings) {
  try {
    PostgresRemoteTransport transport(settings);
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return QString();
}

TEST(PostgresRemoteTransportTest, UnreachableServerIsAnErrorWithinTheTimeout) {
  PostgresRemoteTransport::Settings settings;
  int closedPort = 0;
  {
    // When the block ends the destructor closes the socket, so the port number is known but
    // nothing listens there and the connect is refused.
    SilentListener probe;  // a free port, closed again at once
    closedPort = probe.Port();
  }
  settings.uri = QStringLiteral("postgresql://127.0.0.1:%1/base?user=ninguem").arg(closedPort);
  EXPECT_TRUE(ConnectError(settings).startsWith("Não foi possível conectar ao banco remoto"));

  SilentListener silent;
  settings.uri = QStringLiteral("postgresql://127.0.0.1:%1/base?user=ninguem").arg(silent.Port());
  // The two-second limit matters for the silent listener, where TCP connects but the handshake
  // gets no reply; the 60-second bound stays far above it so that a slow machine still passes.
  settings.connectTimeoutSeconds = 2;
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(ConnectError(settings).startsWith("Não foi possível conectar ao banco remoto"));
  EXPECT_LT(clock.elapsed(), 60000);  // it gives up instead of hanging
}

class PostgresRemoteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    backend_ = MakePostgresRemoteBackend(error, &settings_);
    // Stops this test when the server or the tables could not be set up, printing the reason
    // MakePostgresRemoteBackend gave.
    ASSERT_TRUE(backend_) << error.toStdString();
  }

  PostgresRemoteTransport::Settings settings_;
  std::shared_ptr<IRemoteTransport> backend_;
};

TEST_F(PostgresRemoteServerTest, RowsComeTypedUnderTheServersNames) {
  backend_->Execute(
      "INSERT INTO base.dbo.tblProdutos (IdProduto, Qtd, Preco, PrecoCusto) VALUES (15, 12.5, 5, NULL);\r\n");
  const RemoteResult r = backend_->Query(
      "SELECT p.IdProduto, p.Qtd, p.Preco, p.PrecoCusto\r\n FROM base.dbo.tblProdutos AS p\r\n"
      " WHERE p.IdProduto LIKE 15;\r\n");
  // Names come back lowercased, as PostgreSQL folds unquoted identifiers. The integer arrives as
  // qint64, Qtd as a double, Preco as the text "5.0000", and SQL NULL as an invalid QVariant.
  EXPECT_EQ(r.Columns, QStringList({"idproduto", "qtd", "preco", "precocusto"}));
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0][0], QVariant::fromValue<qint64>(15));
  EXPECT_EQ(r.Rows[0][1], QVariant(12.5));
  EXPECT_EQ(r.Rows[0][2], QVariant(QStringLiteral("5.0000")));
  EXPECT_FALSE(r.Rows[0][3].isValid());
}

TEST_F(PostgresRemoteServerTest, RefusedStatementsRaiseAndTheConnectionGoesOn) {
  try {
    backend_->Query("SELECT nada FROM base.dbo.tblProdutos;");
    ADD_FAILURE() << "accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("Erro no banco remoto: ")) << e.Message().toStdString();
  }
  // The script's second statement divides by zero, so the whole call must fail. The count query
  // after it shows that the same connection still answers.
  EXPECT_THROW(backend_->Execute("SELECT 1; SELECT 1/0;"), EDatabaseError);
  EXPECT_EQ(backend_->Query("SELECT count(*) FROM base.dbo.tblUsuarios;").Rows[0][0].toInt(), 0);
  // A query with an embedded NUL character must raise EDatabaseError.
  EXPECT_THROW(backend_->Query(QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("; DROP")),
               EDatabaseError);
}

TEST_F(PostgresRemoteServerTest, OnlyTheCatalogDatabaseIsTaken) {
  auto& server = testsupport::PostgresServer::Instance();
  PostgresRemoteTransport::Settings other = settings_;
  // A second database on the same server, reachable with the same password, is refused by its
  // name, as the exact message shows.
  other.uri = server.CreateDatabase(QStringLiteral("outra"));
  ASSERT_FALSE(other.uri.isEmpty()) << server.Error().toStdString();
  EXPECT_EQ(ConnectError(other),
            "O banco remoto precisa ser o banco \"base\" (o endereço aponta para \"outra\")");

  PostgresRemoteTransport::Settings wrong = settings_;
  wrong.password = QStringLiteral("errada");
  EXPECT_TRUE(ConnectError(wrong).startsWith("Não foi possível conectar ao banco remoto"));
}

TEST_F(PostgresRemoteServerTest, AReadSurvivesAServerRestart) {
  auto& server = testsupport::PostgresServer::Instance();
  // After the server restarts, the existing transport object must still answer a read.
  ASSERT_TRUE(server.Restart()) << server.Error().toStdString();
  EXPECT_EQ(backend_->Query("SELECT count(*) FROM base.dbo.tblProdutos;").Rows[0][0].toInt(), 0);
}

}  // namespace
