#pragma once

// Internal to platform/db/postgres: what the server's catalog says of the tables results
// are read from, looked up once per table and session.

#include <libpq-fe.h>

#include <QString>
#include <unordered_map>
#include <vector>

#include "platform/db/Engine.h"

namespace db::postgres {

class Session;

class Catalog {
 public:
  explicit Catalog(Session& session) : session_(session) {}

  // The table column a result column is read from (PQftable, PQftablecol); a column
  // with only its name filled in when the table is unknown.
  ResultColumn Column(Oid table, int attribute);
  // Columns of a table's primary key; 0 when it has none or does not exist.
  int KeyColumnCount(const QString& quotedTable);

 private:
  struct Table {
    QString name;
    std::unordered_map<int, ResultColumn> columns;  // by attribute number
  };
  const Table& Lookup(Oid table);

  Session& session_;
  std::unordered_map<Oid, Table> tables_;
};

}  // namespace db::postgres
