#pragma once

#include <QList>
#include <QString>

struct sqlite3;

// The operators in the Users table: the people who log in to the program. Their
// passwords are kept as typed, as the login compares them; no message holds one.
namespace admin {

struct NewUser {
  QString login;
  QString nome;
  QString password;
};

struct UserRow {
  qint64 id = 0;
  QString login;
  QString nome;
};

// Refuses what the login window could never match: an empty login or one with blanks at
// either end, an empty password, texts over 255 characters.
void CheckNewUser(const NewUser& user);
// Refuses an empty password or one over 255 characters.
void CheckUserPassword(const QString& password);

// Inserts into the open database, inside the caller's transaction; a login already there
// (letter case aside) is refused.
void InsertUser(sqlite3* db, const NewUser& user);

// The same on a database file; databasePassword must be one the file accepts.
void AddUser(const QString& path, const QString& databasePassword, const NewUser& user);
QList<UserRow> ListUsers(const QString& path, const QString& databasePassword);
void ChangeUserPassword(const QString& path, const QString& databasePassword, const QString& login,
                        const QString& newPassword);
bool UserExists(const QString& path, const QString& databasePassword, const QString& login);

// Raises EDatabaseError unless the file is a database that accepts password.
void RequireDatabasePassword(const QString& path, const QString& password);

}  // namespace admin
