#pragma once

#include <QString>

namespace testsupport {

// A PostgreSQL 15 server of its own for one test binary: made with initdb in a fresh
// temporary folder, listening on 127.0.0.1 on a free port (its socket in that folder),
// stopped and deleted when the binary ends (or by the next binary, when this one was
// killed). Connections over TCP need the password
// (scram-sha-256); only the server's own socket trusts, for setting it up. As root the
// server's programs run as the user postgres, since PostgreSQL refuses root.
class PostgresServer {
 public:
  static constexpr const char* kUser = "quorvel_test";
  static constexpr const char* kPassword = "senha-de-teste-ç";

  // The binary's server, started on first use. Check Running() and show Error().
  static PostgresServer& Instance();

  bool Running() const { return running_; }
  // Why the server did not start or a step failed, with the server's log.
  const QString& Error() const { return error_; }

  // A new empty database (dropped first if it exists); gives its URI, or "" with Error().
  QString CreateDatabase(const QString& name);
  // postgresql://127.0.0.1:port/database?user=quorvel_test
  QString Uri(const QString& database) const;
  int Port() const { return port_; }
  // Runs SQL (several statements allowed) on a database as the superuser; false with Error().
  bool RunScript(const QString& database, const QString& sql);
  // pg_ctl restart: every session loses its connection.
  bool Restart();
  // pg_ctl stop -m immediate (the server dies at once, as on a power cut) and start again,
  // on the same port and data.
  bool Kill();
  bool StartAgain();

  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

 private:
  PostgresServer();
  bool Start();
  void StopAbandoned(const QString& base);
  bool Tool(const QString& tool, const QStringList& arguments);
  void Fail(const QString& what);

  QString folder_;
  QString data_;
  int port_ = 0;
  bool running_ = false;
  QString error_;
};

}  // namespace testsupport
