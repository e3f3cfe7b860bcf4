#include "platform/db/sqlite/SqliteEngine.h"

#include <QFileInfo>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/db/ConnectionAccess.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/sqlite/DatabaseCheck.h"
#include "platform/db/sqlite/DatabasePassword.h"
#include "platform/db/sqlite/SqliteCommand.h"
#include "platform/db/sqlite/SqliteDialect.h"
#include "platform/db/sqlite/SqliteUnicode.h"
#include "platform/rtl/Exceptions.h"

namespace db::sqlite {

namespace {

[[noreturn]] void Refuse(const QString& message) {
  throw EDatabaseError(message);
}

// Files seen with a journal left by a program that ended mid-write, until a full check
// passes: a refused open has already rolled the journal back, so the next one would not
// see it.
struct UncleanEnds {
  std::mutex mutex;
  std::set<QString> paths;
  bool Due(const QString& path) {
    const std::lock_guard lock(mutex);
    return paths.contains(path);
  }
  void Set(const QString& path, bool due) {
    const std::lock_guard lock(mutex);
    if (due)
      paths.insert(path);
    else
      paths.erase(path);
  }
};

UncleanEnds& FullCheckDue() {
  static UncleanEnds due;
  return due;
}

// Proves the open file is a database that accepts the password, and readies the handle.
void CheckOpened(sqlite3* handle, const QString& path, const EngineRequest& request, bool journalBefore) {
  sqlite3_extended_result_codes(handle, 1);
  RegisterUnicodeText(handle);
  // The first read proves the file is a database (SQLite only looks at it lazily).
  const int rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if ((rc & 0xFF) == SQLITE_NOTADB)
    Refuse(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(path));
  if (rc != SQLITE_OK) Raise(handle, rc);
  if (journalBefore && !UncleanEndLeftJournal(path)) FullCheckDue().Set(path, true);
  // A damaged file is refused now rather than in the middle of the operator's work:
  // the cheap check always, every page only after a program ended mid-write.
  CheckDatabaseShape(handle, path, request.requiredTables);
  if (FullCheckDue().Due(path)) {
    if (!FullCheck(handle).isEmpty())
      Refuse(QStringLiteral("O arquivo do banco de dados está danificado: %1").arg(path));
    FullCheckDue().Set(path, false);
  }
  if (!CheckDatabasePassword(handle, request.password))
    Refuse(QStringLiteral("Senha do banco de dados inválida: acesso negado a %1").arg(path));
  // SQLite falls back to reading a file it may not write; every save would then fail.
  if (request.mode != cmRead && sqlite3_db_readonly(handle, "main") == 1)
    Refuse(
        QStringLiteral("O arquivo do banco de dados está somente para leitura (verifique as permissões): %1")
            .arg(path));
  // Each write is committed to the disk before Post returns.
  sqlite3_exec(handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}

}  // namespace

// The writers' queue of the file and the transaction statements, prepared once.
struct SqliteEngine::Writing {
  Writing(sqlite3* db, const QString& path)
      : queue(path),
        begin(db, QStringLiteral("BEGIN IMMEDIATE")),
        commit(db, QStringLiteral("COMMIT")),
        rollback(db, QStringLiteral("ROLLBACK")),
        savepoint(db, QStringLiteral("SAVEPOINT quorvel_post")),
        release(db, QStringLiteral("RELEASE quorvel_post")),
        rollbackTo(db, QStringLiteral("ROLLBACK TO quorvel_post")) {}
  WriterQueue queue;
  Statement begin, commit, rollback;
  Statement savepoint, release, rollbackTo;
};

SqliteEngine::SqliteEngine(const EngineRequest& request)
    : path_(ResolveDatabasePath(request.dataSource)), busyTimeoutMs_(request.busyTimeoutMs) {
  if (request.dataSource.isEmpty())
    Refuse(QStringLiteral("O caminho do banco de dados não foi informado (Data Source vazio)."));
  const QFileInfo info(path_);
  if (!info.exists()) Refuse(QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(path_));
  if (!info.isFile()) Refuse(QStringLiteral("O caminho do banco de dados não é um arquivo: %1").arg(path_));
  // SQLite would take an empty file for an empty database.
  if (info.size() == 0) Refuse(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(path_));
  // A journal seen before the first read and gone after it was left by a program that
  // ended mid-write (one still writing keeps its own).
  const bool journalBefore = UncleanEndLeftJournal(path_);

  // One thread uses a connection, so SQLite's own locking of the handle is not needed.
  const int flags =
      (request.mode == cmRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  const QByteArray file = path_.toUtf8();
  const int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
  try {
    if (rc != SQLITE_OK) Raise(db_, rc);
    sqlite3_busy_handler(db_, &SqliteEngine::Busy, this);
    CheckOpened(db_, path_, request, journalBefore);
    if (request.mode != cmRead) writing_ = std::make_unique<Writing>(db_, path_);
  } catch (...) {
    writing_.reset();
    sqlite3_close_v2(db_);
    throw;
  }
}

SqliteEngine::~SqliteEngine() {
  writing_.reset();
  sqlite3_close_v2(db_);
}

// Waits for a lock held elsewhere in short, uneven steps, up to the busy timeout from the
// first refusal, or up to the end of the waiting write's own time.
int SqliteEngine::Busy(void* self, int count) {
  auto* engine = static_cast<SqliteEngine*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) engine->busySince_ = now;
  auto deadline = engine->busySince_ + std::chrono::milliseconds(engine->busyTimeoutMs_);
  if (engine->writeDeadline_ != std::chrono::steady_clock::time_point{})
    deadline = std::min(deadline, engine->writeDeadline_);
  if (now >= deadline) return 0;
  thread_local std::minstd_rand random{std::random_device{}()};
  const auto pause = std::chrono::microseconds(500 + random() % (count < 10 ? 1000 + count * 200 : 3000));
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
  return 1;
}

QString SqliteEngine::Translate(const QString& jetSql) const {
  return ToSqlite(jetSql);
}

QString SqliteEngine::QuoteName(const QString& name) const {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::unique_ptr<Command> SqliteEngine::Prepare(const QString& sql) {
  return std::make_unique<SqliteCommand>(db_, sql);
}

int SqliteEngine::Execute(const QString& sql) {
  Statement stmt(db_, sql);
  stmt.Run();
  return sqlite3_changes(db_);
}

int SqliteEngine::KeyColumnCount(const QString& table) {
  Statement info(db_, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(table)));
  int parts = 0;
  while (info.Step()) parts += sqlite3_column_int(info.Get(), 5) > 0 ? 1 : 0;
  return parts;
}

int64_t SqliteEngine::LastInsertKey() {
  return sqlite3_last_insert_rowid(db_);
}

bool SqliteEngine::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

void SqliteEngine::BeginWrite(std::chrono::steady_clock::time_point deadline) {
  if (!writing_) Raise(nullptr, SQLITE_READONLY);
  if (InTransaction()) {
    writing_->savepoint.Run();
    writes_.push_back(true);
    return;
  }
  if (!writing_->queue.Enter(deadline)) Raise(nullptr, SQLITE_BUSY);
  writeDeadline_ = deadline;
  try {
    writing_->begin.Run();
  } catch (...) {
    EndTurn();
    throw;
  }
  writes_.push_back(false);
}

void SqliteEngine::CommitWrite() {
  if (writes_.empty()) return;
  // A commit that fails leaves the write open: RollbackWrite ends it.
  if (writes_.back()) {
    writing_->release.Run();
    writes_.pop_back();
    return;
  }
  writing_->commit.Run();
  writes_.pop_back();
  EndTurn();
}

void SqliteEngine::RollbackWrite() {
  if (writes_.empty()) return;
  const bool savepoint = writes_.back();
  writes_.pop_back();
  // Nothing here may raise: it runs while an error is on its way out.
  if (savepoint) {
    sqlite3_step(writing_->rollbackTo.Get());
    sqlite3_reset(writing_->rollbackTo.Get());
    sqlite3_step(writing_->release.Get());
    sqlite3_reset(writing_->release.Get());
    return;
  }
  if (InTransaction()) {
    sqlite3_step(writing_->rollback.Get());
    sqlite3_reset(writing_->rollback.Get());
  }
  EndTurn();
}

void SqliteEngine::EndTurn() {
  writeDeadline_ = {};
  writing_->queue.Leave();
}

std::unique_ptr<Engine> OpenSqliteEngine(const EngineRequest& request) {
  return std::make_unique<SqliteEngine>(request);
}

sqlite3* HandleOf(TADOConnection& connection) {
  auto* engine = dynamic_cast<SqliteEngine*>(ConnectionAccess::EngineOf(connection));
  if (engine == nullptr)
    throw EDatabaseError(QStringLiteral("A conexão não está aberta sobre um arquivo SQLite."));
  return engine->Handle();
}

}  // namespace db::sqlite
