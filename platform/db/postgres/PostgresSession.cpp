/*
 * Wraps one libpq connection. It opens the connection with fixed timeouts, keep-alives and session
 * settings, turns failures into Portuguese messages by SQLSTATE or by the connection's text, and
 * reconnects when the link dropped while idle. Exec is the common path: it revives an idle broken
 * connection and sends queued DEALLOCATEs. Run then executes the statement directly, or through a
 * named prepared statement from its second run on, or hands it to RunAfterBegin when Begin left an
 * opening pending. connection_ counts reconnections so each Prepared knows when to prepare again,
 * and writing_ keeps InTransaction true through a write whose connection has died.
 */
#include "platform/db/postgres/PostgresSession.h"

#include <poll.h>

#include <QUrl>
#include <QUrlQuery>
#include <cstring>
#include <utility>

#include "platform/rtl/Exceptions.h"

namespace db::postgres {

namespace {

QString Detail(PGconn* conn) {
  return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

QString LostMessage(const QString& where) {
  return QStringLiteral(
             "A conexão com o servidor do banco de dados (%1) foi perdida. Nada foi gravado; tente "
             "novamente.")
      .arg(where);
}

QString LockedMessage() {
  return QStringLiteral(
      "O banco de dados está bloqueado por outro usuário ou programa. Nada foi gravado; tente novamente "
      "em instantes.");
}

// The URI as logs may show it: without a password in the user part or the query.
QString WithoutPassword(const QString& uri) {
  // A key=value string has no scheme, so it takes the split branch below instead of being treated
  // as a URL.
  QUrl url(uri);
  if (!url.isValid() || url.scheme().isEmpty()) {
    // key=value form: drop password=...
    QStringList parts = uri.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Entries are split on blanks and any beginning with password= in any case is dropped:
    // "dbname=x password=s" becomes "dbname=x".
    parts.removeIf(
        [](const QString& p) { return p.startsWith(QLatin1String("password="), Qt::CaseInsensitive); });
    return parts.join(QLatin1Char(' '));
  }
  url.setPassword(QString());
  QUrlQuery query(url);
  query.removeAllQueryItems(QStringLiteral("password"));
  url.setQuery(query);
  return url.toString();
}

// Only the first six characters after trimming are compared, upper-cased, so "select" and "with ("
// both count. Exec repeats only such statements after a reconnection; an INSERT or UPDATE may
// already have run, so it is never repeated.
bool IsRead(const QByteArray& sql) {
  const QByteArray head = sql.trimmed().left(6).toUpper();
  return head.startsWith("SELECT") || head.startsWith("WITH") || head.startsWith("SHOW");
}

// Installed after every connect and reset, so server notices are dropped rather than printed by
// libpq's default processor.
void IgnoreNotice(void*, const char*) {}

}  // namespace

// The connection-loss test comes first, so a failure on a dead connection reads as lost whatever
// its SQLSTATE. result may be null, as when pipeline mode could not be entered; then the code is
// empty and the detail comes from the connection.
QString ErrorMessage(const PGresult* result, PGconn* conn, const QString& where) {
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const QString detail = primary != nullptr ? QString::fromUtf8(primary) : Detail(conn);
  const QByteArray code = state != nullptr ? QByteArray(state) : QByteArray();
  // 08P01 is a statement's own fault (a value missing for a marker), not the network's.
  if ((code.startsWith("08") && code != "08P01") || code == "57P01" || code == "57P02" || code == "57P03" ||
      PQstatus(conn) == CONNECTION_BAD)
    return LostMessage(where);
  // Lock timeout, deadlock and serialization failure all get the same "try again" text.
  if (code == "55P03" || code == "40P01" || code == "40001") return LockedMessage();
  if (code == "42P01") {
    const char* table = PQresultErrorField(result, PG_DIAG_TABLE_NAME);
    // Without a table field, the name is the text between the first pair of double quotes:
    // 'relation "pedidos" does not exist' gives pedidos.
    QString name = table != nullptr ? QString::fromUtf8(table) : detail.section(QLatin1Char('"'), 1, 1);
    return QStringLiteral("Tabela inexistente: %1").arg(name.isEmpty() ? detail : name);
  }
  if (code == "42703") return QStringLiteral("Coluna inexistente: %1").arg(detail);
  if (code == "42702") return QStringLiteral("Nome de coluna ambíguo: %1").arg(detail);
  // P0001: a trigger's RAISE, as SQLite's RAISE(ABORT) is a constraint.
  if (code.startsWith("23") || code == "P0001")
    return QStringLiteral("O banco de dados recusou a gravação por uma restrição: %1").arg(detail);
  if (code == "42601") return QStringLiteral("Erro de sintaxe no comando SQL (%1)").arg(detail);
  if (code == "53100")
    return QStringLiteral("Disco cheio: não foi possível gravar no banco de dados. Nada foi gravado.");
  if (code == "25006")
    return QStringLiteral("O banco de dados está somente para leitura; não é possível gravar (%1).")
        .arg(detail);
  if (code == "28P01" || code == "28000")
    return QStringLiteral("Usuário ou senha incorretos para o servidor do banco de dados (%1).").arg(where);
  if (code == "3D000") return QStringLiteral("O banco de dados não existe no servidor (%1).").arg(where);
  if (code.startsWith("22")) return QStringLiteral("Valor inválido para o banco de dados: %1").arg(detail);
  // Reached only here because 08P01 was excluded from the loss test above.
  if (code == "08P01") return QStringLiteral("Erro no comando SQL: %1").arg(detail);
  if (code.startsWith("42")) return QStringLiteral("Erro no comando SQL: %1").arg(detail);
  return QStringLiteral("Erro do banco de dados: %1").arg(detail);
}

// Matches words in both languages, checking authentication before a missing database. Anything
// else keeps the server's own text.
QString ConnectMessage(PGconn* conn, const QString& where) {
  // libpq keeps no SQLSTATE for a refused start-up; its text names the cause.
  const QString detail = Detail(conn);
  // The server words it in its own language (English or Portuguese).
  const auto has = [&detail](const char* text) {
    return detail.contains(QString::fromUtf8(text), Qt::CaseInsensitive);
  };
  if (has("password") || has("senha") || has("authentication failed") || has("autenticação"))
    return QStringLiteral("Usuário ou senha incorretos para o servidor do banco de dados (%1).").arg(where);
  if ((has("does not exist") && has("database")) || (has("não existe") && has("banco de dados")))
    return QStringLiteral("O banco de dados não existe no servidor (%1).").arg(where);
  return QStringLiteral("Não foi possível conectar ao servidor do banco de dados (%1): %2")
      .arg(where, detail);
}

Session::Session(const QString& uri, const QString& password, bool readOnly)
    : description_(WithoutPassword(uri)) {
  // Holds the whole URI under dbname. With expand_dbname set, libpq parses it, and keys after it
  // (including an explicit password) take precedence over the same settings inside the URI.
  const QByteArray dbname = uri.toUtf8();
  const QByteArray pass = password.toUtf8();
  // connect_timeout is in seconds and tcp_user_timeout in milliseconds: 10 and 10000 here.
  const QByteArray timeout = QByteArray::number(kTimeoutSeconds);
  const QByteArray userTimeout = QByteArray::number(kTimeoutSeconds * 1000);
  // A server that stops answering is found by keep-alives within the timeout.
  QByteArray options = "-c DateStyle=ISO -c standard_conforming_strings=on -c IntervalStyle=iso_8601";
  if (readOnly) options += " -c default_transaction_read_only=on";
  std::vector<const char*> keys = {
      "dbname",           "connect_timeout",  "keepalives",      "keepalives_idle", "keepalives_interval",
      "keepalives_count", "tcp_user_timeout", "client_encoding", "options",         "application_name"};
  // Keep-alives start after 3 s idle and are sent every 2 s, with 3 allowed to fail: a silent peer
  // is detected after about 3 + 2×3 = 9 s, within the 10 s timeout.
  std::vector<const char*> values = {dbname.constData(),
                                     timeout.constData(),
                                     "1",
                                     "3",
                                     "2",
                                     "3",
                                     userTimeout.constData(),
                                     "UTF8",
                                     options.constData(),
                                     "Quorvel"};
  // values holds pointers into pass and the other local arrays, which stay alive until
  // PQconnectdbParams returns.
  if (!password.isEmpty()) {
    keys.push_back("password");
    values.push_back(pass.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The final 1 tells libpq to expand dbname as a connection string.
  conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
  if (conn_ == nullptr)
    throw EDatabaseError(QStringLiteral("Memória insuficiente para conectar ao banco de dados."));
  if (PQstatus(conn_) != CONNECTION_OK) {
    // Built before PQfinish because it reads the connection's error text.
    const QString message = ConnectMessage(conn_, description_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw EDatabaseError(message);
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
}

Session::~Session() {
  PQfinish(conn_);
}

bool Session::InTransaction() const {
  if (writing_) return true;
  // ACTIVE counts too: a query is still in progress on the server.
  const PGTransactionStatusType status = PQtransactionStatus(conn_);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// poll with a zero timeout never blocks. A second pass lets a farewell read first be followed by
// the end of the stream. Notifications are freed so they do not pile up.
void Session::ReviveIfIdleAndBroken() {
  // A server restarted or a connection dropped while idle: the server's farewell or the
  // end of the stream is waiting to be read.
  for (int i = 0; i < 2 && PQstatus(conn_) == CONNECTION_OK; ++i) {
    pollfd fd{PQsocket(conn_), POLLIN, 0};
    if (fd.fd < 0 || poll(&fd, 1, 0) <= 0) break;
    PQconsumeInput(conn_);
    while (PGnotify* notify = PQnotifies(conn_)) PQfreemem(notify);
  }
  if (PQstatus(conn_) == CONNECTION_BAD) Reset();
}

void Session::Reset() {
  // PQreset reconnects with the same parameters. Raising connection_ makes every Prepared look
  // unprepared, queued DEALLOCATEs name statements that no longer exist, and a pending opening is
  // dropped.
  PQreset(conn_);
  ++connection_;
  forgotten_.clear();
  opening_.clear();
  if (PQstatus(conn_) != CONNECTION_OK) throw EDatabaseError(ConnectMessage(conn_, description_));
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
}

void Session::Raise(const PGresult* result) {
  throw EDatabaseError(ErrorMessage(result, conn_, description_));
}

Result Session::Run(const QByteArray& sql, const std::vector<const char*>& values, Prepared* prepared) {
  if (!opening_.empty()) return RunAfterBegin(sql, values, prepared);
  const int count = static_cast<int>(values.size());
  // The first run (runs becomes 1) goes unnamed through PQexecParams. From runs = 2 it is prepared
  // as "qN" once per connection_ value: after a Reset moves connection_ from 1 to 2, the statement
  // is prepared again under the same name.
  if (prepared == nullptr || ++prepared->runs < 2)
    return Result(PQexecParams(conn_, sql.constData(), count, nullptr, values.data(), nullptr, nullptr, 0));
  if (prepared->connection != connection_) {
    if (prepared->name.isEmpty()) prepared->name = "q" + QByteArray::number(++names_);
    Result made(PQprepare(conn_, prepared->name.constData(), sql.constData(), 0, nullptr));
    // A refused prepare is returned for Exec to raise. connection stays unchanged, so the next run
    // tries again.
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) return made;
    prepared->connection = connection_;
  }
  return Result(PQexecPrepared(conn_, prepared->name.constData(), count, values.data(), nullptr, nullptr, 0));
}

// BEGIN, its settings, the statement and, for a write of one statement, COMMIT in one
// round trip: the first failure is the answer (what follows it the server skips, so a
// refused statement is never committed); else the statement's result.
Result Session::RunAfterBegin(const QByteArray& sql, const std::vector<const char*>& values,
                              Prepared* prepared) {
  // Both are taken up front, so even a failed send leaves no stale BEGIN or COMMIT for a later
  // statement.
  const std::vector<QByteArray> opening = std::exchange(opening_, {});
  const bool committing = std::exchange(committing_, false);
  const int count = static_cast<int>(values.size());
  const bool named = prepared != nullptr && ++prepared->runs >= 2;
  const bool preparing = named && prepared->connection != connection_;
  if (named && prepared->name.isEmpty()) prepared->name = "q" + QByteArray::number(++names_);
  // The null Result makes Exec raise with the connection's own message.
  if (PQenterPipelineMode(conn_) == 0) return Result();
  bool sent = true;
  int queries = 0;
  for (const QByteArray& statement : opening) {
    sent = sent && PQsendQueryParams(conn_, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    ++queries;
  }
  // Indexes count the results to read: for BEGIN, SET LOCAL, prepare, statement and COMMIT,
  // queries ends at 5, with preparation = 2 and statement = 3.
  const int preparation = preparing ? queries : -1;
  if (preparing) {
    sent = sent && PQsendPrepare(conn_, prepared->name.constData(), sql.constData(), 0, nullptr);
    ++queries;
  }
  sent =
      sent &&
      (named
           ? PQsendQueryPrepared(conn_, prepared->name.constData(), count, values.data(), nullptr, nullptr, 0)
           : PQsendQueryParams(conn_, sql.constData(), count, nullptr, values.data(), nullptr, nullptr, 0));
  const int statement = queries++;
  if (committing) {
    sent = sent && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    ++queries;
  }
  sent = sent && PQpipelineSync(conn_);
  Result failure, last;
  for (int i = 0; sent && i < queries; ++i) {
    Result result(PQgetResult(conn_));
    if (!result) {
      sent = false;
      break;
    }
    while (PGresult* end = PQgetResult(conn_)) PQclear(end);  // each query's results end with a null
    const ExecStatusType status = PQresultStatus(result.get());
    // Prepared even when the statement then fails: preparing it again would be refused.
    if (i == preparation && status == PGRES_COMMAND_OK) prepared->connection = connection_;
    // Only the first failure is kept. Queries after it come back aborted and are ignored, so the
    // first failure is always the one reported.
    if (!failure && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      failure = std::move(result);
    else if (i == statement)
      last = std::move(result);
  }
  // The sync's result has to be read before pipeline mode can be left.
  if (sent) PQclear(PQgetResult(conn_));  // the sync's own result
  PQexitPipelineMode(conn_);
  // When the send failed with nothing recorded, failure is null and Exec raises from the
  // connection's text.
  if (!sent || failure) return failure;
  return last;
}

void Session::Begin(std::vector<QByteArray> opening) {
  if (!InTransaction()) ReviveIfIdleAndBroken();
  opening.insert(opening.begin(), QByteArray("BEGIN"));
  opening_ = std::move(opening);
}

bool Session::CancelBegin() {
  const bool pending = !opening_.empty();
  opening_.clear();
  return pending;
}

void Session::SendBegin() {
  // For the few calls that cannot go in a pipeline.
  for (const QByteArray& statement : std::exchange(opening_, {})) {
    Result result(PQexec(conn_, statement.constData()));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) Raise(result.get());
  }
}

void Session::Forget(const Prepared& prepared) {
  // Only a statement prepared on the current connection exists on the server. The entries end in
  // semicolons so they all go out in one PQexec.
  if (prepared.connection == connection_) forgotten_ += "DEALLOCATE " + prepared.name + ";";
}

void Session::ReleaseForgotten() {
  // Between transactions only, so that a refusal can spoil none.
  if (forgotten_.isEmpty() || PQtransactionStatus(conn_) != PQTRANS_IDLE) return;
  PQclear(PQexec(conn_, forgotten_.constData()));
  forgotten_.clear();
}

Result Session::Exec(const QByteArray& sql, const Parameters& parameters, Prepared* prepared) {
  // Judged before running, since a broken connection reports an unknown transaction status
  // afterwards.
  const bool idle = !InTransaction();
  if (idle) ReviveIfIdleAndBroken();
  ReleaseForgotten();
  // parameters.nulls must have at least as many entries as texts.
  std::vector<const char*> values(parameters.texts.size());
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = parameters.nulls[i] ? nullptr : parameters.texts[i].constData();
  Result result = Run(sql, values, prepared);
  ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  // Retried only for a read outside a transaction on a connection now broken. The repeat also
  // counts as a run: a Prepared whose first run failed this way is prepared on the new connection.
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && idle && PQstatus(conn_) == CONNECTION_BAD &&
      IsRead(sql)) {
    Reset();
    result = Run(sql, values, prepared);
    status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  }
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Raise(result.get());
  return result;
}

Result Session::Describe(const QByteArray& sql) {
  if (!InTransaction()) ReviveIfIdleAndBroken();
  // The pending opening goes out synchronously first, because prepare and describe do not run in
  // the pipeline here. The unnamed statement "" is replaced on each call.
  SendBegin();
  Result prepared(PQprepare(conn_, "", sql.constData(), 0, nullptr));
  if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
    if (!InTransaction() && PQstatus(conn_) == CONNECTION_BAD) {
      Reset();
      prepared.reset(PQprepare(conn_, "", sql.constData(), 0, nullptr));
    }
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) Raise(prepared.get());
  }
  Result description(PQdescribePrepared(conn_, ""));
  if (!description || PQresultStatus(description.get()) != PGRES_COMMAND_OK) Raise(description.get());
  return description;
}

}  // namespace db::postgres
