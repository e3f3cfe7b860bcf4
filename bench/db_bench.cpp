// Figures of the data set layer against bare SQLite, interleaved in one run:
//   1. opening the order list (three tables, RIGHT JOINs) over 1,000,000 orders as a
//      data set, against a bare sqlite3_step loop reading every column (processor
//      time, which the syncs do not touch here);                                 <= 1.5x
//   2. resident memory of that open data set against the bytes of its values as the
//      row store keeps them (texts in UTF-8);                                      <= 2x
//   3. posting appended rows, each committed, against a bare prepared INSERT loop in
//      autocommit with the same durability (wall time, syncs included);            <= 2x
// The order database is generated once and reused.

#include <malloc.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "bench/db_bench_data.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/sqlite/SqliteDialect.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr int kOrders = 1000000;
constexpr int kClients = 20000;
constexpr int kUsers = 40;
constexpr int kPosts = 10000;
constexpr int kRounds = 5;
constexpr int kPostRounds = 3;

const char* const kOrderList =
    "SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
    "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = os.cliente_id) ON "
    "u.id = "
    "os.user_id;";

QString ConnectionString(const QString& path) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
         QStringLiteral(";Jet OLEDB:Database Password=");
}

// Wall time and the process's CPU time: on a shared machine the CPU time is the steadier
// comparison of two loops doing the same reads; the wall time also counts the syncs.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class Stopwatch {
 public:
  Stopwatch() : cpu_(CpuSeconds()) { wall_.start(); }
  Timing Elapsed() const { return {static_cast<double>(wall_.nsecsElapsed()) / 1e9, CpuSeconds() - cpu_}; }

 private:
  QElapsedTimer wall_;
  double cpu_;
};

size_t HeapInUse() {
  return mallinfo2().uordblks + mallinfo2().hblkhd;
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The bare loop: every column of every row read in its own type.
Timing BareRead(const QString& path, long long& checksum) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  Stopwatch timer;
  const QByteArray sql = db::sqlite::ToSqlite(QString::fromUtf8(kOrderList)).toUtf8();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
  const int columns = sqlite3_column_count(stmt);
  checksum = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          checksum += sqlite3_column_int64(stmt, c);
          break;
        case SQLITE_FLOAT:
          checksum += static_cast<long long>(sqlite3_column_double(stmt, c));
          break;
        case SQLITE_TEXT:
          checksum += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
          break;
        default:
          break;
      }
    }
  }
  sqlite3_finalize(stmt);
  const Timing elapsed = timer.Elapsed();
  sqlite3_close_v2(db);
  return elapsed;
}

Timing DataSetOpen(TADOConnection& connection, int& rows) {
  TADODataSet ds;
  ds.SetConnection(&connection);
  ds.SetCommandText(QString::fromUtf8(kOrderList));
  Stopwatch timer;
  ds.Open();
  const Timing elapsed = timer.Elapsed();
  rows = ds.RecordCount();
  return elapsed;
}

void Durable(sqlite3* db) {
  sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}

Timing BareInserts(const QString& path, int count) {
  dbbench::CreateSchema(path);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  Durable(db);
  Stopwatch timer;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, dbbench::kOrderInsert, -1, &stmt, nullptr);
  for (int i = 0; i < count; ++i) {
    dbbench::BindOrder(stmt, i);
    if (sqlite3_step(stmt) != SQLITE_DONE) std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  const Timing elapsed = timer.Elapsed();
  sqlite3_close_v2(db);
  return elapsed;
}

Timing DataSetPosts(const QString& path, int count) {
  dbbench::CreateSchema(path);
  TADOConnection connection;
  connection.SetConnectionString(ConnectionString(path));
  connection.Open();
  TADODataSet ds;
  ds.SetConnection(&connection);
  ds.SetCommandText(QStringLiteral("select * from OrdensServico"));
  ds.Open();
  dbbench::OrderPoster poster(ds);
  Stopwatch timer;
  for (int i = 0; i < count; ++i) poster.Post(i);
  const Timing elapsed = timer.Elapsed();
  if (ds.RecordCount() != count) std::fprintf(stderr, "posted %d rows\n", ds.RecordCount());
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  // "open", "memory" or "post" runs one part only (for profiling); nothing runs all.
  const std::string only = argc > 1 ? argv[1] : "";
  auto runs = [&only](const char* part) { return only.empty() || only == part; };
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  try {
    const QString orders = bench::DataFile(QStringLiteral("quorvel_db_bench_orders.db"));
    const double generated = dbbench::EnsureOrdersDatabase(orders, kOrders, kClients, kUsers);
    if (generated > 0)
      std::printf("generated %d orders in %s s into %s\n", kOrders,
                  bench::Number(generated).toUtf8().constData(), qPrintable(orders));
    bench::Verdicts verdicts(QStringLiteral("db"));

    TADOConnection connection;
    connection.SetConnectionString(ConnectionString(orders));
    connection.Open();

    // 1. Open against the bare loop, alternating (warm cache).
    if (runs("open")) {
      long long checksum = 0;
      int rows = 0;
      BareRead(orders, checksum);  // warms the page cache
      const bench::Pair open = bench::Interleave(
          kRounds, [&] { return DataSetOpen(connection, rows).cpu * 1e3; },
          [&] { return BareRead(orders, checksum).cpu * 1e3; });
      verdicts.Judge(QStringLiteral("data set open, 1,000,000 orders (cpu)"), QStringLiteral("data set"),
                     open.subject, QStringLiteral("bare step loop"), open.reference, QStringLiteral("ms"),
                     1.5);
    }

    // 2. Resident memory of the open data set against the bytes of its values.
    if (runs("memory")) {
      malloc_trim(0);
      const size_t heapBefore = HeapInUse();
      const size_t rssBefore = ResidentBytes();
      TADODataSet ds;
      ds.SetConnection(&connection);
      ds.SetCommandText(QString::fromUtf8(kOrderList));
      ds.Open();
      malloc_trim(0);
      const double heap = static_cast<double>(HeapInUse() - heapBefore);
      const double rss = static_cast<double>(ResidentBytes()) - static_cast<double>(rssBefore);
      std::printf("row store %s MB, heap delta %s MB, resident delta %s MB\n",
                  bench::Number(static_cast<double>(ds.SnapshotBytes()) / 1e6).toUtf8().constData(),
                  bench::Number(heap / 1e6).toUtf8().constData(),
                  bench::Number(rss / 1e6).toUtf8().constData());
      verdicts.Judge(QStringLiteral("data set memory, 1,000,000 orders"), QStringLiteral("resident delta"),
                     {{rss / 1e6}}, QStringLiteral("value bytes (UTF-8)"), {{bench::ValueBytes(ds) / 1e6}},
                     QStringLiteral("MB"), 2.0);
    }

    // 3. Posting appended rows, each committed, against bare inserts in autocommit. On a
    // RAM file system the commit still writes and deletes its journal but syncs nothing,
    // which leaves our own cost in full view; a short run on the disk adds the real syncs.
    if (runs("post")) {
      const struct {
        const char* what;
        QString path;
        int rows;
      } places[] = {
          {"post 10,000 appended rows, RAM fs (wall)",
           QStringLiteral("/dev/shm/quorvel_db_bench_posts_%1.db"), kPosts},
          {"post 300 appended rows, disk with fsync (wall)",
           bench::DataFile(QStringLiteral("quorvel_db_bench_posts_%1.db")), 300},
      };
      for (const auto& place : places) {
        // Our own name, so that other runs on the machine keep theirs.
        const QString path = place.path.arg(QCoreApplication::applicationPid());
        const bench::Pair post = bench::Interleave(
            kPostRounds, [&] { return DataSetPosts(path, place.rows).wall * 1e3; },
            [&] { return BareInserts(path, place.rows).wall * 1e3; });
        // The writers' turn file goes with its database.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-lock"));
        verdicts.Judge(QString::fromUtf8(place.what), QStringLiteral("data set"), post.subject,
                       QStringLiteral("bare inserts"), post.reference, QStringLiteral("ms"), 2.0);
      }
    }
    return verdicts.Finish();
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), e.what());
    return 2;
  }
}
