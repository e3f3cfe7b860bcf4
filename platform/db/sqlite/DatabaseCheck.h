#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/ExpectedTable.h"

struct sqlite3;

// What opening a database proves about the file, and the full check that takes longer.
namespace db {

// Cheap proof, at every open, that the file is a whole database with the tables given,
// in a time that does not grow with the data: the header (page size, the file as long
// as the pages it declares), the first page of every table and index, and the columns
// of the tables. Raises EDatabaseError ("... danificado ..." or the missing table or
// column). The handle must be open and not inside a transaction.
void CheckDatabaseShape(sqlite3* db, const QString& path, const std::vector<ExpectedTable>& tables);

// SQLite's full integrity check of every page and index ("" when the file is sound, else
// the first problems found). For the administration tool, the backup and an open after
// an unclean end; reads the whole file. A lock held elsewhere past the busy timeout
// raises the "bloqueado" error instead.
QString FullCheck(sqlite3* db);
// The same on a file, opened read-only for the check.
QString FullCheck(const QString& path);

// A rollback journal left by a program that ended in the middle of a write.
bool UncleanEndLeftJournal(const QString& path);

}  // namespace db
