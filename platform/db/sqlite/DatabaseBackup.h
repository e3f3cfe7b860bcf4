#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Consistent copies of a SQLite database file taken while other processes write to it,
// through SQLite's online backup, each checked before it is kept. Copying the file with
// the file manager instead can catch a save half-written.
namespace db {

// Told the share of the copy done, 0 to 100.
using BackupProgress = std::function<void(int percent)>;

// Copies source into folder as "<name>-YYYYMMDD-HHMMSS<ext>" (with "-2", "-3", ... when
// that name is taken, so that two copies in one second never collide), readable by its
// owner only. The copy is built under a scratch name, passes integrity_check and only
// then gets its name; gives its path. Raises EDatabaseError or EInOutError.
QString BackupToFolder(const QString& source, const QString& folder, const BackupProgress& progress = {});

// The copies of source in folder, newest first.
QStringList BackupsOf(const QString& source, const QString& folder);

// Removes all but the newest keep copies of source in folder; gives those removed.
QStringList PruneBackups(const QString& source, const QString& folder, int keep);

// Empty when the file is a sound SQLite database; otherwise what is wrong with it.
QString IntegrityProblems(const QString& path);

// Replaces target with copy after checking copy's integrity. The current target, if
// any, is kept beside it as "<target>.antes-da-restauracao-YYYYMMDD-HHMMSS", whose path
// goes to setAside. A damaged copy changes nothing.
void RestoreBackup(const QString& copy, const QString& target, QString* setAside = nullptr);

}  // namespace db
