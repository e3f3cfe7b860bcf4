#pragma once

#include <QString>
#include <memory>

#include "platform/remote/RemoteTransport.h"

struct pg_conn;

// The remote database on a PostgreSQL server, through a connection of its own (never the
// shop's). The database must be the one the statements name as catalog ("base"), with the
// tables in schema "dbo" (resources/remote-postgres.sql): PostgreSQL takes a three-part
// name only for the database it is connected to. Each statement commits on its own.
class PostgresRemoteTransport final : public IRemoteTransport {
 public:
  struct Settings {
    // A postgresql:// URI (or libpq's key=value text) naming host, port, database and user.
    QString uri;
    // Empty: libpq looks in ~/.pgpass (or PGPASSFILE), as for the shop's database.
    QString password;
    int connectTimeoutSeconds = 10;
    // Longest a statement may run on the server.
    int statementTimeoutSeconds = 30;
  };

  // Raises EDatabaseError, in Portuguese, when the server cannot be reached, refuses the
  // login or the database is not the catalog.
  explicit PostgresRemoteTransport(const Settings& settings, const QString& catalog = QStringLiteral("base"));
  ~PostgresRemoteTransport() override;
  PostgresRemoteTransport(const PostgresRemoteTransport&) = delete;
  PostgresRemoteTransport& operator=(const PostgresRemoteTransport&) = delete;

  RemoteResult Query(const QString& sql) override;
  void Execute(const QString& sql) override;

 private:
  // Runs every statement of the text in order; the rows of the first one that has
  // columns are the result.
  RemoteResult Run(const QString& sql);

  pg_conn* conn_ = nullptr;
};

std::shared_ptr<IRemoteTransport> MakePostgresRemoteTransport(
    const PostgresRemoteTransport::Settings& settings);
