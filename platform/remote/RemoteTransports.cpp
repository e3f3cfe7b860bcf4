#include "platform/remote/RemoteTransports.h"

#include "platform/remote/PostgresRemoteTransport.h"
#include "platform/remote/SqliteRemoteTransport.h"

bool IsServerAddress(const QString& target) {
  const QString t = target.trimmed();
  return t.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
         t.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

std::shared_ptr<IRemoteTransport> MakeRemoteTransport(const QString& target, const QString& password) {
  if (IsServerAddress(target)) {
    PostgresRemoteTransport::Settings settings;
    settings.uri = target.trimmed();
    settings.password = password;
    return MakePostgresRemoteTransport(settings);
  }
  return MakeSqliteRemoteTransport(target);
}
