#pragma once

// One SQLite handle on a file, closed on every way out, for the code that works on a
// database outside a connection: the full check, the password, backups, the admin tool.

#include <sqlite3.h>

#include <QFile>
#include <QString>

#include "platform/db/sqlite/SqliteErrors.h"
#include "platform/rtl/Exceptions.h"

namespace db::sqlite {

class Handle {
 public:
  // Raises EDatabaseError naming the file when it cannot be opened.
  Handle(const QString& path, int flags, int busyTimeoutMs = 5000) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      const QString reason = DescribeSqliteError(db_, rc);
      sqlite3_close_v2(db_);
      throw EDatabaseError(
          QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, reason));
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
  }
  ~Handle() { sqlite3_close_v2(db_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  sqlite3* Get() const { return db_; }

  // Runs statements without results; a failure raises EDatabaseError starting with what.
  void Exec(const char* sql, const QString& what) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
      throw EDatabaseError(QStringLiteral("%1: %2").arg(what, DescribeSqliteError(db_, rc)));
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace db::sqlite
