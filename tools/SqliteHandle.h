#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

#include "platform/db/SqliteErrors.h"
#include "platform/rtl/Exceptions.h"

namespace admin {

// One SQLite handle of the administration tool, closed on every way out. Failures raise
// EDatabaseError with the Portuguese message given and SQLite's detail.
class SqliteHandle {
 public:
  SqliteHandle(const QString& path, int flags) {
    const QByteArray file = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK)
      throw EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                               .arg(path, db::DescribeSqliteError(db_, rc)));
    sqlite3_busy_timeout(db_, 5000);
  }
  ~SqliteHandle() { sqlite3_close_v2(db_); }
  SqliteHandle(const SqliteHandle&) = delete;
  SqliteHandle& operator=(const SqliteHandle&) = delete;

  sqlite3* Get() const { return db_; }

  void Exec(const char* sql, const QString& what) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
      throw EDatabaseError(QStringLiteral("%1: %2").arg(what, db::DescribeSqliteError(db_, rc)));
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace admin
