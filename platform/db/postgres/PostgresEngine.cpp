#include "platform/db/postgres/PostgresEngine.h"

#include <QSet>
#include <algorithm>

#include "platform/db/EngineFactory.h"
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
    return std::make_unique<postgres::PostgresCommand>(session_, catalog_, postgres::NumberMarkers(sql),
                                                       &inserted_);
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

  bool InsertReturnsRow() const override { return true; }
  bool FoldsTableNames() const override { return true; }
  QString LockRowClause() const override { return QStringLiteral(" FOR UPDATE"); }
  // Under READ COMMITTED a delete of the master not yet committed is not seen: the lock
  // waits for it, so no item is saved for an order deleted at the same time. KEY SHARE
  // lets others still edit the master meanwhile.
  QString LockMasterClause() const override { return QStringLiteral(" FOR KEY SHARE"); }
  // Reads never wait for writers here; a write's wait is bounded by its own deadline.
  void SetBusyTimeout(int) override {}

  bool InTransaction() const override { return depth_ > 0; }

  void BeginWrite(std::chrono::steady_clock::time_point deadline) override {
    using namespace std::chrono;
    // Waits for another session's row locks end at the deadline with the "bloqueado"
    // error (lock_timeout); 0 would mean no limit.
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    const QByteArray timeout = "SET LOCAL lock_timeout = " + QByteArray::number(std::max<int64_t>(left, 1));
    if (depth_ == 0) {
      // Sent with the write's first statement: each Post is a write of its own.
      session_.Begin({timeout});
      session_.SetWriting(true);
      depth_ = 1;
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
    if (spoiled_) {
      RollbackWrite();
      throw EDatabaseError(QStringLiteral(
          "A gravação foi interrompida por um erro no servidor do banco de dados. Nada foi gravado."));
    }
    depth_ = 0;
    session_.SetWriting(false);
    if (session_.CancelBegin()) return;  // nothing was sent
    session_.Exec("COMMIT");
  }

  bool StepAndCommit(Command& last) override {
    // Only a write whose one statement this is: a savepoint, or a write that already sent
    // a statement of its own, commits as usual.
    if (depth_ != 1 || spoiled_ || !session_.BeginPending()) return Engine::StepAndCommit(last);
    session_.CommitWithNext();
    bool row = false;
    try {
      row = last.Step();
    } catch (...) {
      // The write stays open for the rollback (the server skipped the COMMIT, or ended
      // the transaction itself when the COMMIT was refused).
      session_.TakeCommitUnsent();
      throw;
    }
    if (session_.TakeCommitUnsent()) {
      CommitWrite();  // the statement had already run: nothing went to the server now
      return row;
    }
    depth_ = 0;
    session_.SetWriting(false);
    return row;
  }

  void RollbackWrite() override {
    if (depth_ == 0) return;
    if (depth_ > 1) {
      --depth_;
      const QByteArray name = "w" + QByteArray::number(depth_);
      try {
        session_.Exec("ROLLBACK TO SAVEPOINT " + name);
        session_.Exec("RELEASE SAVEPOINT " + name);
      } catch (const EDatabaseError&) {
        // Runs while an error is on its way out; the outer write cannot commit now.
        spoiled_ = true;
      }
      return;
    }
    depth_ = 0;
    spoiled_ = false;
    session_.SetWriting(false);
    if (session_.CancelBegin()) return;
    // A connection lost inside the write took the transaction with it, and a refused
    // COMMIT ended it on the server: nothing to undo.
    if (PQstatus(Handle()) != CONNECTION_OK || PQtransactionStatus(Handle()) == PQTRANS_IDLE) return;
    // Runs while an error is on its way out, so it never raises; a ROLLBACK the server
    // refuses leaves nothing committed either, since the session ends the transaction.
    PQclear(PQexec(Handle(), "ROLLBACK"));
  }

  QString Description() const override { return session_.Description(); }
  postgres::Session& Session() { return session_; }

 private:
  PGconn* Handle() { return session_.Handle(); }

  postgres::Session session_;
  postgres::Catalog catalog_;
  int depth_ = 0;
  bool spoiled_ = false;  // a nested write failed to roll back
  bool inserted_ = false;
};

// Every required table and column is in the session's schema (names fold to lower case).
void CheckTables(postgres::Session& session, const std::vector<ExpectedTable>& tables) {
  if (tables.empty()) return;
  const postgres::Result result = session.Exec(
      "SELECT lower(table_name::text), lower(column_name::text) FROM information_schema.columns "
      "WHERE table_schema = current_schema()");
  QSet<QString> tableNames, columnNames;
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    const QString table = QString::fromUtf8(PQgetvalue(result.get(), r, 0));
    tableNames.insert(table);
    columnNames.insert(table + QLatin1Char('.') + QString::fromUtf8(PQgetvalue(result.get(), r, 1)));
  }
  for (const ExpectedTable& table : tables) {
    const QString name = table.name.toLower();
    if (!tableNames.contains(name))
      throw EDatabaseError(
          QStringLiteral("O banco de dados não tem a tabela %1: %2").arg(table.name, session.Description()));
    for (const QString& column : table.columns)
      if (!columnNames.contains(name + QLatin1Char('.') + column.toLower()))
        throw EDatabaseError(QStringLiteral("O banco de dados não tem a coluna %1 da tabela %2: %3")
                                 .arg(column, table.name, session.Description()));
  }
}

}  // namespace

std::unique_ptr<Engine> OpenPostgresEngine(const QString& uri, const QString& password, bool readOnly) {
  return std::make_unique<PostgresEngine>(uri, password, readOnly);
}

std::unique_ptr<Engine> OpenPostgresEngine(const EngineRequest& request) {
  auto engine =
      std::make_unique<PostgresEngine>(request.dataSource, request.password, request.mode == cmRead);
  CheckTables(engine->Session(), request.requiredTables);
  return engine;
}

}  // namespace db
