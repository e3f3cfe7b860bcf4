/*
 * Declares a Command that owns one prepared SQLite statement, prepares it in the constructor and
 * forwards each Command operation to it.
 */
#pragma once

#include "platform/db/Engine.h"
#include "platform/db/sqlite/SqliteSupport.h"

namespace db::sqlite {

// A prepared statement of SQLite's dialect behind the engine contract.
class SqliteCommand final : public Command {
 public:
  SqliteCommand(sqlite3* db, const QString& sql) : stmt_(db, sql) {}

  void Bind(int index, const Value& value, TFieldType type) override;
  bool Step() override { return stmt_.Step(); }
  void Reset() override;
  int ColumnCount() override;
  ResultColumn Column(int column) override;
  TFieldType ValueKind(int column) const override;
  Value Read(int column, TFieldType type) const override;
  void Load(int column, TFieldType type, RowStore& store, int row) const override;
  void LoadRow(const TFieldType* types, int count, RowStore& store, int row) const override;

 private:
  // Every method steps this statement or reads from it.
  Statement stmt_;
};

}  // namespace db::sqlite
