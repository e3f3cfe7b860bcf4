/*
 * Creates, checks and re-keys the administration tool's SQLite files. CreateDatabase first checks
 * the place, the password and the first user, so nothing is written for a request that must fail.
 * It then fills a scratch file beside the target in one transaction, sets its password and renames
 * it over the target. Reads and password changes require a regular file and prove it is a database
 * with a query. Every refusal is a thrown exception with a Portuguese message and, for file
 * errors, an errno value.
 */
#include "tools/AdminDatabase.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "arquivos/Util/Util.h"
#include "platform/db/sqlite/DatabasePassword.h"
#include "platform/rtl/Exceptions.h"
#include "tools/DemoData.h"
#include "tools/SchemaSql.h"
#include "tools/SqliteHandle.h"
#include "tools/UserAccounts.h"

namespace admin {

namespace {

using Handle = SqliteHandle;

// An existing database file, proven to be one.
Handle& CheckDatabase(Handle& handle, const QString& path) {
  // sqlite3_open does not read the file, so this first read of the schema table is what fails on a
  // file that is not a database.
  if (sqlite3_exec(handle.Get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    throw EDatabaseError(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(path));
  return handle;
}

void RequireExistingFile(const QString& path) {
  if (!QFileInfo(path).isFile())
    throw EInOutError(QStringLiteral("Banco de dados não encontrado: %1").arg(path), ENOENT);
}

// Everything runs inside one transaction, so a throw before COMMIT leaves nothing committed. Demo
// rows are inserted before the first user.
void FillNewDatabase(const QString& path, bool withDemo, const NewUser* firstUser) {
  Handle handle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  handle.Exec("BEGIN", QStringLiteral("Falha ao iniciar a criação do banco"));
  handle.Exec(kSchemaSql, QStringLiteral("Falha ao criar as tabelas"));
  if (withDemo) InsertDemoData(handle.Get());
  if (firstUser != nullptr) InsertUser(handle.Get(), *firstUser);
  handle.Exec("COMMIT", QStringLiteral("Falha ao gravar o banco de dados"));
}

}  // namespace

void CheckStorablePassword(const QString& password) {
  // A password is accepted only if two passes of the substitution give it back unchanged; a
  // password that comes back different is refused.
  if (TUtil::Criptografar(TUtil::Criptografar(password)) != password)
    throw EConvertError(QStringLiteral(
        "A senha tem caracteres que o ServerConfig.ini não consegue guardar. Use letras (com ou sem acento), "
        "dígitos, espaços internos e os sinais . , - _ ! @ # $ % & * + ?"));
}

void CheckCanCreate(const QString& path, bool replace) {
  if (path.isEmpty()) throw EConvertError(QStringLiteral("Informe o arquivo do banco de dados."));
  const QFileInfo target(path);
  // An existing path without replace is refused as existing even when it is a folder; EISDIR is
  // reported only when replace was asked for.
  if (target.exists() && !replace)
    throw EInOutError(QStringLiteral("O arquivo já existe: %1 (use --force para substituí-lo)").arg(path),
                      EEXIST);
  if (target.exists() && !target.isFile())
    throw EInOutError(QStringLiteral("O caminho não é um arquivo: %1").arg(path), EISDIR);
  if (!target.absoluteDir().exists())
    throw EInOutError(QStringLiteral("A pasta não existe: %1").arg(target.absolutePath()), ENOENT);
}

void CreateDatabase(const QString& path, const QString& password, bool withDemo, bool replace,
                    const NewUser* firstUser) {
  CheckCanCreate(path, replace);
  CheckStorablePassword(password);
  if (firstUser != nullptr) CheckNewUser(*firstUser);
  const QFileInfo target(path);

  // Built under a name of its own beside the target, so the rename replaces at once.
  QTemporaryFile scratch(target.absoluteFilePath() + QStringLiteral(".novo-XXXXXX"));
  if (!scratch.open())
    throw EInOutError(QStringLiteral("Não foi possível criar o arquivo em %1").arg(target.absolutePath()),
                      EACCES);
  // Closing keeps the empty file on disk under its unique name; SQLite takes a zero-length file as
  // a new database.
  scratch.close();
  const QString building = scratch.fileName();
  FillNewDatabase(building, withDemo, firstUser);
  if (!password.isEmpty()) db::SetDatabasePassword(building, QString(), password);

  // A journal left by the file replaced would be rolled into the new one.
  QFile::remove(target.absoluteFilePath() + QStringLiteral("-journal"));
  // rename(2) replaces the old file in one step; QFile::rename would refuse it.
  if (::rename(QFile::encodeName(building).constData(),
               QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    const int error = errno;
    throw EInOutError(QStringLiteral("Não foi possível gravar %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                      error);
  }
  // Auto-removal is turned off only after a successful rename. On any earlier throw the scratch
  // file is deleted with its object, and the target stays as it was.
  scratch.setAutoRemove(false);
}

bool HasPassword(const QString& path) {
  // The empty password is tried, so a file that opens without one gives false.
  return !AcceptsPassword(path, QString());
}

bool AcceptsPassword(const QString& path, const QString& password) {
  RequireExistingFile(path);
  Handle handle(path, SQLITE_OPEN_READONLY);
  return db::CheckDatabasePassword(CheckDatabase(handle, path).Get(), password);
}

void ChangePassword(const QString& path, const QString& currentPassword, const QString& newPassword) {
  RequireExistingFile(path);
  CheckStorablePassword(newPassword);
  {
    // The braces close this handle, which proves the file is a database, before the path is handed
    // to SetDatabasePassword.
    Handle handle(path, SQLITE_OPEN_READWRITE);
    CheckDatabase(handle, path);
  }
  db::SetDatabasePassword(path, currentPassword, newPassword);
}

}  // namespace admin
