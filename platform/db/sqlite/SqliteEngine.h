#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "platform/db/Engine.h"
#include "platform/db/EngineFactory.h"
#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/db/sqlite/WriterQueue.h"

class TADOConnection;

namespace db::sqlite {

// One SQLite file open for a connection.
//
// Open never creates a file; a missing file, a file that is not a database (an empty one
// included), a damaged file, a file it may not write (unless the mode is cmRead) and a
// wrong password each raise EDatabaseError with a Portuguese message. What open checks
// takes the same time however large the file is (see CheckDatabaseShape); the full check
// runs only when a journal shows that a program ended in the middle of a write.
//
// Every statement waits up to the busy timeout for a lock held elsewhere. Writers take
// turns (WriterQueue); each write is an immediate transaction committed with
// synchronous=FULL, and a write inside one nests as a savepoint.
class SqliteEngine final : public Engine {
 public:
  explicit SqliteEngine(const EngineRequest& request);
  ~SqliteEngine() override;
  SqliteEngine(const SqliteEngine&) = delete;
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  QString Translate(const QString& jetSql) const override;
  QString QuoteName(const QString& name) const override;
  std::unique_ptr<Command> Prepare(const QString& sql) override;
  int Execute(const QString& sql) override;
  int KeyColumnCount(const QString& table) override;
  int64_t LastInsertKey() override;
  QString LockRowClause() const override { return QString(); }
  void SetBusyTimeout(int milliseconds) override { busyTimeoutMs_ = milliseconds; }
  bool InTransaction() const override;
  void BeginWrite(std::chrono::steady_clock::time_point deadline) override;
  void CommitWrite() override;
  void RollbackWrite() override;
  QString Description() const override { return path_; }

  sqlite3* Handle() const { return db_; }

 private:
  struct Writing;
  static int Busy(void* self, int count);
  void EndTurn();

  sqlite3* db_ = nullptr;
  QString path_;
  int busyTimeoutMs_;
  std::unique_ptr<Writing> writing_;  // none when opened read-only
  std::vector<bool> writes_;          // open writes, innermost last: true for a savepoint
  // While a write waits: when its time is up (the busy handler's bound).
  std::chrono::steady_clock::time_point writeDeadline_{};
  std::chrono::steady_clock::time_point busySince_{};
};

std::unique_ptr<Engine> OpenSqliteEngine(const EngineRequest& request);

// The SQLite handle of an open connection on a file, for the administration tool and
// tests that look at the file beside it. Raises EDatabaseError for another engine.
sqlite3* HandleOf(TADOConnection& connection);

}  // namespace db::sqlite
