// Figures of the order search window, at the number of orders given (100,000 when none):
//   1. opening the real window (its creation, the query, the snapshot sorted by number,
//      the grid bound and painted), processor time, against the sqlite3 CLI running the
//      same statement into /dev/null, interleaved;                                <= 2x
//   2. memory the list costs: the peak of the first opening above an empty window of the
//      same size, less the same peak of the window listing no orders (its one-time costs:
//      library code, fonts, widgets, the connection's first pages, measured in a child
//      run "--fixed"), against the bytes of the values as the row store keeps them (texts
//      in UTF-8);                                                                 <= 2x
// "memory" as second argument measures 2 only (for the largest sizes).
// The order database is generated once by a child run ("--generate"), so that generating
// it does not count in this process's memory.

#include <malloc.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "bench/db_bench_data.h"
#include "fontes/dados/uDM.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/sqlite/SqliteDialect.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridView.h"
#include "tools/ServerConfigWriter.h"

namespace {

constexpr int kRounds = 5;
constexpr double kOpenTarget = 2.0;
constexpr double kMemoryTarget = 2.0;

// Everything on screen painted into the window's own backing store, as the operator
// would see it (a grab would add a picture of the window the program never makes).
void Ready(QWidget& window) {
  QApplication::processEvents();
  window.repaint();
}

TfPsqOrdemServico* OpenWindow(TApplication& app, int orders) {
  TfPsqOrdemServico* f = CreateForm<TfPsqOrdemServico>(&app);
  Ready(*f);
  if (!f->adsOS->Active() || f->adsOS->RecordCount() != orders) {
    std::fprintf(stderr, "the window lists %d orders, not %d\n", f->adsOS->RecordCount(), orders);
    std::exit(2);
  }
  return f;
}

bench::Samples One(double value) {
  return {{value}};
}

// The first opening of the window in this process, above an empty window of its size.
struct FirstOpening {
  double peak = 0;
  double values = 0;
  TfPsqOrdemServico* window = nullptr;
};

FirstOpening OpenFirst(TApplication& app, int orders) {
  malloc_trim(0);
  double emptyWindow = 0;
  {
    TForm empty(nullptr);
    empty.SetClientSize(894, 464);
    empty.Show();
    Ready(empty);
    emptyWindow = bench::Status("VmRSS:");
  }
  const bench::ResidentSplit before = bench::ResidentSplit::Now();
  bench::ResetPeak();
  FirstOpening first;
  first.window = OpenWindow(app, orders);
  first.peak = bench::Status("VmHWM:") - emptyWindow;
  const bench::ResidentSplit after = bench::ResidentSplit::Now();
  first.values = bench::ValueBytes(*first.window->adsOS);
  std::printf(
      "%d orders; row store %s MB; grid indices and keys %s MB; above an empty window %s MB\n", orders,
      bench::Number(static_cast<double>(first.window->adsOS->SnapshotBytes()) / 1e6).toUtf8().constData(),
      bench::Number(static_cast<double>(first.window->cxGrid1DBTableView1->MemoryBytes()) / 1e6)
          .toUtf8()
          .constData(),
      bench::Number(first.peak / 1e6).toUtf8().constData());
  bench::PrintGrowth(before, after);
  return first;
}

// The program's own setting: ServerConfig.ini beside a stand-in executable.
void UseDatabase(const QTemporaryDir& folder, const QString& database) {
  rtl::SetExecutablePath(folder.filePath(QStringLiteral("Quorvel")));
  admin::WriteServerConfig(rtl::ExecutableFolder(), database, QString(), true);
}

// Child run: the window's one-time costs, as the first opening over a list of no orders.
int FixedCost(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  rtl::ScopedFormatSettings settings(TFormatSettings::PtBR());
  const QString database = bench::DataFile(QStringLiteral("quorvel_search_window_0.db"));
  dbbench::EnsureOrdersDatabase(database, 0, 1, 1);
  QTemporaryDir folder;
  UseDatabase(folder, database);
  TApplication app;
  app.CreateForm(DM);
  if (!DM->ADO->Connected()) return 2;
  const FirstOpening first = OpenFirst(app, 0);
  delete first.window;
  std::printf("fixed %.0f\n", first.peak);
  return 0;
}

// Runs the child and reads its figure.
double MeasureFixedCost() {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fixed")});
  if (!child.waitForFinished(120000) || child.exitCode() != 0) {
    std::fprintf(stderr, "the run with no orders failed: %s\n", child.readAllStandardError().constData());
    std::exit(2);
  }
  const QByteArray out = child.readAllStandardOutput();
  const qsizetype at = out.lastIndexOf("fixed ");
  std::fputs(out.left(at).constData(), stdout);
  return QByteArray(out.mid(at + 6).trimmed()).toDouble();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  try {
    if (argc > 1 && std::string(argv[1]) == "--fixed") {
      if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      return FixedCost(argc, argv);
    }
    const bool generating = argc > 1 && std::string(argv[1]) == "--generate";
    const int orders = argc > 1 + generating ? std::atoi(argv[1 + generating]) : 100000;
    const bool memoryOnly = argc > 2 && std::string(argv[2]) == "memory";
    const QString database = bench::DataFile(QStringLiteral("quorvel_search_window_%1.db").arg(orders));
    const bench::OrdersDatabase data{database, orders, std::max(2000, orders / 50), 20};
    if (bench::GenerateIfAsked(argc, argv, data)) return 0;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qtApp(argc, argv);
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--generate"), QString::number(orders)}) != 0)
      return 2;
    rtl::ScopedFormatSettings settings(TFormatSettings::PtBR());
    bench::Verdicts verdicts(QStringLiteral("search_window_%1").arg(orders));
    const QString size = QLocale::c().toString(orders);

    QTemporaryDir folder;
    UseDatabase(folder, database);
    TApplication app;
    app.CreateForm(DM);
    if (!DM->ADO->Connected()) return 2;

    // 2 first, while nothing of the list was ever loaded in this process.
    const FirstOpening first = OpenFirst(app, orders);
    const QString sql = db::sqlite::ToSqlite(first.window->adsOS->CommandText());
    delete first.window;
    const double fixed = MeasureFixedCost();

    if (!memoryOnly) {
      // Window and CLI alternate, so that the machine's load weighs on both alike.
      const bench::Pair open = bench::Interleave(
          kRounds,
          [&] {
            TfPsqOrdemServico* window = nullptr;
            const double ms = bench::CpuMillis([&] { window = OpenWindow(app, orders); });
            delete window;
            return ms;
          },
          [&] { return bench::CliCpuMillis(database, sql); });
      verdicts.Judge(QStringLiteral("search window open, %1 orders (cpu)").arg(size),
                     QStringLiteral("window"), open.subject, QStringLiteral("sqlite3"), open.reference,
                     QStringLiteral("ms"), kOpenTarget);
    }
    verdicts.Show(QStringLiteral("search window one-time costs (window listing no orders)"), One(fixed / 1e6),
                  QStringLiteral("MB"));
    verdicts.Judge(QStringLiteral("search window peak memory, %1 orders").arg(size),
                   QStringLiteral("the list's own"), One((first.peak - fixed) / 1e6),
                   QStringLiteral("value bytes (UTF-8)"), One(first.values / 1e6), QStringLiteral("MB"),
                   kMemoryTarget);
    return verdicts.Finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 2;
  }
}
