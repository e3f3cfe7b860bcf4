/*
 * Keeps a salted PBKDF2-HMAC-SHA256 verifier of a database password in a table of the file, checks
 * a given password against it, and sets, changes or removes it. CheckDatabasePassword reads the
 * verifier through ReadVerifier, derives a key or takes one that PrepareDatabasePasswordCheck
 * derived ahead on a worker thread, and compares the two in constant time. The worker's result is
 * shared through a mutex-guarded shared_future, which the next check takes and clears whether or
 * not it matches. SetDatabasePassword checks the current password first, then replaces the table's
 * rows inside one immediate transaction.
 */
#include "platform/db/sqlite/DatabasePassword.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <QByteArray>
#include <QFileInfo>
#include <future>
#include <mutex>
#include <utility>

#include "platform/db/Pbkdf2.h"
#include "platform/db/sqlite/SqliteHandle.h"
#include "platform/db/sqlite/SqliteSupport.h"
#include "platform/rtl/Exceptions.h"

namespace db {

namespace {

// Length of the salt that SetDatabasePassword generates.
constexpr int kSaltBytes = 16;
// Length of the PBKDF2 output; CheckDatabasePassword refuses a stored verifier of any other size.
constexpr int kVerifierBytes = 32;
const char* const kTable = "__quorvel_provider";

struct Verifier {
  int iterations = 0;
  QByteArray salt;
  QByteArray hash;
};

bool TableExists(sqlite3* db) {
  sqlite::Statement stmt(db,
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                             .arg(QLatin1String(kTable)));
  // The query yields a row only when the table exists.
  return stmt.Step();
}

// The stored verifier; iterations 0 when the file has none.
Verifier ReadVerifier(sqlite3* db) {
  Verifier v;
  // A file with no table gives iterations 0, which CheckDatabasePassword takes to mean that no
  // password is set.
  if (!TableExists(db)) return v;
  sqlite::Statement stmt(
      db, QStringLiteral("SELECT iterations, salt, verifier FROM %1 WHERE kdf = 'pbkdf2-sha256'")
              .arg(QLatin1String(kTable)));
  // Only the pbkdf2-sha256 row counts; when it is absent, the result is the same as having no
  // table.
  if (!stmt.Step()) return v;
  v.iterations = sqlite3_column_int(stmt.Get(), 0);
  v.salt = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt.Get(), 1)),
                      sqlite3_column_bytes(stmt.Get(), 1));
  v.hash = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt.Get(), 2)),
                      sqlite3_column_bytes(stmt.Get(), 2));
  return v;
}

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
  return Pbkdf2HmacSha256(password.toUtf8(), salt, iterations);
}

// A key derived ahead by PrepareDatabasePasswordCheck, with what it was derived from.
struct PreparedKey {
  QString password;
  QByteArray salt;
  int iterations = 0;
  QByteArray key;
};

std::mutex preparedMutex;
// Holds at most one pending derivation and is guarded by preparedMutex; it is left invalid once a
// check takes it.
std::shared_future<PreparedKey> prepared;

PreparedKey DeriveFromFile(const QString& path, const QString& password) {
  PreparedKey result;
  sqlite3* db = nullptr;
  // Uses its own read-only connection so that the worker thread never touches the caller's handle;
  // NOMUTEX works because only this thread uses it.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    try {
      const Verifier v = ReadVerifier(db);
      // With no verifier, the result keeps iterations 0 and so never matches a later check, which
      // derives only when iterations > 0.
      if (v.iterations > 0) result = {password, v.salt, v.iterations, Derive(password, v.salt, v.iterations)};
    } catch (const Exception&) {
      // Not a readable database: the connect finds out and says so.
      result = {};
    }
  }
  // Runs even when the open failed, so that a handle returned by a failed sqlite3_open_v2 is
  // released too.
  sqlite3_close_v2(db);
  return result;
}

// The key prepared ahead when it matches, else derived now. A prepared key serves once.
QByteArray DeriveOrTakePrepared(const QString& password, const QByteArray& salt, int iterations) {
  std::shared_future<PreparedKey> pending;
  {
    std::lock_guard lock(preparedMutex);
    // exchange empties prepared, so a prepared key serves at most one check even when it does not
    // match.
    pending = std::exchange(prepared, {});
  }
  if (pending.valid()) {
    // get() blocks until the worker finishes.
    const PreparedKey& p = pending.get();
    // Every input must match: a key derived for another password, salt or count is never used. For
    // example, "abc" prepared against salt S and 120000 iterations serves only a check of "abc"
    // with S and 120000. The size test also keeps the later compare within bounds.
    if (p.iterations == iterations && p.salt == salt && p.password == password &&
        p.key.size() == kVerifierBytes)
      return p.key;
  }
  return Derive(password, salt, iterations);
}

void Exec(sqlite3* db, const QString& sql) {
  sqlite::Statement(db, sql).Run();
}

}  // namespace

bool CheckDatabasePassword(sqlite3* db, const QString& password) {
  const Verifier v = ReadVerifier(db);
  if (v.iterations <= 0) return password.isEmpty();
  // The compare below reads exactly kVerifierBytes from both buffers, so a verifier of another
  // length is refused first.
  if (v.hash.size() != kVerifierBytes) return false;
  const QByteArray given = DeriveOrTakePrepared(password, v.salt, v.iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(given.constData(), v.hash.constData(), kVerifierBytes) == 0;
}

void PrepareDatabasePasswordCheck(const QString& path, const QString& password) {
  // An empty password or a missing file starts no worker; the check then derives on its own.
  if (password.isEmpty() || !QFileInfo(path).isFile()) return;
  std::lock_guard lock(preparedMutex);
  // Assigning over an earlier derivation that has not finished waits for it to end, because
  // releasing the last reference to a std::async state blocks.
  prepared = std::async(std::launch::async, [path, password] {
  // Behind the windows being drawn: the start-up needs the key only once the splash
  // is up, and the two cores are busy until then.
#if defined(__linux__)
               setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
               return DeriveFromFile(path, password);
             }).share();
}

void SetDatabasePassword(const QString& path, const QString& currentPassword, const QString& newPassword,
                         int iterations) {
  if (!QFileInfo(path).isFile())
    throw EDatabaseError(QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(path));
  // A stored count of 0 would read as "no password", so counts below 1 are refused.
  if (iterations < 1) throw EDatabaseError(QStringLiteral("Número de iterações inválido para a senha."));
  const sqlite::Handle handle(path, SQLITE_OPEN_READWRITE);
  sqlite3* db = handle.Get();
  // The current password must pass first; for a file with no verifier, only an empty
  // currentPassword passes.
  if (!CheckDatabasePassword(db, currentPassword))
    throw EDatabaseError(QStringLiteral("A senha atual do banco de dados não confere."));

  // IMMEDIATE takes the write lock at the start, so the delete and the insert land as one change.
  Exec(db, QStringLiteral("BEGIN IMMEDIATE"));
  try {
    Exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (kdf TEXT PRIMARY KEY, iterations INTEGER NOT NULL, "
                        "salt BLOB NOT NULL, verifier BLOB NOT NULL)")
             .arg(QLatin1String(kTable)));
    // Removes every row, so an empty newPassword leaves the file accepting only the empty
    // password.
    Exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(kTable)));
    if (!newPassword.isEmpty()) {
      QByteArray salt(kSaltBytes, '\0');
      // RAND_bytes returns 1 only on success.
      if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw EDatabaseError(QStringLiteral("Falha ao gerar o sal da senha do banco de dados."));
      const QByteArray hash = Derive(newPassword, salt, iterations);
      sqlite::Statement insert(
          db,
          QStringLiteral("INSERT INTO %1 (kdf, iterations, salt, verifier) VALUES ('pbkdf2-sha256', ?, ?, ?)")
              .arg(QLatin1String(kTable)));
      sqlite3_bind_int(insert.Get(), 1, iterations);
      // SQLITE_TRANSIENT makes SQLite copy the bytes before the local buffers go away.
      sqlite3_bind_blob(insert.Get(), 2, salt.constData(), kSaltBytes, SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert.Get(), 3, hash.constData(), kVerifierBytes, SQLITE_TRANSIENT);
      insert.Run();
    }
    Exec(db, QStringLiteral("COMMIT"));
  } catch (...) {
    // The rollback's own result is ignored so that the original exception is the one rethrown.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace db
