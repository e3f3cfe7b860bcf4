#include "platform/db/WriteTransaction.h"

#include "platform/rtl/Exceptions.h"

TADOConnection::Writing::Writing(sqlite3* db, const QString& path)
    : queue(path),
      begin(db, QStringLiteral("BEGIN IMMEDIATE")),
      commit(db, QStringLiteral("COMMIT")),
      rollback(db, QStringLiteral("ROLLBACK")),
      savepoint(db, QStringLiteral("SAVEPOINT quorvel_post")),
      release(db, QStringLiteral("RELEASE quorvel_post")),
      rollbackTo(db, QStringLiteral("ROLLBACK TO quorvel_post")) {}

namespace db {

WriteTransaction::WriteTransaction(TADOConnection& connection)
    : connection_(connection),
      writing_(connection.writing_.get()),
      nested_(sqlite3_get_autocommit(connection.Handle()) == 0) {
  if (writing_ == nullptr) sqlite::Raise(nullptr, SQLITE_READONLY);
  if (nested_) {
    writing_->savepoint.Run();
    return;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(connection.BusyTimeout());
  if (!writing_->queue.Enter(deadline)) sqlite::Raise(nullptr, SQLITE_BUSY);
  connection_.writeDeadline_ = deadline;
  try {
    writing_->begin.Run();
  } catch (...) {
    End();
    throw;
  }
}

WriteTransaction::~WriteTransaction() {
  if (done_) return;
  sqlite3* db = connection_.Handle();
  if (nested_) {
    sqlite3_step(writing_->rollbackTo.Get());
    sqlite3_reset(writing_->rollbackTo.Get());
    sqlite3_step(writing_->release.Get());
    sqlite3_reset(writing_->release.Get());
    return;
  }
  if (sqlite3_get_autocommit(db) == 0) {
    sqlite3_step(writing_->rollback.Get());
    sqlite3_reset(writing_->rollback.Get());
  }
  End();
}

void WriteTransaction::Commit() {
  if (nested_) {
    writing_->release.Run();
  } else {
    // A commit that fails leaves the transaction open: the destructor rolls it back.
    writing_->commit.Run();
    End();
  }
  done_ = true;
}

void WriteTransaction::End() {
  connection_.writeDeadline_ = {};
  writing_->queue.Leave();
}

}  // namespace db
