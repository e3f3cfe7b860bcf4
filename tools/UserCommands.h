#pragma once

#include <QString>
#include <QStringList>

#include "tools/AdminCommands.h"

// add-user, list-users and set-user-password: the people who log in to the program.
namespace admin {

int AddUserCommand(const QStringList& words, Console& console);
int ListUsersCommand(const QStringList& words, Console& console);
int SetUserPasswordCommand(const QStringList& words, Console& console);

// The database password, asked only when the file has one.
QString DatabasePasswordFor(const QString& path, Console& console);

QString UserUsageText();

}  // namespace admin
