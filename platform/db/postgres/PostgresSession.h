#pragma once

// One libpq connection, its errors in Portuguese and its reconnection: the engine's, and
// quorvel-admin's (tools/PgConnection), so that both connect and word failures alike.

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/postgres/PostgresEngine.h"

namespace db::postgres {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A statement's parameters in PostgreSQL's text form; a null entry is SQL NULL.
struct Parameters {
  std::vector<QByteArray> texts;
  std::vector<bool> nulls;
};

// Portuguese text for a failed statement (by SQLSTATE) or a lost connection.
QString ErrorMessage(const PGresult* result, PGconn* conn, const QString& where);
// Portuguese text for a connection that could not be opened.
QString ConnectMessage(PGconn* conn, const QString& where);

// A statement reused across runs, kept prepared on the server under a name of its own
// once it runs a second time; prepared again after a reconnection.
struct Prepared {
  QByteArray name;
  unsigned connection = 0;  // the connection it was prepared on, 0 for none
  int runs = 0;
};

class Session {
 public:
  // uri: postgresql://host:port/database?user=name (any libpq URI or key=value string).
  // An empty password leaves it to the URI, ~/.pgpass or PGPASSFILE. readOnly sessions
  // refuse every write. Raises EDatabaseError.
  Session(const QString& uri, const QString& password, bool readOnly);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs one statement. A connection found broken while no transaction is open is opened
  // again first; one lost during a read outside a transaction is opened again and the
  // read repeated. Inside a transaction a lost connection raises: the transaction died
  // with it. Raises EDatabaseError.
  // With prepared, a statement run more than once is parsed and planned once per
  // connection.
  Result Exec(const QByteArray& sql, const Parameters& parameters = {}, Prepared* prepared = nullptr);
  // Opens a write: BEGIN and the statements given are sent with the next statement, in
  // the same round trip (libpq's pipeline), so that a Post costs one less. A connection
  // found broken while idle is opened again first.
  void Begin(std::vector<QByteArray> opening);
  // True when the write opened by Begin never reached the server (nothing to end there);
  // forgets it.
  bool CancelBegin();
  // True while the write opened by Begin has sent nothing yet.
  bool BeginPending() const { return !opening_.empty(); }
  // The next statement, sent with the pending BEGIN, is followed by COMMIT in the same
  // round trip: the write is that one statement.
  void CommitWithNext() { committing_ = true; }
  // True when no statement took that COMMIT along (none ran since); clears the request.
  bool TakeCommitUnsent() { return std::exchange(committing_, false); }
  // The statement's server-side copy is released before the next statement.
  void Forget(const Prepared& prepared);
  // The columns a statement gives, without running it.
  Result Describe(const QByteArray& sql);

  // True inside a write the engine began, even when the connection has died since:
  // such a write must fail, never go on outside its transaction.
  bool InTransaction() const;
  void SetWriting(bool writing) { writing_ = writing; }
  // The URI without its password.
  const QString& Description() const { return description_; }
  PGconn* Handle() const { return conn_; }

 private:
  void ReviveIfIdleAndBroken();
  void Reset();
  Result Run(const QByteArray& sql, const std::vector<const char*>& values, Prepared* prepared);
  Result RunAfterBegin(const QByteArray& sql, const std::vector<const char*>& values, Prepared* prepared);
  void SendBegin();
  void ReleaseForgotten();
  [[noreturn]] void Raise(const PGresult* result);

  PGconn* conn_ = nullptr;
  bool writing_ = false;
  QString description_;
  unsigned connection_ = 1;  // counts reconnections: prepared statements die with a connection
  int names_ = 0;
  QByteArray forgotten_;             // DEALLOCATE statements still to send
  std::vector<QByteArray> opening_;  // BEGIN and its settings, until the next statement
  bool committing_ = false;          // COMMIT goes after the next statement
};

}  // namespace db::postgres
