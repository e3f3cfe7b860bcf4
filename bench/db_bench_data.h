#pragma once

#include <QString>

#include "platform/rtl/DateTime.h"

struct sqlite3_stmt;
class TDataSet;
class TField;

namespace dbbench {

// The shop's schema applied to a new file at path (replacing any file there).
void CreateSchema(const QString& path);

// A database of orders with their clients and users at path, generated once and reused
// while it still holds that many orders. Gives the time spent generating (0 on reuse).
double EnsureOrdersDatabase(const QString& path, int orders, int clients, int users);

// The bare loops' order insert: its statement, and its values for row i.
extern const char* const kOrderInsert;
void BindOrder(sqlite3_stmt* stmt, int i);

// The same order appended through a data set over "select * from OrdensServico" and
// posted (each Post its own write).
class OrderPoster {
 public:
  explicit OrderPoster(TDataSet& ds);
  void Post(int i);

 private:
  TDataSet& ds_;
  TField* fields_[10];
  TDateTime entry_, exit_;
};

// Numbers in the benchmarks' lines: C form, a fixed number of decimals.
QString Fixed(double value, int decimals);

}  // namespace dbbench
