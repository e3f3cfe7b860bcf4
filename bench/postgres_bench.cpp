// The PostgreSQL engine against libpq's own tools, on a server the benchmark starts (the
// tests' server: fsync off, on 127.0.0.1 over TCP with a password). Subject and
// reference interleaved, wall time, since the server's work counts for both:
//   1. opening the order search window with 100,000 orders (its creation, the query,
//      the snapshot sorted by number, the grid bound and painted), against psql running
//      the statement the window's data set sends, output to /dev/null;          <= 2x
//   2. 10,000 orders posted one by one through a data set, each Post its own
//      transaction, against a bare libpq loop of a prepared INSERT in autocommit with
//      the same values;                                                          <= 2x

#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/bench_harness.h"
#include "bench/db_bench_data.h"
#include "fontes/dados/uDM.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/postgres/PostgresDialect.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/Application.h"
#include "tests/support/PostgresServer.h"
#include "tools/ServerConfigWriter.h"

namespace {

using testsupport::PostgresServer;

// FillOrders generates this many orders, and OpenWindow fails the run unless the window lists
// exactly this count.
constexpr int kOrders = 100000;
constexpr int kRows = 10000;
constexpr int kRounds = 5;
// The same ratio limit applies to the window verdict and to the posting verdict.
constexpr double kTarget = 2.0;

// Marked noreturn so callers need no value after it; exits with 2, as main does on an exception.
[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "%s\n", what.toUtf8().constData());
  std::exit(2);
}

// Wall time, not processor time, because the server's work happens in another process and counts
// for both subject and reference.
double WallMillis(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The server's fixed password, used by psql through PGPASSWORD, by the written server
// configuration and by the data set's connection string.
QString Password() {
  return QString::fromUtf8(PostgresServer::kPassword);
}

// A new database with the shop's schema; its URI.
QString CreateDatabase(PostgresServer& server, const QString& name) {
  // An empty URI, an unreadable schema file or a failing script each end the run with the server's
  // error message.
  const QString uri = server.CreateDatabase(name);
  QFile schema(QStringLiteral(QUORVEL_POSTGRES_SCHEMA_FILE));
  if (uri.isEmpty() || !schema.open(QIODevice::ReadOnly) ||
      !server.RunScript(name, QString::fromUtf8(schema.readAll())))
    Fail(server.Error());
  return uri;
}

// Clients, users and orders made by the server itself: the same spread of values as the
// SQLite benchmarks (orders without client or user, without exit date, both statuses).
void FillOrders(PostgresServer& server, const QString& name) {
  // One script generates everything on the server. Every 100th order has no client; the others get
  // 1 + (i*7919) % 2000, e.g. i = 1 gives 1920. Users are null when i % 50 = 1; the total for i =
  // 1 is 104729 % 500000 / 100.0 = 1047.29. The i::bigint casts matter: 100,000 × 104729 overflows
  // a 32-bit int. Exit dates are null when i % 4 = 2, and every third order has status 0. ANALYZE
  // gives the planner statistics before anything is timed.
  const QString sql =
      QStringLiteral(
          "INSERT INTO Clientes (nome, telefone) SELECT 'Cliente ' || i || ' Souza', "
          "'(11) 9' || (10000000 + i * 37) FROM generate_series(1, 2000) i;"
          "INSERT INTO Users (login, nome, password) SELECT 'user' || i, 'Usuário ' || i, "
          "'segredo' FROM generate_series(1, 20) i;"
          "INSERT INTO OrdensServico (cliente_id, user_id, dt_entrada, vlr_total, "
          "user_recept_id, dt_saida, dt_create, dt_alt, status) "
          "SELECT CASE WHEN i % 100 = 0 THEN NULL ELSE 1 + (i::bigint * 7919) % 2000 END, "
          "CASE WHEN i % 50 = 1 THEN NULL ELSE 1 + i % 20 END, e, (i::bigint * 104729) % 500000 / 100.0, "
          "1 + (i * 13) % 20, CASE WHEN i % 4 = 2 THEN NULL ELSE date_trunc('day', e) END, e, e, "
          "CASE WHEN i % 3 = 0 THEN 0 ELSE -1 END "
          "FROM (SELECT i, timestamp '2015-01-01 08:00' + (i::bigint * 7717 % 3650) * interval '1 day' "
          "+ (i % 600) * interval '1 minute' AS e FROM generate_series(1, %1) i) s;"
          "ANALYZE;")
          .arg(kOrders);
  if (!server.RunScript(name, sql)) Fail(server.Error());
}

// --- 1. the search window against psql ---

void Ready(QWidget& window) {
  // repaint paints at once rather than queueing an update, so the time includes a finished screen.
  QApplication::processEvents();
  window.repaint();
}

TfPsqOrdemServico* OpenWindow(TApplication& app) {
  TfPsqOrdemServico* f = CreateForm<TfPsqOrdemServico>(&app);
  Ready(*f);
  // Checking the count proves the timed opening loaded the whole list, not an empty or partial
  // one.
  if (!f->adsOS->Active() || f->adsOS->RecordCount() != kOrders)
    Fail(QStringLiteral("the window lists %1 orders, not %2").arg(f->adsOS->RecordCount()).arg(kOrders));
  return f;
}

// The password comes through the environment so psql never prompts. -X skips any startup file, -A
// and -t print bare rows into the null device, and ON_ERROR_STOP turns a failing statement into a
// nonzero exit. The timer includes starting the psql process; it may wait up to 600 s.
double PsqlMillis(const QString& uri, const QString& sql) {
  QProcess psql;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PGPASSWORD"), Password());
  psql.setProcessEnvironment(environment);
  psql.setStandardOutputFile(QProcess::nullDevice());
  return WallMillis([&] {
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), uri,
                QStringLiteral("-c"), sql});
    if (!psql.waitForFinished(600000) || psql.exitCode() != 0)
      Fail(QStringLiteral("psql failed: ") + QString::fromUtf8(psql.readAllStandardError()));
  });
}

void JudgeWindow(bench::Verdicts& verdicts, const QString& uri) {
  QTemporaryDir folder;
  // A temporary folder stands as the executable's location so the configuration written there
  // points the program's data module at this server.
  rtl::SetExecutablePath(folder.filePath(QStringLiteral("Quorvel")));
  admin::WriteServerConfig(rtl::ExecutableFolder(), uri, Password(), true);
  TApplication app;
  app.CreateForm(DM);
  if (!DM->ADO->Connected()) Fail(QStringLiteral("no connection to %1").arg(uri));
  // A first, untimed opening warms up and yields the data set's own statement, converted to
  // PostgreSQL's dialect so psql runs what the window sends.
  TfPsqOrdemServico* first = OpenWindow(app);
  const QString sql = db::postgres::ToPostgres(first->adsOS->CommandText());
  delete first;
  const bench::Pair open = bench::Interleave(
      kRounds,
      [&] {
        TfPsqOrdemServico* window = nullptr;
        // Only creation through painting is timed; the delete comes after the timer stops.
        const double ms = WallMillis([&] { window = OpenWindow(app); });
        delete window;
        return ms;
      },
      [&] { return PsqlMillis(uri, sql); });
  verdicts.Judge(QStringLiteral("search window open on PostgreSQL, 100,000 orders (wall)"),
                 QStringLiteral("window"), open.subject, QStringLiteral("psql"), open.reference,
                 QStringLiteral("ms"), kTarget);
}

// --- 2. posting against a bare prepared INSERT ---

const char* const kInsert =
    "INSERT INTO OrdensServico (cliente_id, user_id, dt_entrada, vlr_total, user_recept_id, dt_saida, "
    "dt_create, dt_alt, status) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";

// A nonzero third argument lets libpq expand a URI given as dbname into all its parameters; the
// password is passed on its own key.
PGconn* Connect(const QString& uri) {
  const QByteArray dbname = uri.toUtf8();
  const char* keys[] = {"dbname", "password", nullptr};
  const char* values[] = {dbname.constData(), PostgresServer::kPassword, nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (PQstatus(conn) != CONNECTION_OK) Fail(QString::fromUtf8(PQerrorMessage(conn)));
  return conn;
}

void Run(PGconn* conn, const char* sql) {
  PGresult* result = PQexec(conn, sql);
  // Only PGRES_COMMAND_OK is accepted, so this serves statements that return no rows.
  if (PQresultStatus(result) != PGRES_COMMAND_OK) Fail(QString::fromUtf8(PQerrorMessage(conn)));
  PQclear(result);
}

double BarePosts(const QString& uri) {
  PGconn* conn = Connect(uri);
  // Emptying the table and restarting its id sequence before the timer starts gives every round
  // the same starting state and ids from 1.
  Run(conn, "TRUNCATE OrdensServico RESTART IDENTITY");
  const double ms = WallMillis([conn] {
    // Preparing is inside the timed part; a nullptr type array lets the server infer the nine
    // parameter types.
    PGresult* prepared = PQprepare(conn, "ins", kInsert, 9, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) Fail(QString::fromUtf8(PQerrorMessage(conn)));
    PQclear(prepared);
    for (int i = 0; i < kRows; ++i) {
      // Values are sent as text: clients 1 to 100, users 1 to 7 and receivers 1 to 5, cycling with
      // i.
      const QByteArray client = QByteArray::number(1 + i % 100), user = QByteArray::number(1 + i % 7),
                       receiver = QByteArray::number(1 + i % 5);
      const char* values[9] = {
          client.constData(),    user.constData(),      "2024-05-06 07:08:09", "123.45", receiver.constData(),
          "2024-05-07 00:00:00", "2024-05-06 07:08:09", "2024-05-06 07:08:09", "-1"};
      // No transaction is opened, so each execution commits on its own, like one Post of the data
      // set.
      PGresult* result = PQexecPrepared(conn, "ins", 9, values, nullptr, nullptr, 0);
      if (PQresultStatus(result) != PGRES_COMMAND_OK) Fail(QString::fromUtf8(PQerrorMessage(conn)));
      PQclear(result);
    }
  });
  PQfinish(conn);
  return ms;
}

double DataSetPosts(const QString& uri) {
  {
    // The table is emptied over a short libpq connection of its own, closed before the data set
    // connects, so both loops start from an empty table.
    PGconn* conn = Connect(uri);
    Run(conn, "TRUNCATE OrdensServico RESTART IDENTITY");
    PQfinish(conn);
  }
  TADOConnection connection;
  // The connection string carries the server URI as Data Source and the password, in the same form
  // the program's configuration uses.
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + uri +
                                 QStringLiteral(";Jet OLEDB:Database Password=") + Password());
  connection.Open();
  TADODataSet orders;
  orders.SetConnection(&connection);
  orders.SetCommandText(QStringLiteral("select * from OrdensServico"));
  orders.Open();
  dbbench::OrderPoster poster(orders);
  return WallMillis([&] {
    for (int i = 0; i < kRows; ++i) poster.Post(i);
  });
}

void JudgePosts(bench::Verdicts& verdicts, const QString& uri) {
  // The data set is the subject and the libpq loop the reference; both work on the posts database.
  const bench::Pair posts = bench::Interleave(
      kRounds, [&] { return DataSetPosts(uri); }, [&] { return BarePosts(uri); });
  verdicts.Judge(QStringLiteral("10,000 orders posted on PostgreSQL (wall)"), QStringLiteral("data set"),
                 posts.subject, QStringLiteral("libpq prepared INSERT"), posts.reference,
                 QStringLiteral("ms"), kTarget);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Uses the offscreen platform unless one is already chosen, so the windows can be built without
  // a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qtApp(argc, argv);
  try {
    PostgresServer& server = PostgresServer::Instance();
    if (!server.Running()) Fail(server.Error());
    // Only the generation of the databases is timed here, and it is printed, not judged.
    QElapsedTimer filling;
    filling.start();
    const QString orders = CreateDatabase(server, QStringLiteral("quorvel_bench_orders"));
    FillOrders(server, QStringLiteral("quorvel_bench_orders"));
    // The posts database receives the schema only; the posting rounds empty its orders table each
    // time anyway.
    const QString posts = CreateDatabase(server, QStringLiteral("quorvel_bench_posts"));
    std::printf("%d orders generated in %s s\n", kOrders,
                bench::Number(static_cast<double>(filling.elapsed()) / 1000).toUtf8().constData());
    // Brazilian Portuguese format settings hold for the rest of main while both verdicts run.
    rtl::ScopedFormatSettings settings(TFormatSettings::PtBR());
    bench::Verdicts verdicts(QStringLiteral("postgres"));
    JudgeWindow(verdicts, orders);
    JudgePosts(verdicts, posts);
    return verdicts.Finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 2;
  }
}
