/*
 * Runs one PostgreSQL statement through the session and serves its rows through the engine's
 * Command interface. Bind collects the parameters as text. The first Step executes the statement
 * through the session (which also prepares it) and keeps the whole result, so cells are read by
 * row index. Reset drops that result, so the next Step runs the statement again with the current
 * parameters. Column shapes come from the result when there is one, otherwise from a single cached
 * describe, merged with the Catalog's table column.
 */
#include "platform/db/postgres/PostgresCommand.h"

#include "platform/db/JetDialect.h"
#include "platform/db/postgres/PostgresCatalog.h"
#include "platform/db/postgres/PostgresValues.h"
#include "platform/rtl/Exceptions.h"

namespace db::postgres {

namespace {
constexpr unsigned kNumericOid = 1700;
}  // namespace

PostgresCommand::PostgresCommand(Session& session, Catalog& catalog, const QString& sql, bool* inserted)
    : session_(session), catalog_(catalog), sql_(sql.toUtf8()), inserted_(inserted) {
  // Only the first word is checked: any INSERT sets the engine's inserted flag when it runs.
  isInsert_ = sql_.trimmed().left(6).toUpper() == "INSERT";
}

PostgresCommand::~PostgresCommand() {
  session_.Forget(prepared_);
}

void PostgresCommand::Bind(int index, const Value& value, TFieldType type) {
  if (index < 1 || index > 65535)
    throw EDatabaseError(QStringLiteral("Parâmetro %1 fora do comando SQL.").arg(index));
  const size_t at = static_cast<size_t>(index - 1);
  // Binding a later marker first grows both lists with null entries, so markers left unbound in
  // between are sent as NULL.
  if (parameters_.texts.size() <= at) {
    parameters_.texts.resize(at + 1);
    parameters_.nulls.resize(at + 1, true);
  }
  parameters_.nulls[at] = value.isNull;
  parameters_.texts[at] = value.isNull ? QByteArray() : WriteText(value, type);
}

bool PostgresCommand::Step() {
  if (!result_) {
    result_ = session_.Exec(sql_, parameters_, &prepared_);
    row_ = -1;
    if (isInsert_ && inserted_ != nullptr) *inserted_ = true;
  }
  // After the last row, row_ stays at the row count, so further Steps keep answering false. With
  // no rows, the first Step already gives false.
  if (row_ + 1 >= PQntuples(result_.get())) {
    row_ = PQntuples(result_.get());
    return false;
  }
  ++row_;
  return true;
}

void PostgresCommand::Reset() {
  result_.reset();
  row_ = -1;
}

PGresult* PostgresCommand::Shape() {
  if (result_) return result_.get();
  if (!description_) description_ = session_.Describe(sql_);
  return description_.get();
}

int PostgresCommand::ColumnCount() {
  return PQnfields(Shape());
}

ResultColumn PostgresCommand::Column(int column) {
  PGresult* shape = Shape();
  ResultColumn result = catalog_.Column(PQftable(shape, column), PQftablecol(shape, column));
  result.name = QString::fromUtf8(PQfname(shape, column));
  // Messages name the table as the program wrote it (OrdensServico, not ordensservico).
  if (!writtenTable_) writtenTable_ = jet::ParseSource(QString::fromUtf8(sql_)).table;
  if (!result.table.isEmpty() && result.table.compare(*writtenTable_, Qt::CaseInsensitive) == 0)
    result.table = *writtenTable_;
  return result;
}

std::string_view PostgresCommand::Text(int column) const {
  return std::string_view(PQgetvalue(result_.get(), row_, column),
                          static_cast<size_t>(PQgetlength(result_.get(), row_, column)));
}

TFieldType PostgresCommand::ValueKind(int column) const {
  if (IsNull(column)) return ftUnknown;
  return ExpressionKind(column);
}

TFieldType PostgresCommand::ExpressionKind(int column) const {
  // A numeric without precision and scale (a literal, a sum, a quotient) is no currency
  // column: read as currency it would lose every decimal after the fourth. The file
  // gives such values as doubles too.
  const unsigned oid = PQftype(result_.get(), column);
  // For example, sum(price) over numeric has typmod -1 and reads as ftFloat, while a numeric(12,4)
  // column goes on to KindOfType.
  if (oid == kNumericOid && PQfmod(result_.get(), column) < 0) return ftFloat;
  return KindOfType(oid);
}

Value PostgresCommand::Read(int column, TFieldType type) const {
  if (IsNull(column)) return Value::Null();
  // When the requested kind is unknown, the result's own type is used instead, as for an
  // expression.
  if (type == ftUnknown) type = ExpressionKind(column);
  return ReadText(Text(column), type);
}

void PostgresCommand::Load(int column, TFieldType type, RowStore& store, int row) const {
  // A null leaves the store's cell untouched, and that cell is null on a freshly appended row.
  if (IsNull(column)) return;
  LoadText(Text(column), type, store, row, column);
}

}  // namespace db::postgres
