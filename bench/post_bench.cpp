// Saving rows one by one through data sets, in a process with a QApplication as the
// program runs, against bare prepared SQLite statements in autocommit with the same
// durability (synchronous = FULL), on a RAM file system so that our own cost is in full
// view. Each pair runs interleaved over several rounds (bench_harness); the medians are
// compared. Target <= 1.5x for each:
//   1. 10,000 orders appended, against a bare INSERT loop;
//   2. 10,000 items appended to an order through the master-detail link, the check that
//      the order still exists included, against a bare INSERT loop;
//   3. 10,000 orders edited, the check that nobody else changed the column included,
//      against a bare UPDATE ... WHERE id = ? loop.

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/bench_harness.h"
#include "bench/db_bench_data.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {

using dbbench::Fixed;

// Each of the three pairs works through this many rows a round, and Fresh(kRows) seeds exactly
// this many orders so that every step of the edit loops finds a row of its own.
constexpr int kRows = 10000;
constexpr int kRounds = 5;
// The database file sits under /dev/shm, a RAM file system, and every round rebuilds it through
// Fresh; main deletes it and its "-lock" file once all pairs are judged.
const QString kPath = QStringLiteral("/dev/shm/quorvel_post_bench.db");

// Measures wall time, not processor time, because the writes to the file are part of what is
// compared. Nanoseconds are divided by 1e6, so 2,500,000 ns gives 2.5 ms.
double Millis(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Prints the label and SQLite's last error on this connection, then ends the process with 2, the
// same code main returns on an exception.
void Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  std::exit(2);
}

// Opens read-write without SQLITE_OPEN_CREATE, so the file must already exist; Fresh creates the
// schema before any call to this. synchronous = FULL gives the bare loops the same durability the
// data sets use.
sqlite3* OpenBare() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(kPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  return db;
}

// A fresh file with the shop's tables and, for the edits and the items, rows to work on.
void Fresh(int orders) {
  // With orders at 0 the tables are left empty, which is where both order-append loops start.
  dbbench::CreateSchema(kPath);
  if (orders == 0) return;
  sqlite3* db = OpenBare();
  // A recursive CTE counts i from 1 to orders, so all seed rows go in with one statement rather
  // than a loop. Each row gets cliente_id 1, vlr_total i and status -1; with orders = 1 this is
  // the single order the item loops append to.
  const QByteArray sql =
      QStringLiteral(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
          "INSERT INTO OrdensServico (cliente_id, vlr_total, status) SELECT 1, i, -1 FROM n")
          .arg(orders)
          .toUtf8();
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "orders");
  sqlite3_close_v2(db);
}

// The data sets open the same file as the bare loops, with an empty password.
QString ConnectionString() {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + kPath +
         QStringLiteral(";Jet OLEDB:Database Password=");
}

using dbbench::kOrderInsert;
// The seven placeholders follow the column list, and BareItems binds them by those positions.
const char* const kItemInsert =
    "INSERT INTO itens_os (os_id, servico_id, produto_descricao, item_vlr, item_qtde, item_desconto, "
    "item_subtotal) VALUES (?, ?, ?, ?, ?, ?, ?)";

// --- bare loops ---

double BareOrders() {
  // The schema is rebuilt before the timer starts, so only the prepare, the inserts and the
  // finalize are measured.
  Fresh(0);
  sqlite3* db = OpenBare();
  const double ms = Millis([db] {
    sqlite3_stmt* stmt = nullptr;
    // The statement is prepared once and reset after each step for reuse; BindOrder binds fresh
    // values for every row.
    sqlite3_prepare_v2(db, kOrderInsert, -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i) {
      dbbench::BindOrder(stmt, i);
      // No BEGIN is issued, so each step commits as its own transaction, one row per commit, like
      // one Post.
      if (sqlite3_step(stmt) != SQLITE_DONE) Fail(db, "insert");
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  });
  sqlite3_close_v2(db);
  return ms;
}

double BareItems() {
  Fresh(1);
  sqlite3* db = OpenBare();
  const double ms = Millis([db] {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kItemInsert, -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i) {
      // SQLITE_TRANSIENT makes SQLite take its own copy, since text is destroyed at the end of
      // each iteration.
      const QByteArray text = QStringLiteral("Peça %1").arg(i).toUtf8();
      sqlite3_bind_int(stmt, 1, 1);
      sqlite3_bind_int(stmt, 2, 1 + i % 8);
      sqlite3_bind_text(stmt, 3, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      // Price 10.5 and quantity 2 with discount 0 give the subtotal of 21 bound below.
      sqlite3_bind_double(stmt, 4, 10.5);
      sqlite3_bind_double(stmt, 5, 2);
      sqlite3_bind_int(stmt, 6, 0);
      sqlite3_bind_int(stmt, 7, 21);
      if (sqlite3_step(stmt) != SQLITE_DONE) Fail(db, "insert");
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  });
  sqlite3_close_v2(db);
  return ms;
}

double BareEdits() {
  Fresh(kRows);
  sqlite3* db = OpenBare();
  const double ms = Millis([db] {
    sqlite3_stmt* stmt = nullptr;
    // Ids 1 to kRows are updated in turn, one per row seeded by Fresh(kRows).
    sqlite3_prepare_v2(db, "UPDATE OrdensServico SET vlr_total = ? WHERE id = ?", -1, &stmt, nullptr);
    for (int i = 0; i < kRows; ++i) {
      sqlite3_bind_double(stmt, 1, 7.25);
      sqlite3_bind_int(stmt, 2, i + 1);
      if (sqlite3_step(stmt) != SQLITE_DONE) Fail(db, "update");
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  });
  sqlite3_close_v2(db);
  return ms;
}

// --- data sets ---

struct Opened {
  // connection is declared before orders, so it is built first and destroyed last, outliving the
  // data set that uses it.
  TADOConnection connection;
  TADODataSet orders;
  Opened(const char* sql) {
    connection.SetConnectionString(ConnectionString());
    connection.Open();
    orders.SetConnection(&connection);
    orders.SetCommandText(QString::fromLatin1(sql));
    orders.Open();
  }
};

double DataSetOrders() {
  Fresh(0);
  // The connection and the data set are opened before the timer, as in the bare loops where
  // opening is outside too.
  Opened db("select * from OrdensServico");
  dbbench::OrderPoster poster(db.orders);
  return Millis([&] {
    for (int i = 0; i < kRows; ++i) poster.Post(i);
  });
}

double DataSetItems() {
  Fresh(1);
  Opened db("select * from OrdensServico");
  TDataSource source;
  source.SetDataSet(&db.orders);
  TADODataSet items;
  items.SetConnection(&db.connection);
  items.SetCommandText(QStringLiteral("select * from itens_os"));
  // Makes items the detail of the orders data set, matching its id against their os_id, so the
  // link supplies each appended item's order.
  items.SetDataSource(&source);
  items.SetMasterFields(QStringLiteral("id"));
  items.SetIndexFieldNames(QStringLiteral("os_id"));
  items.Open();
  // Field pointers are fetched once, outside the timed loop; indexes 2 to 7 receive the values the
  // bare loop binds to parameters 2 to 7.
  TField* f[8];
  for (int i = 0; i < 8; ++i) f[i] = items.Fields(i);
  return Millis([&] {
    for (int i = 0; i < kRows; ++i) {
      items.Append();
      f[2]->SetAsInteger(1 + i % 8);
      f[3]->SetAsString(QStringLiteral("Peça %1").arg(i));
      f[4]->SetAsCurrency(Currency::FromRaw(105000));
      f[5]->SetAsFloat(2);
      f[6]->SetAsCurrency(Currency::FromRaw(0));
      f[7]->SetAsCurrency(Currency::FromRaw(210000));
      items.Post();
    }
  });
}

double DataSetEdits() {
  Fresh(kRows);
  Opened db("select * from OrdensServico");
  // The field is looked up once so the timed loop holds only Edit, assignment, Post and Next.
  TField* total = db.orders.FieldByName(QStringLiteral("vlr_total"));
  return Millis([&] {
    for (int i = 0; i < kRows; ++i) {
      db.orders.Edit();
      total->SetAsCurrency(Currency::FromRaw(72500));
      db.orders.Post();
      // Next moves on, so the 10,000 iterations edit 10,000 different rows.
      db.orders.Next();
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const struct {
    const char* what;
    const char* reference;
    double (*bare)();
    double (*ours)();
  } pairs[] = {
      {"10,000 orders appended", "bare INSERT loop", &BareOrders, &DataSetOrders},
      {"10,000 items appended to an order", "bare INSERT loop", &BareItems, &DataSetItems},
      {"10,000 orders edited", "bare UPDATE loop", &BareEdits, &DataSetEdits},
  };
  try {
    bench::Verdicts verdicts(QStringLiteral("post"));
    for (const auto& pair : pairs) {
      // The data-set function is the subject and the bare loop the reference; each is run kRounds
      // times, the two alternating.
      const bench::Pair times = bench::Interleave(kRounds, pair.ours, pair.bare);
      verdicts.Judge(QString::fromLatin1(pair.what) + QStringLiteral(" (wall, RAM file system)"),
                     QStringLiteral("data set"), times.subject, QString::fromLatin1(pair.reference),
                     times.reference, QStringLiteral("ms"), 1.5);
    }
    // Reached only when every pair ran; an exception skips the deletion.
    QFile::remove(kPath);
    QFile::remove(kPath + QStringLiteral("-lock"));
    return verdicts.Finish();
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
