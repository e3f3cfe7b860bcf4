#pragma once

// Internal to platform/db: one write of a data set as one transaction, in turn with the
// other writers of the file.

#include <chrono>

#include "platform/db/ADOConnection.h"
#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/db/sqlite/WriterQueue.h"

// What an open connection keeps for its writes: the writers' queue of the file and the
// transaction statements, prepared once.
struct TADOConnection::Writing {
  Writing(sqlite3* db, const QString& path);
  db::WriterQueue queue;
  db::sqlite::Statement begin, commit, rollback;
  db::sqlite::Statement savepoint, release, rollbackTo;
};

namespace db {

// Waits for the file's write turn and opens an immediate transaction, both within the
// connection's BusyTimeout; a wait that runs out raises the "bloqueado" error, and a
// connection opened read-only (cmRead) the read-only one. Inside a transaction already
// open it nests as a savepoint. Rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(TADOConnection& connection);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void Commit();

 private:
  void End();

  TADOConnection& connection_;
  TADOConnection::Writing* writing_;
  bool nested_;
  bool done_ = false;
};

}  // namespace db
