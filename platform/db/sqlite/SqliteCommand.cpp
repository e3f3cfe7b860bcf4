/*
 * Implements the engine's Command contract over one prepared SQLite statement: binding, stepping,
 * describing columns and reading the row that the last Step left current. Column reports the name,
 * source table and column and declared type, then marks primary keys and self-numbering keys from
 * the table's metadata. Load and LoadRow copy cells into a RowStore, putting the usual storage
 * classes straight in and sending mismatches through ReadColumn.
 */
#include "platform/db/sqlite/SqliteCommand.h"

namespace db::sqlite {

namespace {

QString Utf8(const char* text) {
  // A null name, such as the table of an expression column, becomes an empty string, which Column
  // tests with isEmpty.
  return text != nullptr ? QString::fromUtf8(text) : QString();
}

// Reads column c of the current row into the snapshot in the column's own form. The
// usual cases go straight in; the odd ones (a text in a number column) take the long way.
inline void LoadCell(sqlite3_stmt* stmt, int c, TFieldType type, int row, RowStore& store) {
  const int kind = sqlite3_column_type(stmt, c);
  // A NULL cell makes no Set call on the store.
  if (kind == SQLITE_NULL) return;
  switch (type) {
    case ftWideString: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      // The byte count is read after sqlite3_column_text, so it is the length of the UTF-8 text.
      store.SetUtf8(row, c, std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
      return;
    }
    case ftAutoInc:
    case ftInteger:
      if (kind == SQLITE_INTEGER) return store.SetInt(row, c, sqlite3_column_int64(stmt, c));
      break;
    case ftBoolean:
      // True is stored as -1 and false as 0; for example, a stored 5 becomes -1.
      if (kind == SQLITE_INTEGER) return store.SetInt(row, c, sqlite3_column_int64(stmt, c) != 0 ? -1 : 0);
      break;
    case ftFloat:
      // Both INTEGER and REAL values go through sqlite3_column_double; only text takes the long
      // way.
      if (kind != SQLITE_TEXT) return store.SetFloat(row, c, sqlite3_column_double(stmt, c));
      break;
    case ftBCD:
      if (kind == SQLITE_FLOAT)
        return store.SetInt(row, c, CurrencyRawFromDouble(sqlite3_column_double(stmt, c)));
      break;
    case ftDateTime:
      if (kind == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        TDateTime value;
        // A text that does not parse as a date leaves the cell unset and does not fall back to
        // ReadColumn.
        if (ParseStorageDateTime(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))),
                                 value))
          store.SetFloat(row, c, value);
        return;
      }
      break;
    default:
      break;
  }
  // This covers every mismatch between storage class and field type, and every other field type.
  store.Set(row, c, ReadColumn(stmt, c, type));
}

}  // namespace

void SqliteCommand::Bind(int index, const Value& value, TFieldType type) {
  sqlite::Bind(stmt_.Get(), index, value, type);
}

void SqliteCommand::Reset() {
  // Lets the statement run again; sqlite3_reset keeps the bound values.
  sqlite3_reset(stmt_.Get());
}

int SqliteCommand::ColumnCount() {
  return sqlite3_column_count(stmt_.Get());
}

ResultColumn SqliteCommand::Column(int column) {
  sqlite3_stmt* s = stmt_.Get();
  ResultColumn result;
  result.name = Utf8(sqlite3_column_name(s, column));
  result.table = Utf8(sqlite3_column_table_name(s, column));
  result.origin = Utf8(sqlite3_column_origin_name(s, column));
  result.type = TypeFromDeclaration(sqlite3_column_decltype(s, column), &result.size);
  // A column with no source table, such as an expression, skips the metadata lookup and stays a
  // non-key.
  if (result.origin.isEmpty() || result.table.isEmpty()) return result;
  const QByteArray table = result.table.toUtf8(), origin = result.origin.toUtf8();
  const char* declared = nullptr;
  int notNull = 0, primaryKey = 0, autoIncrement = 0;
  if (sqlite3_table_column_metadata(sqlite3_db_handle(s), sqlite3_column_database_name(s, column),
                                    table.constData(), origin.constData(), &declared, nullptr, &notNull,
                                    &primaryKey, &autoIncrement) == SQLITE_OK) {
    result.key = primaryKey != 0;
    // An INTEGER PRIMARY KEY is the row id, which SQLite numbers by itself.
    const bool rowidAlias = declared != nullptr && qstricmp(declared, "INTEGER") == 0;
    result.autoIncrement = result.key && (autoIncrement != 0 || rowidAlias);
  }
  return result;
}

TFieldType SqliteCommand::ValueKind(int column) const {
  // Reports the storage class of the current row's value, not the declared type; a BLOB is
  // reported as ftWideString.
  switch (sqlite3_column_type(stmt_.Get(), column)) {
    case SQLITE_NULL:
      return ftUnknown;
    case SQLITE_INTEGER:
      return ftInteger;
    case SQLITE_FLOAT:
      return ftFloat;
    default:
      return ftWideString;
  }
}

Value SqliteCommand::Read(int column, TFieldType type) const {
  return ReadColumn(stmt_.Get(), column, type);
}

void SqliteCommand::Load(int column, TFieldType type, RowStore& store, int row) const {
  LoadCell(stmt_.Get(), column, type, row, store);
}

void SqliteCommand::LoadRow(const TFieldType* types, int count, RowStore& store, int row) const {
  sqlite3_stmt* s = stmt_.Get();
  // Reads columns 0 to count-1, so types must hold count entries in column order.
  for (int c = 0; c < count; ++c) LoadCell(s, c, types[c], row, store);
}

}  // namespace db::sqlite
