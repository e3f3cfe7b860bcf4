// Figures of the data grid over the order list, in one run:
//   1. binding the grid and painting its first screen, 100,000 rows against 1,000 rows,
//      interleaved: the grid reads only the rows on screen, so the two stay close;  <= 2x
//   2. paging through all 100,000 rows, painting each screen: time per screen in each
//      fifth of the list against a 60 Hz frame (16.7 ms);                          <= 1x
//   3. moving the data set's cursor row by row over all 100,000 rows with the grid
//      selecting and scrolling along: time per move in each fifth against 0.1 ms;  <= 1x
// The order database is generated once and reused.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "bench/db_bench_data.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"

namespace {

constexpr int kOrders = 100000;
constexpr int kSmall = 1000;
constexpr int kRounds = 5;
constexpr int kParts = 5;

QString OrderList(const QString& where) {
  return QStringLiteral(
             "SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
             "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = "
             "os.cliente_id) ON u.id = os.user_id") +
         where + QStringLiteral(";");
}

double Millis(const QElapsedTimer& t) {
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The search window's formats, so that every cell is formatted as it is there.
void SetUpFields(TDataSet& ds) {
  ds.Fields(0)->SetDisplayLabel(QStringLiteral("Código"));
  ds.Fields(0)->SetDisplayWidth(9);
  ds.Fields(1)->SetDisplayLabel(QStringLiteral("Cliente"));
  ds.Fields(1)->SetDisplayWidth(30);
  ds.Fields(2)->SetDisplayLabel(QStringLiteral("Recebeu"));
  ds.Fields(2)->SetDisplayWidth(20);
  ds.Fields(3)->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
  ds.Fields(4)->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
  ds.Fields(5)->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

struct Grid {
  explicit Grid(TADOConnection& connection, const QString& sql)
      : ds(nullptr), source(nullptr), grid(nullptr) {
    ds.SetConnection(&connection);
    ds.SetCommandText(sql);
    ds.Open();
    SetUpFields(ds);
    grid.resize(894, 408);
    grid.show();
  }
  TADODataSet ds;
  TDataSource source;
  TDBGrid grid;
};

// Binding and the first full paint of the grid, in milliseconds.
double BindAndPaint(Grid& g) {
  g.source.SetDataSet(nullptr);
  g.grid.SetDataSource(nullptr);
  QElapsedTimer timer;
  timer.start();
  g.source.SetDataSet(&g.ds);
  g.grid.SetDataSource(&g.source);
  g.grid.grab();  // paints every part of the grid now, as the screen would
  return Millis(timer);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  try {
    const QString path = bench::DataFile(QStringLiteral("quorvel_grid_bench_orders.db"));
    const double generated = dbbench::EnsureOrdersDatabase(path, kOrders, 5000, 40);
    if (generated > 0)
      std::printf("generated %d orders in %s s into %s\n", kOrders,
                  bench::Number(generated).toUtf8().constData(), qPrintable(path));

    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
                                   QStringLiteral(";Jet OLEDB:Database Password="));
    connection.Open();

    bench::Verdicts verdicts(QStringLiteral("grid"));
    Grid big(connection, OrderList({}));
    Grid small(connection, OrderList(QStringLiteral(" WHERE os.id <= %1").arg(kSmall)));

    // 1. Bind and first paint, large and small alternating.
    const bench::Pair bind = bench::Interleave(
        kRounds, [&] { return BindAndPaint(big); }, [&] { return BindAndPaint(small); });
    verdicts.Judge(QStringLiteral("grid bind and first paint"), QStringLiteral("100,000 rows"), bind.subject,
                   QStringLiteral("1,000 rows"), bind.reference, QStringLiteral("ms"), 2.0);
    const bench::Samples frame{{1000.0 / 60.0}};

    // 2. Page through every row, painting each screen; one figure per fifth of the list.
    const int rowHeight = big.grid.verticalHeader()->defaultSectionSize();
    const int pageRows = std::max(1, big.grid.viewport()->height() / rowHeight);
    const int rows = big.ds.RecordCount();
    bench::Samples perPage;
    for (int part = 0; part < kParts; ++part) {
      QElapsedTimer timer;
      timer.start();
      int pages = 0;
      for (int row = rows * part / kParts; row < rows * (part + 1) / kParts; row += pageRows, ++pages) {
        big.grid.scrollTo(big.grid.Model()->index(row, 0), QAbstractItemView::PositionAtTop);
        big.grid.grab();
      }
      perPage.values.push_back(Millis(timer) / pages);
    }
    verdicts.Judge(QStringLiteral("grid screen scrolled and painted"), QStringLiteral("one screen"), perPage,
                   QStringLiteral("60 Hz frame"), frame, QStringLiteral("ms"), 1.0);

    // 3. Row-by-row cursor moves, the grid selecting and scrolling along.
    big.ds.First();
    bench::Samples perMove;
    for (int part = 0; part < kParts; ++part) {
      QElapsedTimer timer;
      timer.start();
      int moves = 0;
      for (; moves < rows / kParts && !big.ds.Eof(); ++moves) big.ds.Next();
      perMove.values.push_back(Millis(timer) / std::max(1, moves));
    }
    const bool followed = big.grid.currentIndex().row() == rows - 1;
    verdicts.Judge(QStringLiteral("grid cursor move followed"), QStringLiteral("one move"), perMove,
                   QStringLiteral("0.1 ms"), bench::Samples{{0.1}}, QStringLiteral("ms"), 1.0);
    if (!followed) {
      std::printf("the grid did not follow the cursor (grid on row %d of %d)\n",
                  big.grid.currentIndex().row() + 1, rows);
      return 1;
    }
    return verdicts.Finish();
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
    return 2;
  }
}
