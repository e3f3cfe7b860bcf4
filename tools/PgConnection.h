#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace db::postgres {
class Session;
}

// One connection of quorvel-admin to a PostgreSQL server: the program's own session
// (db::postgres::Session: timeouts, keep-alives, ISO dates, its Portuguese texts). Values
// always travel as parameters, never inside the statement text. Every failure raises
// EDatabaseError in Portuguese; no message holds a password.
namespace admin {

// A parameter in libpq's text form; nullopt is NULL.
using PgParam = std::optional<QByteArray>;

class PgConnection {
 public:
  // uri: postgresql://HOST:PORT/BANCO?user=...; an empty password leaves it to libpq
  // (~/.pgpass or PGPASSFILE).
  PgConnection(const QString& uri, const QString& password);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs statements without parameters (several may be given at once).
  void Exec(const QString& sql);
  // The rows of one statement, each cell as text (a NULL as an empty optional).
  std::vector<std::vector<std::optional<QString>>> Query(const QString& sql,
                                                         const std::vector<PgParam>& params = {});
  // The first cell of the first row, or an empty text.
  QString Scalar(const QString& sql, const std::vector<PgParam>& params = {});

  // A statement run many times with different parameters.
  void Prepare(const QByteArray& name, const QString& sql, int parameters);
  void RunPrepared(const QByteArray& name, const std::vector<PgParam>& params);

  QString Database() const;
  // Ends an open transaction, undoing it; a connection already broken has undone it.
  void Rollback() noexcept;

 private:
  std::unique_ptr<db::postgres::Session> session_;
};

// Whether a --db or database argument names a PostgreSQL server: as the program decides.
bool IsServerUri(const QString& target);

}  // namespace admin
