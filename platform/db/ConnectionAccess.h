#pragma once

// Internal to platform/db and its engines' folders: the engine of an open connection.

#include "platform/db/ADOConnection.h"

namespace db {

struct ConnectionAccess {
  // Null while the connection is closed.
  static Engine* EngineOf(const TADOConnection& connection) { return connection.engine_.get(); }
};

}  // namespace db
