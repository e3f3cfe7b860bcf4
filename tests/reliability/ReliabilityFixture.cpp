/*
 * Backs the reliability tests with a second session on the shop database: RawDb uses libpq when
 * given a server URI and sqlite otherwise, and turns every answer into "|"-joined text lines, so
 * tests compare plain string lists. TableContents, IntegrityCheck and OrphanItems are built on
 * RawDb, while OtherProgram and Sqlite3Cli run separate sqlite3 or psql processes. ShopTest::SetUp
 * makes the demonstration database, as a file named in ServerConfig.ini or on the test server with
 * a PGPASSFILE exported, and TearDown deletes the data module and removes that variable. Connect
 * replaces the data module each time it is called. BoxRecorder swaps in its own message-box
 * handler for as long as it lives.
 */
#include "tests/reliability/ReliabilityFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "fontes/dados/uDM.h"
#include "platform/db/EngineFactory.h"
#include "tests/support/PostgresServer.h"
#include "tools/AdminDatabase.h"

using testsupport::PostgresServer;

namespace reliability {

// Failures are reported with ADD_FAILURE rather than thrown, so the test goes on with a handle
// that may not be usable.
RawDb::RawDb(const QString& path, int busyTimeoutMs) {
  if (db::IsPostgresUri(path)) {
    const QByteArray uri = path.toUtf8();
    // The busy timeout becomes the server's lock_timeout in milliseconds; 5000 gives "-c
    // lock_timeout=5000".
    const QByteArray timeout = "-c lock_timeout=" + QByteArray::number(busyTimeoutMs);
    // The password comes from the test's PGPASSFILE.
    const char* keys[] = {"dbname", "options", nullptr};
    const char* values[] = {uri.constData(), timeout.constData(), nullptr};
    // The final 1 asks libpq to expand the URI passed as dbname into its connection parameters.
    pg_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(pg_) != CONNECTION_OK)
      ADD_FAILURE() << "cannot open " << uri.constData() << ": " << PQerrorMessage(pg_);
    return;
  }
  const QByteArray file = path.toUtf8();
  if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    ADD_FAILURE() << "cannot open " << file.constData() << ": " << sqlite3_errmsg(db_);
  // Calls that meet a lock retry for up to busyTimeoutMs before giving up with busy.
  sqlite3_busy_timeout(db_, busyTimeoutMs);
}

// Connects with a 5-second timeout and closes the connection at once; only whether it succeeded is
// kept.
bool RawDb::Reachable(const QString& uri) {
  const QByteArray text = uri.toUtf8();
  const char* keys[] = {"dbname", "connect_timeout", nullptr};
  const char* values[] = {text.constData(), "5", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  const bool ok = PQstatus(conn) == CONNECTION_OK;
  PQfinish(conn);
  return ok;
}

RawDb::~RawDb() {
  if (pg_ != nullptr) PQfinish(pg_);
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

void RawDb::Exec(const QString& sql) {
  if (pg_ != nullptr) {
    PGresult* result = PQexec(pg_, sql.toUtf8().constData());
    // Both statuses are accepted, so a SELECT run through Exec does not count as a failure.
    if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
      ADD_FAILURE() << "SQL failed: " << PQerrorMessage(pg_) << " in " << sql.toStdString();
    PQclear(result);
    return;
  }
  char* error = nullptr;
  // sqlite3_exec runs every statement in the text, so one Exec may carry several.
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << (error ? error : "?") << " in " << sql.toStdString();
    sqlite3_free(error);
  }
}

// An empty result and a null both come back as "", so a count(*) query always gives digits.
QString RawDb::Scalar(const QString& sql) {
  const QStringList rows = Rows(sql);
  if (rows.isEmpty()) return {};
  const QString first = rows.first().section(QLatin1Char('|'), 0, 0);
  return first == QLatin1String("NULL") ? QString() : first;
}

QStringList RawDb::Rows(const QString& sql) {
  QStringList rows;
  if (pg_ != nullptr) {
    PGresult* result = PQexec(pg_, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
      ADD_FAILURE() << "SQL failed: " << PQerrorMessage(pg_) << " in " << sql.toStdString();
    for (int r = 0; r < PQntuples(result); ++r) {
      QStringList columns;
      for (int c = 0; c < PQnfields(result); ++c)
        columns << (PQgetisnull(result, r, c) ? QStringLiteral("NULL")
                                              : QString::fromUtf8(PQgetvalue(result, r, c)));
      rows << columns.join(QLatin1Char('|'));
    }
    PQclear(result);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of the text is prepared; -1 reads the SQL up to its terminating NUL.
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << sqlite3_errmsg(db_) << " in " << sql.toStdString();
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    QStringList columns;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
      columns << (sqlite3_column_type(stmt, c) == SQLITE_NULL
                      ? QStringLiteral("NULL")
                      : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                          sqlite3_column_bytes(stmt, c)));
    rows << columns.join(QLatin1Char('|'));
  }
  // The loop ends on anything other than a row, and only SQLITE_DONE means every row was read.
  if (rc != SQLITE_DONE)
    ADD_FAILURE() << "SQL failed: " << sqlite3_errmsg(db_) << " in " << sql.toStdString();
  sqlite3_finalize(stmt);
  return rows;
}

// A new session for each call, and each table's name line comes before its rows, so a row that
// moves between tables still shows up as a change.
QStringList TableContents(const QString& path) {
  RawDb db(path);
  QStringList all;
  for (const char* table : {"Clientes", "Users", "Servicos", "OrdensServico", "itens_os"}) {
    all << QString::fromLatin1(table);
    all << db.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)));
  }
  return all;
}

QStringList FieldTexts(const TDataSet& ds) {
  QStringList texts;
  for (int i = 0; i < ds.FieldCount(); ++i) texts << ds.Fields(i)->AsString();
  return texts;
}

QString IntegrityCheck(const QString& path) {
  if (db::IsPostgresUri(path)) {
    // The server keeps its own files sound; what is left to see is that every table reads.
    RawDb db(path);
    for (const char* table : {"Clientes", "Users", "Servicos", "OrdensServico", "itens_os"})
      if (db.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).isEmpty())
        return QStringLiteral("%1 não pôde ser lida").arg(QLatin1String(table));
    return QStringLiteral("ok");
  }
  return RawDb(path).Rows(QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
}

QString OrphanItems(const QString& path) {
  return RawDb(path).Scalar(
      QStringLiteral("SELECT count(*) FROM itens_os i WHERE NOT EXISTS (SELECT 1 FROM OrdensServico o WHERE "
                     "o.id = i.os_id)"));
}

QByteArray FileHash(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty hash; otherwise the SHA-256 of its bytes as hex.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result().toHex();
}

QString Sqlite3Cli(const QString& path, const QString& sql) {
  QProcess cli;
  cli.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, sql});
  if (!cli.waitForFinished(30000)) return QStringLiteral("<sqlite3 did not finish>");
  return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
}

QString OtherProgram(const QString& dataSource, const QString& sql) {
  if (!db::IsPostgresUri(dataSource)) return Sqlite3Cli(dataSource, sql);
  QProcess psql;
  // -X skips psqlrc, and -A with -t prints bare values, so the output compares directly with
  // expected text; the password comes from the inherited PGPASSFILE.
  psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"),
                                      QStringLiteral("-d"), dataSource, QStringLiteral("-c"), sql});
  if (!psql.waitForFinished(30000)) return QStringLiteral("<psql did not finish>");
  return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
}

BoxRecorder::BoxRecorder() {
  // The third argument is ignored; every box is recorded and gets the current answer.
  previous_ = SetMessageBoxHandler([this](const QString& text, const QString& caption, int) {
    boxes.push_back({text, caption});
    return answer;
  });
}

BoxRecorder::~BoxRecorder() {
  SetMessageBoxHandler(previous_);
}

// Only the file branch writes ServerConfig.ini here, with an empty password; MakeServerDatabase
// writes its own configuration.
void ShopTest::SetUp() {
  if (Engine() == Provider::Postgres) {
    db_ = MakeServerDatabase();
    return;
  }
  db_ = MakeDatabase(QStringLiteral("loja.db"));
  WriteServerConfig(db_, QString());
}

void ShopTest::TearDown() {
  delete DM;
  DM = nullptr;
  // The password file goes with the test's folder.
  if (Engine() == Provider::Postgres) qunsetenv("PGPASSFILE");
}

QString ShopTest::MakeDatabase(const QString& name, const QString& password) {
  const QString path = exe_.FilePath(name);
  admin::CreateDatabase(path, password, true, false);
  return path;
}

// Each pgpass line reads host, port, database, user and password; "*" covers any database, and the
// user is taken from the URI's user query item.
QString ShopTest::MakeServerDatabase() {
  const testsupport::ShopDatabase shop = testsupport::CreateShopDatabase(
      Provider::Postgres, exe_.Folder(), testsupport::CurrentTestDatabaseName(), true);
  shop.WriteConfig(exe_.Folder());
  const QString passFile = exe_.FilePath(QStringLiteral("pgpass"));
  testsupport::WriteFile(
      passFile,
      QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
          .arg(PostgresServer::Instance().Port())
          .arg(QUrlQuery(QUrl(shop.dataSource)).queryItemValue(QStringLiteral("user")), shop.password)
          .toUtf8());
  // libpq ignores a password file that group or others can read, so it is made readable only by
  // its owner.
  QFile::setPermissions(passFile, QFile::ReadOwner | QFile::WriteOwner);
  qputenv("PGPASSFILE", passFile.toUtf8());
  return shop.dataSource;
}

void ShopTest::WriteServerConfig(const QString& databasePath, const QString& password) {
  TUtil::WriteIni(TUtil::IniFileServer(), INI_SESSAO_CONEXAO, INI_BD, databasePath);
  // The password is stored in the form TUtil::Criptografar gives it.
  TUtil::WriteIni(TUtil::IniFileServer(), INI_SESSAO_CONEXAO, INI_PSWDB, TUtil::Criptografar(password));
}

// Any earlier data module is deleted first, so each call starts with a new connection and a new
// creation handler run.
TDM* ShopTest::Connect() {
  delete DM;
  DM = new TDM(nullptr);
  DM->AfterConstruction();
  return DM;
}

}  // namespace reliability
