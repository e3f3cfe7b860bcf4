#include "tools/PgConnection.h"

#include <libpq-fe.h>

#include <memory>

#include "platform/rtl/Exceptions.h"

namespace admin {

namespace {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

QString ConnectionMessage(const pg_conn* conn) {
  return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// The server's words for a failed statement, or libpq's when the connection broke.
void Check(pg_conn* conn, const PGresult* result) {
  const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return;
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const QString message = primary != nullptr ? QString::fromUtf8(primary) : ConnectionMessage(conn);
  throw EDatabaseError(QStringLiteral("O servidor recusou o comando: %1").arg(message));
}

struct Parameters {
  explicit Parameters(const std::vector<PgParam>& params) {
    values.reserve(params.size());
    for (const PgParam& p : params) values.push_back(p ? p->constData() : nullptr);
  }
  int Count() const { return static_cast<int>(values.size()); }
  std::vector<const char*> values;
};

}  // namespace

bool IsServerUri(const QString& target) {
  return target.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
         target.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

PgConnection::PgConnection(const QString& uri, const QString& password) {
  if (!IsServerUri(uri))
    throw EConvertError(
        QStringLiteral("Endereço de servidor inválido: %1 (use postgresql://SERVIDOR:PORTA/BANCO?user=...)")
            .arg(uri));
  const QByteArray dbname = uri.toUtf8();
  const QByteArray secret = password.toUtf8();
  std::vector<const char*> keys = {"dbname", "connect_timeout", "client_encoding", "application_name"};
  std::vector<const char*> values = {dbname.constData(), "10", "UTF8", "quorvel-admin"};
  if (!secret.isEmpty()) {
    keys.push_back("password");
    values.push_back(secret.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
  if (conn_ == nullptr) throw EDatabaseError(QStringLiteral("Sem memória para conectar ao servidor."));
  if (PQstatus(conn_) != CONNECTION_OK) {
    const QString message = ConnectionMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw EDatabaseError(QStringLiteral("Não foi possível conectar ao servidor: %1").arg(message));
  }
  // Backslashes in literals of the schema are plain characters, whatever the server says.
  Exec(QStringLiteral("SET standard_conforming_strings = on"));
}

PgConnection::~PgConnection() {
  PQfinish(conn_);
}

void PgConnection::Exec(const QString& sql) {
  ResultPtr result(PQexec(conn_, sql.toUtf8().constData()));
  Check(conn_, result.get());
}

std::vector<std::vector<std::optional<QString>>> PgConnection::Query(const QString& sql,
                                                                     const std::vector<PgParam>& params) {
  const Parameters p(params);
  ResultPtr result(PQexecParams(conn_, sql.toUtf8().constData(), p.Count(), nullptr, p.values.data(), nullptr,
                                nullptr, 0));
  Check(conn_, result.get());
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
  if (rows.empty() || rows.front().empty() || !rows.front().front()) return QString();
  return *rows.front().front();
}

void PgConnection::Prepare(const QByteArray& name, const QString& sql, int parameters) {
  ResultPtr result(PQprepare(conn_, name.constData(), sql.toUtf8().constData(), parameters, nullptr));
  Check(conn_, result.get());
}

void PgConnection::RunPrepared(const QByteArray& name, const std::vector<PgParam>& params) {
  const Parameters p(params);
  ResultPtr result(PQexecPrepared(conn_, name.constData(), p.Count(), p.values.data(), nullptr, nullptr, 0));
  Check(conn_, result.get());
}

void PgConnection::Rollback() noexcept {
  PQclear(PQexec(conn_, "ROLLBACK"));
}

QString PgConnection::Database() const {
  return QString::fromUtf8(PQdb(conn_));
}

}  // namespace admin
