#pragma once

#include "platform/db/sqlite/SqliteHandle.h"

namespace admin {

// The administration tool's handles are the data layer's.
using SqliteHandle = db::sqlite::Handle;

}  // namespace admin
