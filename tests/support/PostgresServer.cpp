/*
 * Runs one private PostgreSQL server per test process. The first call to Instance creates it, and
 * Start makes a temporary folder, clears the folders of killed test processes, initializes a
 * cluster with a password file, picks a free loopback port and starts the server with pg_ctl.
 * Every tool runs through Tool, which on failure stores the tool's output and the server log in
 * error_. CreateDatabase, Restart, Kill and StartAgain act on the folder made by Start, and the
 * destructor stops the server and deletes the folder.
 */
#include "tests/support/PostgresServer.h"

#include <errno.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport {

namespace {

const char* const kBin = "/usr/lib/postgresql/15/bin/";

// A port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Zero means no port was found, and the same happens if bind or getsockname fails below.
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // Binding to port 0 lets the kernel choose an unused port, which getsockname then reports.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  // The socket is closed before the server binds, and the start loop picks a new port on each of
  // its three attempts.
  close(fd);
  return port;
}

QString ReadText(const QString& path) {
  QFile file(path);
  // Empty when the file cannot be opened, so Fail still builds its message without a log.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

PostgresServer& PostgresServer::Instance() {
  // Created on first call and destroyed at process exit, when the destructor stops the server.
  static PostgresServer server;
  return server;
}

PostgresServer::PostgresServer() {
  running_ = Start();
}

PostgresServer::~PostgresServer() {
  // Stopped only if it was started, and in immediate mode, because the data is thrown away next.
  if (running_) Tool(QStringLiteral("pg_ctl"), {"stop", "-D", data_, "-m", "immediate", "-w"});
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

void PostgresServer::Fail(const QString& what) {
  // The server log is appended so the stored error shows what the server itself reported.
  error_ = what + QStringLiteral("\n--- log do servidor ---\n") +
           ReadText(folder_ + QStringLiteral("/server.log"));
}

bool PostgresServer::Tool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  // Merged channels put the tool's error text into the readAll used by Fail.
  process.setProcessChannelMode(QProcess::MergedChannels);
  const QString program = QLatin1String(kBin) + tool;
  // As root the tools run as the postgres user through runuser, since PostgreSQL's server tools
  // refuse to run as root.
  if (geteuid() == 0)
    process.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", program} + arguments);
  else
    process.start(program, arguments);
  const bool finished = process.waitForFinished(120000);
  if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
  Fail(QStringLiteral("%1 %2 falhou:\n%3")
           .arg(tool, arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAll())));
  return false;
}

// Servers of test binaries that were killed before they could stop theirs.
void PostgresServer::StopAbandoned(const QString& base) {
  const QStringList folders = QDir(base).entryList({QStringLiteral("quorvel-pg-*")}, QDir::Dirs);
  for (const QString& name : folders) {
    const QString folder = base + QLatin1Char('/') + name;
    bool ok = false;
    const pid_t owner = ReadText(folder + QStringLiteral("/owner.pid")).trimmed().toInt(&ok);
    // kill with signal 0 only tests whether the process exists; a folder is skipped unless its pid
    // is readable, positive and answered by ESRCH.
    if (!ok || owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    Tool(QStringLiteral("pg_ctl"), {"stop", "-D", folder + QStringLiteral("/data"), "-m", "immediate", "-w"});
    QDir(folder).removeRecursively();
  }
  // Errors from stopping abandoned servers are dropped, so this server starts with no recorded
  // error.
  error_.clear();
}

bool PostgresServer::Start() {
  // As root the server runs as postgres, which must reach the folder: /tmp, whatever
  // TMPDIR says.
  const QString base = geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath();
  QByteArray pattern = base.toUtf8() + "/quorvel-pg-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so pattern holds the new folder's path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = QStringLiteral("Não foi possível criar a pasta temporária do servidor.");
    return false;
  }
  // The new folder has no owner.pid yet, so this scan skips it.
  StopAbandoned(base);
  folder_ = QString::fromUtf8(pattern);
  {
    QFile owner(folder_ + QStringLiteral("/owner.pid"));
    // The pid lets a later process tell whether this folder's owner is still alive.
    if (owner.open(QIODevice::WriteOnly)) owner.write(QByteArray::number(getpid()));
  }
  data_ = folder_ + QStringLiteral("/data");
  const QString passwordFile = folder_ + QStringLiteral("/pwfile");
  {
    QFile file(passwordFile);
    // The comma expression stores the error and then returns false.
    if (!file.open(QIODevice::WriteOnly)) return error_ = QStringLiteral("pwfile"), false;
    file.write(QByteArray(kPassword) + '\n');
  }
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (user == nullptr) return error_ = QStringLiteral("O usuário postgres não existe."), false;
    // The postgres user must own the folder and the password file for initdb to use them.
    if (chown(pattern.constData(), user->pw_uid, user->pw_gid) != 0 ||
        chown(passwordFile.toUtf8().constData(), user->pw_uid, user->pw_gid) != 0)
      return error_ = QStringLiteral("chown da pasta do servidor falhou."), false;
  }
  // Quick to make: no syncing; the socket stays trusted for the server's own tools.
  if (!Tool(QStringLiteral("initdb"), {"-D", data_, "--no-sync", "-U", kUser, "--pwfile", passwordFile,
                                       "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8",
                                       "--locale=C", "--locale-provider=icu", "--icu-locale=und"}))
    return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreePort();
    QFile conf(data_ + QStringLiteral("/postgresql.auto.conf"));
    // Truncate makes each attempt replace the previous attempt's port.
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return error_ = QStringLiteral("conf"), false;
    // Syncing is turned off for speed, and the Unix socket goes in the private folder.
    conf.write(QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\nunix_socket_directories = '%2'\n"
                              "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                              "max_connections = 40\nlc_messages = 'C'\n")
                   .arg(port_)
                   .arg(folder_)
                   .toUtf8());
    conf.close();
    if (geteuid() == 0) {
      const passwd* user = getpwnam("postgres");
      if (chown(conf.fileName().toUtf8().constData(), user->pw_uid, user->pw_gid) != 0)
        return error_ = QStringLiteral("chown da configuração falhou."), false;
    }
    if (Tool(QStringLiteral("pg_ctl"),
             {"start", "-D", data_, "-l", folder_ + QStringLiteral("/server.log"), "-w", "-t", "60"}))
      return true;
  }
  return false;
}

// The URI carries no password; RunScript passes it as a separate parameter.
QString PostgresServer::Uri(const QString& database) const {
  return QStringLiteral("postgresql://127.0.0.1:%1/%2?user=%3")
      .arg(port_)
      .arg(database, QLatin1String(kUser));
}

bool PostgresServer::RunScript(const QString& database, const QString& sql) {
  const QByteArray uri = Uri(database).toUtf8();
  const char* keys[] = {"dbname", "password", "connect_timeout", nullptr};
  const char* values[] = {uri.constData(), kPassword, "10", nullptr};
  // The last argument 1 makes libpq read the dbname value as a full connection URI.
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, sql.toUtf8().constData());
    // Statements with rows and without rows both count as success.
    ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
  }
  if (!ok)
    Fail(QStringLiteral("SQL em %1 falhou: %2").arg(database, QString::fromUtf8(PQerrorMessage(conn))));
  PQfinish(conn);
  return ok;
}

QString PostgresServer::CreateDatabase(const QString& name) {
  // An empty URI tells the caller that no server is running.
  if (!running_) return {};
  // CREATE DATABASE runs outside a transaction: one statement each.
  if (!RunScript(QStringLiteral("postgres"),
                 QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name)) ||
      !RunScript(QStringLiteral("postgres"),
                 QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name)))
    return {};
  return Uri(name);
}

bool PostgresServer::Restart() {
  return Tool(QStringLiteral("pg_ctl"),
              {"restart", "-D", data_, "-l", folder_ + QStringLiteral("/server.log"), "-m", "fast", "-w",
               "-t", "60"});
}

bool PostgresServer::Kill() {
  // An immediate stop without a clean shutdown, unlike the fast mode used by Restart.
  return Tool(QStringLiteral("pg_ctl"), {"stop", "-D", data_, "-m", "immediate", "-w"});
}

bool PostgresServer::StartAgain() {
  // Starts the same data folder again, on the port that Start wrote into postgresql.auto.conf.
  return Tool(QStringLiteral("pg_ctl"),
              {"start", "-D", data_, "-l", folder_ + QStringLiteral("/server.log"), "-w", "-t", "60"});
}

}  // namespace testsupport
