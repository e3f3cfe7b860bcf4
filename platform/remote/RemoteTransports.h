#pragma once

#include <QString>
#include <memory>

#include "platform/remote/RemoteTransport.h"

// Where a remote connection's transport is chosen: a postgresql:// (or postgres://)
// address is a PostgreSQL server, anything else the path of a local SQLite file standing
// in for it. The password is used by the server only; empty leaves it to ~/.pgpass.
std::shared_ptr<IRemoteTransport> MakeRemoteTransport(const QString& target,
                                                      const QString& password = QString());

bool IsServerAddress(const QString& target);
