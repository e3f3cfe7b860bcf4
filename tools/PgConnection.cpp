/*
 * Runs quorvel-admin's statements against PostgreSQL through one db::postgres::Session made in the
 * constructor. Exec sends plain text. Query and Scalar send one statement with text parameters and
 * return the cells as text. Prepare and RunPrepared reuse a named statement on the same session.
 * Every result passes through Check, which turns anything but a success status into
 * EDatabaseError.
 */
#include "tools/PgConnection.h"

#include <libpq-fe.h>

#include "platform/db/EngineFactory.h"
#include "platform/db/postgres/PostgresSession.h"
#include "platform/rtl/Exceptions.h"

namespace admin {

namespace {

// The server's refusal in the program's words, or the lost connection's.
void Check(const db::postgres::Session& session, const PGresult* result) {
  // libpq gives a null result when it could not build one, such as when out of memory or the
  // connection is broken; that counts as a fatal error.
  const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  // An empty query is accepted, so a text with no statement passes.
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return;
  throw EDatabaseError(QStringLiteral("O servidor recusou o comando: %1")
                           .arg(db::postgres::ErrorMessage(result, session.Handle(), session.Description())));
}

struct Parameters {
  explicit Parameters(const std::vector<PgParam>& params) {
    values.reserve(params.size());
    // These are pointers into the caller's byte arrays, valid only while params lives. A null
    // pointer is how libpq receives NULL.
    for (const PgParam& p : params) values.push_back(p ? p->constData() : nullptr);
  }
  int Count() const { return static_cast<int>(values.size()); }
  std::vector<const char*> values;
};

}  // namespace

bool IsServerUri(const QString& target) {
  return db::IsPostgresUri(target);
}

PgConnection::PgConnection(const QString& uri, const QString& password) {
  if (!IsServerUri(uri))
    throw EConvertError(
        QStringLiteral("Endereço de servidor inválido: %1 (use postgresql://SERVIDOR:PORTA/BANCO?user=...)")
            .arg(uri));
  try {
    // A connection failure is rewrapped with a leading message; other exceptions pass unchanged.
    session_ = std::make_unique<db::postgres::Session>(uri, password, false);
  } catch (const EDatabaseError& e) {
    throw EDatabaseError(QStringLiteral("Não foi possível conectar ao servidor: %1").arg(e.Message()));
  }
}

PgConnection::~PgConnection() = default;

void PgConnection::Exec(const QString& sql) {
  // PQexec accepts several statements separated by semicolons, unlike PQexecParams below, which
  // takes exactly one.
  const db::postgres::Result result(PQexec(session_->Handle(), sql.toUtf8().constData()));
  Check(*session_, result.get());
}

std::vector<std::vector<std::optional<QString>>> PgConnection::Query(const QString& sql,
                                                                     const std::vector<PgParam>& params) {
  const Parameters p(params);
  // No parameter types are given, so the server infers them; parameters and results travel as
  // text.
  const db::postgres::Result result(PQexecParams(session_->Handle(), sql.toUtf8().constData(), p.Count(),
                                                 nullptr, p.values.data(), nullptr, nullptr, 0));
  Check(*session_, result.get());
  std::vector<std::vector<std::optional<QString>>> rows;
  const int columns = PQnfields(result.get());
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    std::vector<std::optional<QString>> row;
    for (int c = 0; c < columns; ++c)
      row.push_back(PQgetisnull(result.get(), r, c)
                        ? std::nullopt
                        : std::optional(QString::fromUtf8(PQgetvalue(result.get(), r, c))));
    rows.push_back(std::move(row));
  }
  return rows;
}

QString PgConnection::Scalar(const QString& sql, const std::vector<PgParam>& params) {
  const auto rows = Query(sql, params);
  // No row, no column and a NULL cell all give the empty text, as does an empty value.
  if (rows.empty() || rows.front().empty() || !rows.front().front()) return QString();
  return *rows.front().front();
}

void PgConnection::Prepare(const QByteArray& name, const QString& sql, int parameters) {
  const db::postgres::Result result(
      PQprepare(session_->Handle(), name.constData(), sql.toUtf8().constData(), parameters, nullptr));
  Check(*session_, result.get());
}

// name must have been prepared earlier on this same connection.
void PgConnection::RunPrepared(const QByteArray& name, const std::vector<PgParam>& params) {
  const Parameters p(params);
  const db::postgres::Result result(
      PQexecPrepared(session_->Handle(), name.constData(), p.Count(), p.values.data(), nullptr, nullptr, 0));
  Check(*session_, result.get());
}

void PgConnection::Rollback() noexcept {
  // The result is cleared unchecked, because a failure here has nothing to report and the method
  // cannot throw.
  PQclear(PQexec(session_->Handle(), "ROLLBACK"));
}

QString PgConnection::Database() const {
  return QString::fromUtf8(PQdb(session_->Handle()));
}

}  // namespace admin
