// Time to an open connection as the program opens it (the five tables required, the
// password checked), on files of 1,000 orders, 1,000,000 orders and 1,000,000 orders
// with 1,500,000 items, each large file interleaved with the small one over several rounds
// (bench_harness). Target: the large files open within 1.5 times the small one's time.
// The files are generated once into the benchmarks' data folder and reused.

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "bench/db_bench_data.h"
#include "fontes/dados/uDM.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/sqlite/DatabasePassword.h"
#include "platform/rtl/Exceptions.h"

namespace {

using dbbench::Fixed;

// Number of interleaved rounds for each large file against the small one.
constexpr int kRounds = 9;
// Set on every generated file after it is filled, and passed by OpenMillis in the connection
// string.
const QString kPassword = QStringLiteral("senha da loja");

// One benchmark file: its label, its path, and the order and item counts that Ensure checks before
// reusing it.
struct Place {
  const char* what;
  QString path;
  int orders;
  int items;
};

// The file is opened read-write without create. Any SQL error prints SQLite's message and exits
// with status 2.
void Exec(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", error);
    std::exit(2);
  }
  sqlite3_close_v2(db);
}

// The result is the first column of the first row as an int. It is -1 when opening, preparing or
// stepping fails, for example on a missing table, and Ensure then regenerates the file.
int Count(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return count;
}

// A file is reused only when its itens_os count equals the wanted items (0 for the files without
// items) and __quorvel_provider holds exactly one row.
void Ensure(const Place& place) {
  if (QFile::exists(place.path) && Count(place.path, "SELECT count(*) FROM itens_os") == place.items &&
      Count(place.path, "SELECT count(*) FROM __quorvel_provider") == 1)
    return;
  QFile::remove(place.path);
  // The old file is removed first, so EnsureOrdersDatabase cannot reuse it just because its order
  // count matches.
  dbbench::EnsureOrdersDatabase(place.path, place.orders, 20000, 40);
  if (place.items > 0) {
    // The recursive CTE counts i from 1 to the item count and spreads the items over the orders as
    // 1 + i % orders. With 1,000,000 orders, i = 999,999 goes to order 1,000,000 and i = 1,000,000
    // wraps to order 1.
    const QByteArray sql =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO itens_os (os_id, servico_id, produto_descricao, item_vlr, item_qtde, "
            "item_desconto, item_subtotal) SELECT 1 + i % %2, 1 + i % 8, 'Peça ' || i, "
            "i % 500, 1, 0, i % 500 FROM n")
            .arg(place.items)
            .arg(place.orders)
            .toUtf8();
    Exec(place.path, sql.constData());
  }
  // The password goes from empty to kPassword only after every row is written.
  db::SetDatabasePassword(place.path, QString(), kPassword);
  std::printf("generated %s\n", place.path.toUtf8().constData());
}

// Only Open is timed. Building the connection string and the required tables comes before the
// timer, and the connection is destroyed after the reading.
double OpenMillis(const QString& path) {
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
                                 QStringLiteral(";Jet OLEDB:Database Password=") + kPassword);
  connection.SetRequiredTables(TDM::ShopTables());
  QElapsedTimer timer;
  timer.start();
  connection.Open();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

// places[0], the 1,000-order file, is the reference. Each larger file is judged against it with a
// limit of 1.5 times its time.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // stdout is unbuffered, so each line shows as soon as it is printed during long generations.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  try {
    const std::vector<Place> places = {
        {"1,000 orders", bench::DataFile(QStringLiteral("quorvel_connect_1k.db")), 1000, 0},
        {"1,000,000 orders", bench::DataFile(QStringLiteral("quorvel_connect_1m.db")), 1000000, 0},
        {"1,000,000 orders + 1,500,000 items", bench::DataFile(QStringLiteral("quorvel_connect_1m_items.db")),
         1000000, 1500000},
    };
    for (const Place& place : places) Ensure(place);
    bench::Verdicts verdicts(QStringLiteral("connect"));
    // The loop starts at 1 because index 0 is the reference itself.
    for (size_t p = 1; p < places.size(); ++p) {
      const bench::Pair times = bench::Interleave(
          kRounds, [&] { return OpenMillis(places[p].path); }, [&] { return OpenMillis(places[0].path); });
      // The file size in MB, shown with no decimals in the label.
      const double size = static_cast<double>(QFile(places[p].path).size()) / 1e6;
      verdicts.Judge(QStringLiteral("opening a connection, %1 (%2 MB, wall)")
                         .arg(QString::fromLatin1(places[p].what), Fixed(size, 0)),
                     QString::fromLatin1(places[p].what), times.subject, QString::fromLatin1(places[0].what),
                     times.reference, QStringLiteral("ms"), 1.5);
    }
    return verdicts.Finish();
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
