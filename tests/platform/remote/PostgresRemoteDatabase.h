#pragma once

#include <QFile>
#include <QString>
#include <memory>

#include "platform/remote/PostgresRemoteTransport.h"
#include "tests/support/PostgresServer.h"

// The remote database "base" on the test binary's PostgreSQL server, made anew with the
// tables of resources/remote-postgres.sql (its path comes from the build as
// QUORVEL_REMOTE_POSTGRES_SQL), and a transport to it; nullptr with the reason in error
// when the server or the tables could not be had.
inline std::shared_ptr<IRemoteTransport> MakePostgresRemoteBackend(
    QString& error, PostgresRemoteTransport::Settings* used = nullptr) {
  auto& server = testsupport::PostgresServer::Instance();
  if (!server.Running()) {
    error = server.Error();
    return nullptr;
  }
  QFile ddl(QStringLiteral(QUORVEL_REMOTE_POSTGRES_SQL));
  if (!ddl.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("sem %1").arg(ddl.fileName());
    return nullptr;
  }
  const QString uri = server.CreateDatabase(QStringLiteral("base"));
  if (uri.isEmpty() || !server.RunScript(QStringLiteral("base"), QString::fromUtf8(ddl.readAll()))) {
    error = server.Error();
    return nullptr;
  }
  PostgresRemoteTransport::Settings settings;
  settings.uri = uri;
  settings.password = QString::fromUtf8(testsupport::PostgresServer::kPassword);
  if (used != nullptr) *used = settings;
  return MakePostgresRemoteTransport(settings);
}
