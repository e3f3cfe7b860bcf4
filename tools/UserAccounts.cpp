/*
 * Validates and stores the program's operator accounts in a SQLite file's Users table. The local
 * Statement class prepares SQL, binds each text as UTF-8 to positional parameters, steps it and
 * finalises it. OpenDatabase refuses a password the file does not accept before opening the file
 * for reading and writing. Each public function checks its input first, then opens the file, then
 * runs its statement; AddUser wraps InsertUser in a write transaction.
 */
#include "tools/UserAccounts.h"

#include <sqlite3.h>

#include "platform/db/sqlite/SqliteErrors.h"
#include "platform/rtl/Exceptions.h"
#include "tools/AdminDatabase.h"
#include "tools/SqliteHandle.h"

namespace admin {

namespace {

// The limit is counted in QString units and applies to login, name and password alike.
constexpr qsizetype kMaxText = 255;

// One statement with its texts bound, finalised on every way out.
class Statement {
 public:
  // Parameters are numbered from 1, so texts[0] binds to the first ?. A failed prepare or bind
  // throws from here.
  Statement(sqlite3* db, const char* sql, const QStringList& texts) : db_(db) {
    if (const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); rc != SQLITE_OK) Fail(rc);
    for (int i = 0; i < texts.size(); ++i) {
      const QByteArray utf8 = texts.at(i).toUtf8();
      const int rc =
          sqlite3_bind_text(stmt_, i + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) Fail(rc);
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // True while a row is ready, false once the statement is done; any other result throws.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc);
    return rc == SQLITE_ROW;
  }
  qint64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  // A NULL column gives a null pointer, which reads as an empty QString.
  QString Text(int column) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)));
  }

 private:
  [[noreturn]] void Fail(int rc) const {
    throw EDatabaseError(
        QStringLiteral("Falha na tabela de usuários: %1").arg(db::DescribeSqliteError(db_, rc)));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

bool LoginTaken(sqlite3* db, const QString& login) {
  // SQLite's NOCASE folds only ASCII letters, so "Ana" matches "ana" but accented letters must
  // match exactly.
  Statement find(db, "SELECT count(*) FROM Users WHERE login = ? COLLATE NOCASE", {login});
  find.Step();
  return find.Int(0) > 0;
}

// An open database that accepts password, for reading and writing.
class OpenDatabase {
 public:
  OpenDatabase(const QString& path, const QString& password)
      : handle_(Checked(path, password), SQLITE_OPEN_READWRITE) {}
  sqlite3* Get() const { return handle_.Get(); }
  SqliteHandle& Handle() { return handle_; }

 private:
  static const QString& Checked(const QString& path, const QString& password) {
    RequireDatabasePassword(path, password);
    return path;
  }
  SqliteHandle handle_;
};

}  // namespace

void RequireDatabasePassword(const QString& path, const QString& password) {
  if (!AcceptsPassword(path, password))
    throw EDatabaseError(QStringLiteral("A senha informada não abre o banco de dados %1").arg(path));
}

void CheckUserPassword(const QString& password) {
  if (password.isEmpty()) throw EConvertError(QStringLiteral("A senha do usuário não pode ser vazia."));
  if (password.size() > kMaxText)
    throw EConvertError(QStringLiteral("A senha do usuário passa de %1 caracteres.").arg(kMaxText));
}

void CheckNewUser(const NewUser& user) {
  // A trimmed() result that differs from the login means blanks at one end, so " ana" and "ana "
  // are refused.
  if (user.login.isEmpty() || user.login.trimmed() != user.login)
    throw EConvertError(QStringLiteral("O login não pode ser vazio nem começar ou terminar com espaço."));
  if (user.login.size() > kMaxText || user.nome.size() > kMaxText)
    throw EConvertError(QStringLiteral("O login e o nome podem ter até %1 caracteres.").arg(kMaxText));
  CheckUserPassword(user.password);
}

void InsertUser(sqlite3* db, const NewUser& user) {
  // Checked again because callers may reach InsertUser directly.
  CheckNewUser(user);
  if (LoginTaken(db, user.login))
    throw EDatabaseError(QStringLiteral("Já existe um usuário com o login %1.").arg(user.login));
  Statement insert(db, "INSERT INTO Users (login, nome, password) VALUES (?, ?, ?)",
                   {user.login, user.nome.isEmpty() ? user.login : user.nome, user.password});
  insert.Step();
}

void AddUser(const QString& path, const QString& databasePassword, const NewUser& user) {
  CheckNewUser(user);
  OpenDatabase db(path, databasePassword);
  // IMMEDIATE takes the write lock before the login check, so another writer cannot insert the
  // same login between the check and the insert.
  db.Handle().Exec("BEGIN IMMEDIATE", QStringLiteral("O banco de dados está ocupado"));
  InsertUser(db.Get(), user);
  db.Handle().Exec("COMMIT", QStringLiteral("Falha ao gravar o usuário"));
}

QList<UserRow> ListUsers(const QString& path, const QString& databasePassword) {
  OpenDatabase db(path, databasePassword);
  Statement list(db.Get(), "SELECT id, login, nome FROM Users ORDER BY login", {});
  QList<UserRow> rows;
  while (list.Step()) rows.append({list.Int(0), list.Text(1), list.Text(2)});
  return rows;
}

bool UserExists(const QString& path, const QString& databasePassword, const QString& login) {
  OpenDatabase db(path, databasePassword);
  // Matches the login exactly, letter case included.
  Statement find(db.Get(), "SELECT count(*) FROM Users WHERE login = ?", {login});
  find.Step();
  return find.Int(0) > 0;
}

void ChangeUserPassword(const QString& path, const QString& databasePassword, const QString& login,
                        const QString& newPassword) {
  CheckUserPassword(newPassword);
  OpenDatabase db(path, databasePassword);
  Statement update(db.Get(), "UPDATE Users SET password = ? WHERE login = ?", {newPassword, login});
  update.Step();
  // sqlite3_changes counts the rows changed by the last statement; zero means no login matched.
  if (sqlite3_changes(db.Get()) == 0)
    throw EDatabaseError(QStringLiteral("Usuário não encontrado: %1").arg(login));
}

}  // namespace admin
