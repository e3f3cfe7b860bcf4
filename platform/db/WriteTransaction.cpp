#include "platform/db/WriteTransaction.h"

#include <chrono>

#include "platform/db/Engine.h"

namespace db {

WriteTransaction::WriteTransaction(TADOConnection& connection) : engine_(*connection.engine_) {
  engine_.BeginWrite(std::chrono::steady_clock::now() + std::chrono::milliseconds(connection.BusyTimeout()));
}

WriteTransaction::~WriteTransaction() {
  if (!done_) engine_.RollbackWrite();
}

void WriteTransaction::Commit() {
  // A commit that fails leaves the write open: the destructor rolls it back.
  engine_.CommitWrite();
  done_ = true;
}

bool WriteTransaction::StepAndCommit(Command& last) {
  const bool row = engine_.StepAndCommit(last);
  done_ = true;
  return row;
}

}  // namespace db
