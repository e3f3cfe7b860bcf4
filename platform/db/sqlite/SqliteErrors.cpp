/*
 * Exposes sqlite::ErrorMessage's Portuguese failure text under the db namespace.
 */
#include "platform/db/sqlite/SqliteErrors.h"

#include "platform/db/sqlite/SqliteSupport.h"

namespace db {

QString DescribeSqliteError(sqlite3* db, int code) {
  return sqlite::ErrorMessage(db, code);
}

}  // namespace db
