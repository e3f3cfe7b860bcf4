#include "platform/db/ADOConnection.h"

#include <QFileInfo>
#include <random>
#include <thread>

#include "platform/db/ADODataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/sqlite/DatabaseCheck.h"
#include "platform/db/sqlite/DatabasePassword.h"
#include "platform/db/JetDialect.h"
#include "platform/db/sqlite/SqliteDialect.h"
#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/db/sqlite/SqliteUnicode.h"
#include "platform/db/WriteTransaction.h"
#include "platform/rtl/Exceptions.h"

namespace {

[[noreturn]] void Refuse(const QString& message) {
  throw EDatabaseError(message);
}

// Opens the file without ever creating it, and proves it is a database that accepts
// the password. Gives an open handle or raises.
sqlite3* OpenChecked(const QString& path, const QString& password, TConnectMode mode,
                     const std::vector<db::ExpectedTable>& tables, QString& fullCheckDueFor,
                     int (*busy)(void*, int), void* busyArgument) {
  if (path.isEmpty())
    Refuse(QStringLiteral("O caminho do banco de dados não foi informado (Data Source vazio)."));
  const QFileInfo info(path);
  if (!info.exists()) Refuse(QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(path));
  if (!info.isFile()) Refuse(QStringLiteral("O caminho do banco de dados não é um arquivo: %1").arg(path));
  // SQLite would take an empty file for an empty database.
  if (info.size() == 0) Refuse(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(path));
  // A journal seen before the first read and gone after it was left by a program that
  // ended mid-write (one still writing keeps its own). Remembered until a full check
  // passes, since a refused open has already rolled it back.
  const bool journalBefore = db::UncleanEndLeftJournal(path);

  sqlite3* handle = nullptr;
  // One thread uses a connection, so SQLite's own locking of the handle is not needed.
  const int flags = (mode == cmRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  const QByteArray file = path.toUtf8();
  int rc = sqlite3_open_v2(file.constData(), &handle, flags, nullptr);
  try {
    if (rc != SQLITE_OK) db::sqlite::Raise(handle, rc);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_handler(handle, busy, busyArgument);
    db::sqlite::RegisterUnicodeText(handle);
    // The first read proves the file is a database (SQLite only looks at it lazily).
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((rc & 0xFF) == SQLITE_NOTADB)
      Refuse(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(path));
    if (rc != SQLITE_OK) db::sqlite::Raise(handle, rc);
    if (journalBefore && !db::UncleanEndLeftJournal(path)) fullCheckDueFor = path;
    const bool uncleanEnd = fullCheckDueFor == path;
    // A damaged file is refused now rather than in the middle of the operator's work:
    // the cheap check always, every page only after a program ended mid-write.
    db::CheckDatabaseShape(handle, path, tables);
    if (uncleanEnd) {
      if (!db::FullCheck(handle).isEmpty())
        Refuse(QStringLiteral("O arquivo do banco de dados está danificado: %1").arg(path));
      fullCheckDueFor.clear();
    }
    if (!db::CheckDatabasePassword(handle, password))
      Refuse(QStringLiteral("Senha do banco de dados inválida: acesso negado a %1").arg(path));
    // SQLite falls back to reading a file it may not write; every save would then fail.
    if (mode != cmRead && sqlite3_db_readonly(handle, "main") == 1)
      Refuse(QStringLiteral(
                 "O arquivo do banco de dados está somente para leitura (verifique as permissões): %1")
                 .arg(path));
    // Each write is committed to the disk before Post returns.
    sqlite3_exec(handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  } catch (...) {
    sqlite3_close_v2(handle);
    throw;
  }
  return handle;
}

}  // namespace

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner) {}

TADOConnection::~TADOConnection() {
  for (TADODataSet* dataSet : std::vector<TADODataSet*>(dataSets_)) dataSet->ConnectionDestroyed();
  dataSets_.clear();
  writing_.reset();
  if (handle_ != nullptr) sqlite3_close_v2(handle_);
}

void TADOConnection::SetBusyTimeout(int milliseconds) {
  busyTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
}

// Waits for a lock held elsewhere in short, uneven steps, up to BusyTimeout from the
// first refusal, or up to the end of the waiting write's own time.
int TADOConnection::Busy(void* self, int count) {
  auto* connection = static_cast<TADOConnection*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) connection->busySince_ = now;
  auto deadline = connection->busySince_ + std::chrono::milliseconds(connection->busyTimeoutMs_);
  if (connection->writeDeadline_ != std::chrono::steady_clock::time_point{})
    deadline = std::min(deadline, connection->writeDeadline_);
  if (now >= deadline) return 0;
  thread_local std::minstd_rand random{std::random_device{}()};
  const auto pause = std::chrono::microseconds(500 + random() % (count < 10 ? 1000 + count * 200 : 3000));
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
  return 1;
}

void TADOConnection::Open() {
  if (Connected()) return;
  if (BeforeConnect) BeforeConnect(*this);
  const db::ConnectionParameters params = db::ParseConnectionString(connectionString_);
  if (params.provider.compare(QLatin1String(db::kJetProvider), Qt::CaseInsensitive) != 0) {
    if (params.provider.isEmpty())
      Refuse(QStringLiteral("Provedor não informado na string de conexão (use Provider=%1).")
                 .arg(QLatin1String(db::kJetProvider)));
    Refuse(QStringLiteral("Provedor não suportado: '%1'. Somente %2 é aceito.")
               .arg(params.provider, QLatin1String(db::kJetProvider)));
  }
  const QString path = db::ResolveDatabasePath(params.dataSource);
  handle_ = OpenChecked(path, params.password, mode_, requiredTables_, fullCheckDueFor_,
                        &TADOConnection::Busy, this);
  try {
    if (mode_ != cmRead) writing_ = std::make_unique<Writing>(handle_, path);
  } catch (...) {
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    throw;
  }
  fileName_ = path;
  if (AfterConnect) AfterConnect(*this);
}

void TADOConnection::Close() {
  if (!Connected()) return;
  if (BeforeDisconnect) BeforeDisconnect(*this);
  for (TADODataSet* dataSet : std::vector<TADODataSet*>(dataSets_)) dataSet->Close();
  writing_.reset();
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
  fileName_.clear();
  if (AfterDisconnect) AfterDisconnect(*this);
}

int TADOConnection::Execute(const QString& sql) {
  Open();
  db::sqlite::Statement stmt(handle_, db::sqlite::ToSqlite(sql));
  stmt.Run();
  return sqlite3_changes(handle_);
}

void TADOConnection::Attach(TADODataSet* dataSet) {
  dataSets_.push_back(dataSet);
}

void TADOConnection::Detach(TADODataSet* dataSet) {
  std::erase(dataSets_, dataSet);
}

QString TADOConnection::FullCheck() {
  Open();
  return db::FullCheck(handle_);
}
