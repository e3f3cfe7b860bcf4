#include "platform/remote/PostgresRemoteTransport.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QLocale>
#include <vector>

#include "platform/remote/PostgresDialect.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Type ids of the server's built-in types (pg_type.oid), fixed since long ago.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

QString LibpqMessage(const pg_conn* conn) {
  return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

QString ResultMessage(const PGresult* result) {
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  return primary != nullptr ? QString::fromUtf8(primary)
                            : QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

// Values come as text (libpq's text format); the kinds a caller reads as numbers or flags
// become numbers or flags, everything else (numeric included, to keep its digits) text.
QVariant CellValue(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) return QVariant();
  const QByteArray text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
  switch (PQftype(result, column)) {
    case kBool:
      return text == "t";
    case kInt2:
    case kInt4:
    case kInt8:
      return QVariant::fromValue<qint64>(text.toLongLong());
    case kFloat4:
    case kFloat8:
      return QLocale::c().toDouble(QString::fromLatin1(text));
    default:
      return QString::fromUtf8(text);
  }
}

QByteArray Options(int statementTimeoutSeconds) {
  // search_path: the operators of schema dbo (LIKE on a number) are found unqualified.
  return QStringLiteral("-c search_path=dbo,public -c standard_conforming_strings=on -c statement_timeout=%1")
      .arg(statementTimeoutSeconds * 1000)
      .toUtf8();
}

}  // namespace

PostgresRemoteTransport::PostgresRemoteTransport(const Settings& settings, const QString& catalog) {
  if (settings.uri.trimmed().isEmpty())
    throw EDatabaseError(
        QStringLiteral("Informe o endereço do banco remoto (postgresql://SERVIDOR:PORTA/%1?user=...)")
            .arg(catalog));
  const QByteArray uri = settings.uri.toUtf8();
  const QByteArray password = settings.password.toUtf8();
  const QByteArray timeout = QByteArray::number(std::max(2, settings.connectTimeoutSeconds));
  const QByteArray options = Options(std::max(1, settings.statementTimeoutSeconds));
  // The URI comes first: the settings after it take its place where both name one.
  std::vector<const char*> keys = {"dbname", "connect_timeout", "options", "client_encoding",
                                   "application_name"};
  std::vector<const char*> values = {uri.constData(), timeout.constData(), options.constData(), "UTF8",
                                     "quorvel-remoto"};
  if (!password.isEmpty()) {
    keys.push_back("password");
    values.push_back(password.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
  if (conn_ == nullptr) throw EDatabaseError(QStringLiteral("Sem memória para conectar ao banco remoto"));
  if (PQstatus(conn_) != CONNECTION_OK) {
    const QString message = LibpqMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw EDatabaseError(QStringLiteral("Não foi possível conectar ao banco remoto: %1").arg(message));
  }
  const QString database = QString::fromUtf8(PQdb(conn_));
  if (database != catalog) {
    PQfinish(conn_);
    conn_ = nullptr;
    throw EDatabaseError(
        QStringLiteral("O banco remoto precisa ser o banco \"%1\" (o endereço aponta para \"%2\")")
            .arg(catalog, database));
  }
}

PostgresRemoteTransport::~PostgresRemoteTransport() {
  PQfinish(conn_);
}

RemoteResult PostgresRemoteTransport::Query(const QString& sql) {
  try {
    return Run(sql);
  } catch (const EDatabaseError&) {
    // A read on a connection the server dropped (restarted) is safe to send again, once.
    if (PQstatus(conn_) == CONNECTION_OK) throw;
  }
  return Run(sql);
}

void PostgresRemoteTransport::Execute(const QString& sql) {
  // A write is never sent twice: it may have arrived before the connection broke.
  Run(sql);
}

RemoteResult PostgresRemoteTransport::Run(const QString& sql) {
  // libpq takes the text up to its first NUL: the rest would be lost without a word.
  if (sql.contains(QChar(0))) throw EDatabaseError(QStringLiteral("O comando remoto tem um caractere nulo"));
  // A connection dropped since the last statement (server restarted) is made again once.
  if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK)
    throw EDatabaseError(QStringLiteral("Conexão com o banco remoto perdida: %1").arg(LibpqMessage(conn_)));

  const QByteArray text = remote::TranslateForPostgres(sql).toUtf8();
  if (PQsendQuery(conn_, text.constData()) == 0)
    throw EDatabaseError(
        QStringLiteral("Falha ao enviar o comando ao banco remoto: %1").arg(LibpqMessage(conn_)));

  RemoteResult result;
  bool haveResult = false;
  QString failure;
  // Every result is read, also after a failure, so the connection is ready for the next.
  while (PGresult* raw = PQgetResult(conn_)) {
    ResultPtr current(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_TUPLES_OK && !haveResult && failure.isEmpty()) {
      haveResult = true;
      const int columns = PQnfields(raw);
      for (int c = 0; c < columns; ++c) result.Columns << QString::fromUtf8(PQfname(raw, c));
      const int rows = PQntuples(raw);
      result.Rows.reserve(static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) row.push_back(CellValue(raw, r, c));
        result.Rows.push_back(std::move(row));
      }
    } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY &&
               failure.isEmpty()) {
      failure = ResultMessage(raw);
    }
  }
  if (failure.isEmpty() && PQstatus(conn_) != CONNECTION_OK) failure = LibpqMessage(conn_);
  if (!failure.isEmpty()) throw EDatabaseError(QStringLiteral("Erro no banco remoto: %1").arg(failure));
  return result;
}

std::shared_ptr<IRemoteTransport> MakePostgresRemoteTransport(
    const PostgresRemoteTransport::Settings& settings) {
  return std::make_shared<PostgresRemoteTransport>(settings);
}
