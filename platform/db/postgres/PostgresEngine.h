#pragma once

#include <QString>
#include <memory>

#include "platform/db/Engine.h"

namespace db {

namespace postgres {
// Longest a connection attempt, or a server that stopped answering, is waited for.
inline constexpr int kTimeoutSeconds = 10;
}  // namespace postgres

// A session with a PostgreSQL server whose database was made by
// resources/schema-postgres.sql. uri: postgresql://host:port/database?user=name (libpq's
// URI or key=value form); an empty password leaves it to the URI, ~/.pgpass or
// PGPASSFILE. No connection attempt or dead server is waited for longer than
// postgres::kTimeoutSeconds. Raises EDatabaseError with a Portuguese message.
std::unique_ptr<Engine> OpenPostgresEngine(const QString& uri, const QString& password, bool readOnly);

}  // namespace db
