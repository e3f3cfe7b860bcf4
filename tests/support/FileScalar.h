#pragma once

// One value of a query on a database file, read straight through SQLite, as another
// program would read it; "<erro>" when the file or the query fails.

#include <sqlite3.h>

#include <QFile>
#include <QString>

namespace testsupport {

inline QString FileScalar(const QString& path, const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  QString value = QStringLiteral("<erro>");
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

}  // namespace testsupport
