#pragma once

#include <QString>
#include <QStringList>

#include "tools/AdminCommands.h"

// backup and restore of a database file.
namespace admin {

int BackupCommand(const QStringList& words, Console& console);
int RestoreCommand(const QStringList& words, Console& console);

// Where copies go when no folder is given: the user's data folder, "copias/".
QString DefaultBackupFolder();

QString BackupUsageText();

}  // namespace admin
