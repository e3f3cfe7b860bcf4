#pragma once

// Internal to platform/db: one write of a data set as one transaction, in turn with the
// other writers of the database.

#include "platform/db/ADOConnection.h"

namespace db {

class Command;

// Waits for the database's write turn and opens a transaction, both within the
// connection's BusyTimeout (Engine::BeginWrite); a wait that runs out raises the
// "bloqueado" error, and a connection opened read-only (cmRead) the read-only one.
// Inside a transaction already open it nests as a savepoint. Rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(TADOConnection& connection);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void Commit();
  // The write's last statement and the commit (Engine::StepAndCommit); gives Step's answer.
  bool StepAndCommit(Command& last);

 private:
  Engine& engine_;
  bool done_ = false;
};

}  // namespace db
