/*
 * Builds the SQLite databases that the benchmarks read and write. CreateSchema replaces a file
 * with the shop schema, read from a file named at build time. EnsureOrdersDatabase reuses a file
 * whose order count already matches; otherwise it rebuilds the file and fills clients, users and
 * orders in one transaction, using a fixed-seed generator so that the same counts give the same
 * rows. kOrderInsert with BindOrder, and OrderPoster, write the same kind of order row, one
 * through bare SQLite and one through a data set, so that the two write paths can be compared. Any
 * SQLite error ends the process with status 2.
 */
#include "bench/db_bench_data.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Currency.h"

namespace dbbench {

namespace {

// SQLITE_DONE and SQLITE_ROW count as success, so step results can pass through the same check as
// prepare and exec results.
void Check(sqlite3* db, int rc, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  std::exit(2);
}

void Exec(sqlite3* db, const char* sql) {
  Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// There are 16 first names and 14 last names here. The calls pick(16) and pick(14) in
// EnsureOrdersDatabase must match these sizes.
const char* const kFirst[] = {"Ana",      "Bruno",  "Carla",   "Davi",  "Eduarda", "Fábio",
                              "Gabriela", "Heitor", "Isabela", "João",  "Larissa", "Marcos",
                              "Natália",  "Otávio", "Paula",   "Rafael"};
const char* const kLast[] = {"Silva",   "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves",
                             "Pereira", "Lima",   "Gomes",    "Costa", "Ribeiro",   "Martins",  "Carvalho"};

// The result is -1 when the file is missing, cannot be opened, or has no OrdensServico table. That
// never equals a real count, so EnsureOrdersDatabase rebuilds the file.
int CountOrders(const QString& path) {
  if (!QFile::exists(path)) return -1;
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM OrdensServico", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return count;
}

}  // namespace

void CreateSchema(const QString& path) {
  // Any existing file is removed first, so the schema always lands in a new, empty database.
  QFile::remove(path);
  QFile schema(QStringLiteral(QUORVEL_SCHEMA_FILE));
  if (!schema.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", QUORVEL_SCHEMA_FILE);
    std::exit(2);
  }
  sqlite3* db = nullptr;
  Check(db,
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        "create");
  Exec(db, schema.readAll().constData());
  sqlite3_close_v2(db);
}

double EnsureOrdersDatabase(const QString& path, int orders, int clients, int users) {
  // Reuse is decided by the order count alone. A change to the generation below has no effect on
  // existing files until they are deleted.
  if (CountOrders(path) == orders) return 0;
  QElapsedTimer timer;
  timer.start();
  CreateSchema(path);
  sqlite3* db = nullptr;
  Check(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
  // Sync is off and every insert sits in one transaction until the COMMIT near the end, so the
  // file is only complete after that commit.
  Exec(db, "PRAGMA synchronous = OFF; BEGIN");
  // The fixed seed makes the generated data repeatable. Every draw below consumes the same stream,
  // so changing the order or number of calls to pick changes every row that follows.
  std::mt19937 random(20240601);
  // The result lies between 0 and n − 1: pick(16) gives 0 to 15.
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto name = [&] { return std::string(kFirst[pick(16)]) + " " + kLast[pick(14)] + " " + kLast[pick(14)]; };

  sqlite3_stmt* stmt = nullptr;
  Check(db, sqlite3_prepare_v2(db, "INSERT INTO Clientes (nome, telefone) VALUES (?, ?)", -1, &stmt, nullptr),
        "p");
  for (int i = 0; i < clients; ++i) {
    const std::string n = name();
    // 10,000,000 plus a number from 0 to 89,999,998 is always eight digits.
    const std::string phone = "(11) 9" + std::to_string(10000000 + pick(89999999));
    sqlite3_bind_text(stmt, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, phone.c_str(), -1, SQLITE_TRANSIENT);
    Check(db, sqlite3_step(stmt), "client");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  Check(db,
        sqlite3_prepare_v2(db, "INSERT INTO Users (login, nome, password) VALUES (?, ?, ?)", -1, &stmt,
                           nullptr),
        "p");
  for (int i = 0; i < users; ++i) {
    const std::string login = "user" + std::to_string(i);
    const std::string n = std::string(kFirst[pick(16)]) + " " + kLast[pick(14)];
    sqlite3_bind_text(stmt, 1, login.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, "segredo", -1, SQLITE_STATIC);
    Check(db, sqlite3_step(stmt), "user");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  Check(db,
        sqlite3_prepare_v2(
            db,
            "INSERT INTO OrdensServico (cliente_id, user_id, dt_entrada, vlr_total, user_recept_id, "
            "dt_saida, dt_create, dt_alt, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &stmt, nullptr),
        "p");
  for (int i = 0; i < orders; ++i) {
    char entry[32], exit[32];
    // Days 1 to 28 are valid in every month. Years run from 2015 to 2024 and hours from 8 to 17.
    const int day = pick(28) + 1, month = pick(12) + 1, year = 2015 + pick(10);
    std::snprintf(entry, sizeof entry, "%04d-%02d-%02d %02d:%02d:00", year, month, day, 8 + pick(10),
                  pick(60));
    // The exit date is the entry's day at midnight.
    std::snprintf(exit, sizeof exit, "%04d-%02d-%02d 00:00:00", year, month, day);
    // One order in a hundred has no client, one in fifty no user: the outer joins keep them.
    if (pick(100) == 0)
      sqlite3_bind_null(stmt, 1);
    else
      sqlite3_bind_int(stmt, 1, 1 + pick(clients));
    if (pick(50) == 0)
      sqlite3_bind_null(stmt, 2);
    else
      sqlite3_bind_int(stmt, 2, 1 + pick(users));
    sqlite3_bind_text(stmt, 3, entry, -1, SQLITE_TRANSIENT);
    // The total is in cents divided by 100, from 0.00 to 4,999.99.
    sqlite3_bind_double(stmt, 4, pick(500000) / 100.0);
    sqlite3_bind_int(stmt, 5, 1 + pick(users));
    // One order in four has no exit date.
    if (pick(4) == 0)
      sqlite3_bind_null(stmt, 6);
    else
      sqlite3_bind_text(stmt, 6, exit, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 7, entry, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 8, entry, -1, SQLITE_TRANSIENT);
    // One order in three has status 0, and the others have -1.
    sqlite3_bind_int(stmt, 9, pick(3) == 0 ? 0 : -1);
    Check(db, sqlite3_step(stmt), "order");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  Exec(db, "COMMIT");
  sqlite3_close_v2(db);
  // Milliseconds become seconds: 12,345 ms gives 12.345.
  return timer.elapsed() / 1000.0;
}

const char* const kOrderInsert =
    "INSERT INTO OrdensServico (cliente_id, user_id, dt_entrada, vlr_total, user_recept_id, dt_saida, "
    "dt_create, dt_alt, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Only the first three numbers change with i, through i % 100, i % 7 and i % 5. For i = 12 they
// are 13, 6 and 3. The texts are literals, so SQLITE_STATIC needs no copy.
void BindOrder(sqlite3_stmt* stmt, int i) {
  sqlite3_bind_int(stmt, 1, 1 + i % 100);
  sqlite3_bind_int(stmt, 2, 1 + i % 7);
  sqlite3_bind_text(stmt, 3, "2024-05-06 07:08:09", -1, SQLITE_STATIC);
  sqlite3_bind_double(stmt, 4, 123.45);
  sqlite3_bind_int(stmt, 5, 1 + i % 5);
  sqlite3_bind_text(stmt, 6, "2024-05-07 00:00:00", -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt, 7, "2024-05-06 07:08:09", -1, SQLITE_STATIC);
  sqlite3_bind_text(stmt, 8, "2024-05-06 07:08:09", -1, SQLITE_STATIC);
  sqlite3_bind_int(stmt, 9, -1);
}

OrderPoster::OrderPoster(TDataSet& ds)
    : ds_(ds),
      entry_(rtl::EncodeDate(2024, 5, 6) + rtl::EncodeTime(7, 8, 9, 0)),
      exit_(rtl::EncodeDate(2024, 5, 7)) {
  // The data set must already be open with at least ten fields. Field 0 is cached but never set by
  // Post.
  for (int i = 0; i < 10; ++i) fields_[i] = ds.Fields(i);
}

// Each call appends exactly one row, sets fields 1 to 9 and posts it.
void OrderPoster::Post(int i) {
  ds_.Append();
  fields_[1]->SetAsInteger(1 + i % 100);
  fields_[2]->SetAsInteger(1 + i % 7);
  fields_[3]->SetAsDateTime(entry_);
  fields_[4]->SetAsCurrency(Currency::FromRaw(1234500));
  fields_[5]->SetAsInteger(1 + i % 5);
  fields_[6]->SetAsDateTime(exit_);
  fields_[7]->SetAsDateTime(entry_);
  fields_[8]->SetAsDateTime(entry_);
  fields_[9]->SetAsBoolean(true);
  ds_.Post();
}

// The C locale always writes '.' and no group separators: Fixed(1234.5678, 2) gives "1234.57".
QString Fixed(double value, int decimals) {
  return QLocale::c().toString(value, 'f', decimals);
}

}  // namespace dbbench
