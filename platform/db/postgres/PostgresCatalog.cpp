/*
 * Finds, for a result column, the table column it was read from: its table name, column name,
 * declared type and size, and whether it is a primary-key or identity column. It queries
 * pg_catalog once per table OID and caches the answer for the session; KeyColumnCount asks afresh
 * each time.
 */
#include "platform/db/postgres/PostgresCatalog.h"

#include "platform/db/postgres/PostgresSession.h"
#include "platform/db/postgres/PostgresValues.h"

namespace db::postgres {

const Catalog::Table& Catalog::Lookup(Oid table) {
  auto found = tables_.find(table);
  if (found != tables_.end()) return found->second;
  Parameters parameters;
  parameters.texts.push_back(QByteArray::number(table));
  parameters.nulls.push_back(false);
  // attnum > 0 skips system columns, and NOT attisdropped skips dropped columns. The left join to
  // the primary index keeps tables that have no primary key; their key flag comes out false.
  const Result result = session_.Exec(
      "SELECT c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity <> '', "
      "COALESCE(a.attnum = ANY(i.indkey), false) "
      "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
      "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = c.oid AND i.indisprimary "
      "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
      parameters);
  // The entry is created even when no rows come back, so an OID that names no table is cached as
  // empty and is not queried again.
  Table& entry = tables_[table];
  PGresult* r = result.get();
  for (int row = 0; row < PQntuples(r); ++row) {
    entry.name = QString::fromUtf8(PQgetvalue(r, row, 0));
    ResultColumn column;
    column.table = entry.name;
    column.origin = QString::fromUtf8(PQgetvalue(r, row, 2));
    column.name = column.origin;
    column.type = TypeFromDeclaration(QString::fromUtf8(PQgetvalue(r, row, 3)), &column.size);
    column.key = PQgetvalue(r, row, 5)[0] == 't';
    // Only an identity column that is also in the primary key counts as auto-increment.
    column.autoIncrement = column.key && PQgetvalue(r, row, 4)[0] == 't';
    if (column.autoIncrement) column.type = ftAutoInc;
    entry.columns[QByteArray(PQgetvalue(r, row, 1)).toInt()] = column;
  }
  return entry;
}

ResultColumn Catalog::Column(Oid table, int attribute) {
  if (table == InvalidOid || attribute <= 0) return {};
  const Table& entry = Lookup(table);
  const auto found = entry.columns.find(attribute);
  return found != entry.columns.end() ? found->second : ResultColumn{};
}

int Catalog::KeyColumnCount(const QString& quotedTable) {
  Parameters parameters;
  parameters.texts.push_back(quotedTable.toUtf8());
  parameters.nulls.push_back(false);
  const Result result = session_.Exec(
      "SELECT COALESCE((SELECT i.indnkeyatts FROM pg_catalog.pg_index i "
      "WHERE i.indrelid = to_regclass($1) AND i.indisprimary), 0)",
      parameters);
  return QByteArray(PQgetvalue(result.get(), 0, 0)).toInt();
}

}  // namespace db::postgres
