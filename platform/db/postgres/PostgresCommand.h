#pragma once

// Internal to platform/db/postgres: a statement of PostgreSQL's dialect with $n markers.

#include <QByteArray>
#include <optional>

#include "platform/db/Engine.h"
#include "platform/db/postgres/PostgresSession.h"

namespace db::postgres {

class Catalog;

// Runs on the first Step and keeps the whole result; Column() before that asks the
// server to describe the statement without running it.
class PostgresCommand : public Command {
 public:
  PostgresCommand(Session& session, Catalog& catalog, const QString& sql, bool* inserted);
  ~PostgresCommand() override;

  void Bind(int index, const Value& value, TFieldType type) override;
  bool Step() override;
  void Reset() override;
  int ColumnCount() override;
  ResultColumn Column(int column) override;
  TFieldType ValueKind(int column) const override;
  Value Read(int column, TFieldType type) const override;
  void Load(int column, TFieldType type, RowStore& store, int row) const override;

 private:
  PGresult* Shape();
  std::string_view Text(int column) const;
  // The kind of a column the catalog does not know (an expression), from its result type.
  TFieldType ExpressionKind(int column) const;
  bool IsNull(int column) const { return PQgetisnull(result_.get(), row_, column) != 0; }

  Session& session_;
  Catalog& catalog_;
  QByteArray sql_;
  // The table of a one-table SELECT as the statement spells it (the server folds names to
  // lower case), found when first asked.
  std::optional<QString> writtenTable_;
  bool isInsert_ = false;
  bool* inserted_;  // the engine's note that this session gave out a key
  Parameters parameters_;
  Prepared prepared_;
  Result result_;
  Result description_;
  int row_ = -1;
};

}  // namespace db::postgres
