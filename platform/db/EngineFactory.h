#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/db/DataTypes.h"
#include "platform/db/Engine.h"
#include "platform/db/ExpectedTable.h"

// Opening the engine a connection string names.
namespace db {

// What a connection asks of the session it opens.
struct EngineRequest {
  QString dataSource;  // as the connection string gives it: a file or a server's URI
  QString password;    // the database password of the connection string
  TConnectMode mode = cmShareDenyNone;
  int busyTimeoutMs = 5000;
  std::vector<ExpectedTable> requiredTables;  // a database without them is refused
};

// A Data Source of the form postgresql://... or postgres://...
bool IsPostgresUri(const QString& dataSource);

// The PostgreSQL engine for a server's URI, the SQLite engine for anything else (a
// file). Failures raise EDatabaseError with a Portuguese message.
std::unique_ptr<Engine> OpenEngine(const EngineRequest& request);

// The server's session, refused when the database lacks a required table or column.
std::unique_ptr<Engine> OpenPostgresEngine(const EngineRequest& request);

}  // namespace db
