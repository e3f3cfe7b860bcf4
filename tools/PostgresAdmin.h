#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <vector>

// The shop's database on a PostgreSQL server: its tables, its users and the copy of a
// shop's SQLite file into it. Each operation runs in one transaction on one connection:
// it is all done or nothing is. Every failure raises an exception of platform/rtl with a
// Portuguese message; no message holds a password.
namespace admin {

struct NewUser;
struct UserRow;

// A line of progress for the person waiting ("Clientes: 8 linhas").
using Progress = std::function<void(const QString&)>;

struct CopiedTable {
  QString table;
  qint64 rows = 0;
  qint64 nextId = 0;  // the id the next insert gets
};

// Copies the five tables of the SQLite file (which accepts filePassword) into the server
// database, ids kept, each identity moved past the highest id the file ever gave. The
// tables are created when the database has none of them; a database that already holds
// rows in them, or only some of them, is refused. Row counts and currency totals are
// compared at the end; a difference undoes everything.
std::vector<CopiedTable> MigrateToServer(const QString& file, const QString& filePassword, const QString& uri,
                                         const QString& serverPassword, const Progress& progress = {});

// The five tables on an empty server database, with the demonstration rows (withDemo)
// and/or a first user.
void CreateServerDatabase(const QString& uri, const QString& serverPassword, bool withDemo,
                          const NewUser* firstUser, const Progress& progress = {});

// Adds a user to the Users table of the server database; a login already there (letter
// case aside) is refused.
void AddServerUser(const QString& uri, const QString& serverPassword, const NewUser& user);
bool ServerUserExists(const QString& uri, const QString& serverPassword, const QString& login);
// The users as the file's list shows them, ordered by login; never their passwords.
QList<UserRow> ListServerUsers(const QString& uri, const QString& serverPassword);
// Whether a user has this login, letter case aside, as the file's commands match it.
bool ServerLoginExists(const QString& uri, const QString& serverPassword, const QString& login);
// Gives the user with this login (letter case aside) a new password, under the same rules as
// on a file.
void ChangeServerUserPassword(const QString& uri, const QString& serverPassword, const QString& login,
                              const QString& newPassword);

// Raises EDatabaseError unless the server takes the login.
void RequireServerLogin(const QString& uri, const QString& serverPassword);
// Raises EDatabaseError unless the server takes the login and the database holds the
// Users table.
void RequireServerDatabase(const QString& uri, const QString& serverPassword);

}  // namespace admin
