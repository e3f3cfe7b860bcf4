// Figures of the order search window, at the number of orders given (100,000 when none):
//   1. opening the real window (its creation, the query, the snapshot sorted by number,
//      the grid bound and painted), processor time, against the sqlite3 CLI running the
//      same statement into /dev/null, interleaved;                                <= 2x
//   2. peak memory of the first opening above an empty window of the same size (the
//      window's one-time costs included), against the bytes of the values as the row
//      store keeps them (texts in UTF-8);                                          <= 2x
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

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  try {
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

    // The program's own setting: ServerConfig.ini beside a stand-in executable.
    QTemporaryDir folder;
    rtl::SetExecutablePath(folder.filePath(QStringLiteral("Quorvel")));
    admin::WriteServerConfig(rtl::ExecutableFolder(), database, QString(), true);
    TApplication app;
    app.CreateForm(DM);
    if (!DM->ADO->Connected()) return 2;

    // 2 first, while nothing of the list was ever loaded in this process.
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
    TfPsqOrdemServico* f = OpenWindow(app, orders);
    const double peak = bench::Status("VmHWM:") - emptyWindow;
    const bench::ResidentSplit after = bench::ResidentSplit::Now();
    const double values = bench::ValueBytes(*f->adsOS);
    std::printf(
        "%d orders; row store %s MB; grid indices and keys %s MB\n", orders,
        bench::Number(static_cast<double>(f->adsOS->SnapshotBytes()) / 1e6).toUtf8().constData(),
        bench::Number(static_cast<double>(f->cxGrid1DBTableView1->MemoryBytes()) / 1e6).toUtf8().constData());
    bench::PrintGrowth(before, after);
    const QString sql = db::sqlite::ToSqlite(f->adsOS->CommandText());
    delete f;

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
    verdicts.Judge(QStringLiteral("search window peak memory, %1 orders").arg(size),
                   QStringLiteral("above an empty window"), One(peak / 1e6),
                   QStringLiteral("value bytes (UTF-8)"), One(values / 1e6), QStringLiteral("MB"),
                   kMemoryTarget);
    return verdicts.Finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 2;
  }
}
