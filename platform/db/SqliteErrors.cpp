/*
 * Turns an SQLite result code into message text through sqlite::ErrorMessage.
 */
#include "platform/db/SqliteErrors.h"

#include "platform/db/SqliteSupport.h"

namespace db {

QString DescribeSqliteError(sqlite3* db, int code) {
  return sqlite::ErrorMessage(db, code);
}

}  // namespace db
