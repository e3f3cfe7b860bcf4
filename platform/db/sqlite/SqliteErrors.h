#pragma once

#include <QString>

struct sqlite3;

namespace db {

// The Portuguese text of an SQLite failure (SQLite's own words kept in parentheses where
// they help a diagnosis), for code that works on SQLite handles of its own.
QString DescribeSqliteError(sqlite3* db, int code);

}  // namespace db
