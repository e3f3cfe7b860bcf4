#include "platform/db/postgres/PostgresEngine.h"

#include <algorithm>

#include "platform/db/postgres/PostgresCatalog.h"
#include "platform/db/postgres/PostgresCommand.h"
#include "platform/db/postgres/PostgresDialect.h"
#include "platform/db/postgres/PostgresSession.h"
#include "platform/rtl/Exceptions.h"

namespace db {

namespace {

class PostgresEngine : public Engine {
 public:
  PostgresEngine(const QString& uri, const QString& password, bool readOnly)
      : session_(uri, password, readOnly), catalog_(session_) {}

  QString Translate(const QString& jetSql) const override { return postgres::ToPostgres(jetSql); }
  QString QuoteName(const QString& name) const override { return postgres::QuoteName(name); }

  std::unique_ptr<Command> Prepare(const QString& sql) override {
    return std::make_unique<postgres::PostgresCommand>(session_, catalog_, sql, &inserted_);
  }

  int Execute(const QString& sql) override {
    const QByteArray utf8 = sql.toUtf8();
    const postgres::Result result = session_.Exec(utf8);
    if (utf8.trimmed().left(6).toUpper() == "INSERT") inserted_ = true;
    return QByteArray(PQcmdTuples(result.get())).toInt();
  }

  int KeyColumnCount(const QString& table) override { return catalog_.KeyColumnCount(QuoteName(table)); }

  int64_t LastInsertKey() override {
    // lastval() fails before any key was given, and a failure would spoil the write.
    if (!inserted_) return 0;
    const postgres::Result result = session_.Exec("SELECT lastval()");
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
  }

  QString LockRowClause() const override { return QStringLiteral(" FOR UPDATE"); }

  bool InTransaction() const override { return depth_ > 0; }

  void BeginWrite(std::chrono::steady_clock::time_point deadline) override {
    using namespace std::chrono;
    // Waits for another session's row locks end at the deadline with the "bloqueado"
    // error (lock_timeout); 0 would mean no limit.
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    const QByteArray timeout = "SET LOCAL lock_timeout = " + QByteArray::number(std::max<int64_t>(left, 1));
    if (depth_ == 0) {
      session_.Exec("BEGIN");
      session_.SetWriting(true);
      depth_ = 1;
      try {
        session_.Exec(timeout);
      } catch (...) {
        RollbackWrite();
        throw;
      }
      return;
    }
    session_.Exec("SAVEPOINT w" + QByteArray::number(depth_));
    ++depth_;
    session_.Exec(timeout);
  }

  void CommitWrite() override {
    if (depth_ == 0) return;
    if (depth_ > 1) {
      --depth_;
      session_.Exec("RELEASE SAVEPOINT w" + QByteArray::number(depth_));
      return;
    }
    depth_ = 0;
    session_.SetWriting(false);
    session_.Exec("COMMIT");
  }

  void RollbackWrite() override {
    if (depth_ == 0) return;
    if (depth_ > 1) {
      --depth_;
      const QByteArray name = "w" + QByteArray::number(depth_);
      session_.Exec("ROLLBACK TO SAVEPOINT " + name);
      session_.Exec("RELEASE SAVEPOINT " + name);
      return;
    }
    depth_ = 0;
    session_.SetWriting(false);
    // A connection lost inside the write took the transaction with it: nothing to undo.
    if (PQstatus(Handle()) != CONNECTION_OK) return;
    try {
      session_.Exec("ROLLBACK");
    } catch (const EDatabaseError&) {
      if (PQstatus(Handle()) == CONNECTION_OK) throw;
    }
  }

  QString Description() const override { return session_.Description(); }

 private:
  PGconn* Handle() { return session_.Handle(); }

  postgres::Session session_;
  postgres::Catalog catalog_;
  int depth_ = 0;
  bool inserted_ = false;
};

}  // namespace

std::unique_ptr<Engine> OpenPostgresEngine(const QString& uri, const QString& password, bool readOnly) {
  return std::make_unique<PostgresEngine>(uri, password, readOnly);
}

}  // namespace db
