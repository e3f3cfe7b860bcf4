// Figures of the order-list grid and its report over 100,000 orders, in one run:
//   1. opening the order list into its data set with the grid bound, until the grid has
//      painted (processor time), against the sqlite3 CLI running the same statement
//      into /dev/null, interleaved;                                                <= 2x
//   2. sorting by a column (first time: the column's keys are built), against the
//      window's own open time, each round an open then a sort;                      <= 2x
//   3. grouping by "Cliente" (keys built, groups cut, first screen), the same way;  <= 2x
//   4. peak memory of 1-3 above the window having once listed, sorted and grouped ten
//      orders (so that library code, fonts and collation tables first used are not
//      counted as the list's), against the bytes of the values as the row store keeps
//      them (texts in UTF-8);                                                      <= 2x
//   5. exporting 20,000 orders to PDF against 10,000, interleaved: linear when the
//      ratio of the medians is at most 2.2 (pages are laid out independently).
// The order database is generated once by a child run ("--generate"), so that generating
// it does not count in this process's memory.

#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "bench/db_bench_data.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/sqlite/SqliteDialect.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/report/ReportLink.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/GridView.h"

namespace {

constexpr int kOrders = 100000;
constexpr int kClients = 2000;
constexpr int kUsers = 20;
constexpr int kRounds = 5;
constexpr int kPdfRounds = 3;

QString OrderList(const QString& where = {}) {
  return QStringLiteral(
             "SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
             "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = "
             "os.cliente_id) ON u.id = os.user_id") +
         where + QStringLiteral(";");
}

// The search window's list: its fields, its grid and its columns.
struct OrderWindow {
  explicit OrderWindow(TADOConnection& connection) {
    list = new TADODataSet(&owner);
    list->SetConnection(&connection);
    list->SetCommandText(OrderList());
    auto add = [this](TField* field, const char* name, const char* label, const char* format) {
      field->SetFieldName(QString::fromUtf8(name));
      field->SetDisplayLabel(QString::fromUtf8(label));
      if (*format != '\0') field->SetDisplayFormat(QString::fromUtf8(format));
      field->SetDataSet(list);
    };
    add(new TAutoIncField(&owner), "id", "Código", "");
    add(new TWideStringField(&owner), "c.nome", "Cliente", "");
    add(new TWideStringField(&owner), "u.nome", "Recebeu", "");
    add(new TDateTimeField(&owner), "dt_entrada", "Dt Entrada", "dd/mm/yyyy");
    add(new TDateTimeField(&owner), "dt_saida", "Dt Saída", "dd/mm/yyyy");
    add(new TBCDField(&owner), "vlr_total", "Vlr Total R$", "#,##0.00");
    add(new TBooleanField(&owner), "status", "Status", "");
    source = new TDataSource(&owner);
    source->SetDataSet(list);

    window.resize(894, 464);
    window.setWindowTitle(QStringLiteral("Pesquisar Ordem de Serviço"));
    auto* layout = new QVBoxLayout(&window);
    grid = new TGrid(&owner, &window);
    layout->addWidget(grid);
    view = new TGridDBTableView(&owner, grid);
    view->BeginUpdate();
    view->DataController().SetDataSource(source);
    view->DataController().SetKeyFieldNames(QStringLiteral("id"));
    for (const char* name : {"id", "c.nome", "u.nome", "dt_entrada", "dt_saida", "vlr_total", "status"}) {
      TGridColumn* column = view->CreateColumn();
      column->SetFieldName(QString::fromUtf8(name));
      column->SetHeaderAlignmentHorz(taCenter);
    }
    view->ColumnByFieldName(QStringLiteral("c.nome"))->SetWidth(246);
    view->SetNavigatorVisible(true);
    view->EndUpdate();
    printer = new TComponentPrinter(&owner);
    link = new TGridReportLink(&owner);
    link->SetComponent(grid);
    printer->SetCurrentLink(link);
    window.show();
    Ready();
  }
  // Everything on screen painted, as the operator would see it.
  void Ready() {
    QApplication::processEvents();
    window.grab();
  }
  TGridColumn* Column(const char* field) const { return view->ColumnByFieldName(QString::fromUtf8(field)); }

  TComponent owner;
  QWidget window;
  TADODataSet* list = nullptr;
  TDataSource* source = nullptr;
  TGrid* grid = nullptr;
  TGridDBTableView* view = nullptr;
  TComponentPrinter* printer = nullptr;
  TGridReportLink* link = nullptr;
};

// Everything the list shows, from a closed data set.
double OpenMillis(OrderWindow& w) {
  w.list->Close();
  return bench::CpuMillis([&] {
    w.list->Open();
    w.Ready();
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  try {
    const QString database = bench::DataFile(QStringLiteral("quorvel_grid_report_bench.db"));
    if (bench::GenerateIfAsked(argc, argv, {database, kOrders, kClients, kUsers})) return 0;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (!bench::GenerateInChild()) return 2;
    rtl::ScopedFormatSettings settings(TFormatSettings::PtBR());
    // "pdf" runs the export part only (for profiling).
    const bool onlyPdf = argc > 1 && std::string(argv[1]) == "pdf";
    bench::Verdicts verdicts(QStringLiteral("grid_report"));

    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                   database);
    connection.Open();
    OrderWindow w(connection);

    if (!onlyPdf) {
      // 4 first: the peak of opening, sorting and grouping, above the window that did the
      // same with ten orders.
      {
        w.list->SetCommandText(OrderList(QStringLiteral(" WHERE os.id <= 10")));
        w.list->Open();
        w.Column("c.nome")->SetSortOrder(soAscending);
        w.Ready();
        w.view->ClearSorting();
        w.Column("c.nome")->SetGroupIndex(0);
        w.Ready();
        w.view->ClearGrouping();
        w.list->Close();
        w.list->SetCommandText(OrderList());
        w.Ready();
      }
      malloc_trim(0);
      const double emptyWindow = bench::Status("VmRSS:");
      const bench::ResidentSplit before = bench::ResidentSplit::Now();
      bench::ResetPeak();
      w.list->Open();
      w.Ready();
      w.Column("c.nome")->SetSortOrder(soAscending);
      w.Ready();
      w.view->ClearSorting();
      w.Column("c.nome")->SetGroupIndex(0);
      w.Ready();
      const double peak = bench::Status("VmHWM:") - emptyWindow;
      const bench::ResidentSplit after = bench::ResidentSplit::Now();
      const double values = bench::ValueBytes(*w.list);
      std::printf("rows %d; grid indices and keys %s MB; row store %s MB\n", w.list->RecordCount(),
                  bench::Number(static_cast<double>(w.view->MemoryBytes()) / 1e6).toUtf8().constData(),
                  bench::Number(static_cast<double>(w.list->SnapshotBytes()) / 1e6).toUtf8().constData());
      bench::PrintGrowth(before, after);
      w.view->ClearGrouping();

      // 1. Open and ready, against the CLI, alternating.
      const QString sql = db::sqlite::ToSqlite(OrderList());
      const bench::Pair open = bench::Interleave(
          kRounds, [&] { return OpenMillis(w); }, [&] { return bench::CliCpuMillis(database, sql); });
      verdicts.Judge(QStringLiteral("grid open, 100,000 orders (cpu)"), QStringLiteral("grid"), open.subject,
                     QStringLiteral("sqlite3"), open.reference, QStringLiteral("ms"), 2.0);

      // 2. Each column's first sort after an open, against that open.
      for (const char* field : {"c.nome", "vlr_total", "dt_entrada"}) {
        const bench::Pair sort = bench::Interleave(
            kRounds,
            [&] {
              return bench::CpuMillis([&] {
                w.Column(field)->SetSortOrder(soAscending);
                w.Ready();
              });
            },
            [&] {
              w.view->ClearSorting();
              return OpenMillis(w);
            });
        verdicts.Judge(QStringLiteral("sort by %1 (cpu)").arg(QString::fromUtf8(field)),
                       QStringLiteral("sort"), sort.subject, QStringLiteral("open"), sort.reference,
                       QStringLiteral("ms"), 2.0);
      }
      w.view->ClearSorting();

      // 3. Grouping by client after an open, against that open.
      const bench::Pair group = bench::Interleave(
          kRounds,
          [&] {
            return bench::CpuMillis([&] {
              w.Column("c.nome")->SetGroupIndex(0);
              w.Ready();
            });
          },
          [&] {
            w.view->ClearGrouping();
            return OpenMillis(w);
          });
      verdicts.Judge(QStringLiteral("group by Cliente (cpu)"), QStringLiteral("group"), group.subject,
                     QStringLiteral("open"), group.reference, QStringLiteral("ms"), 2.0);
      w.view->ClearGrouping();

      verdicts.Judge(QStringLiteral("grid peak memory (open, sort, group)"),
                     QStringLiteral("above the window after ten orders"), {{peak / 1e6}},
                     QStringLiteral("value bytes (UTF-8)"), {{values / 1e6}}, QStringLiteral("MB"), 2.0);
    }

    // 5. PDF export of the first 20,000 orders against the first 10,000, alternating.
    const int counts[2] = {20000, 10000};
    auto exportPdf = [&](int i) {
      // The grid shows the list being exported, as the window would.
      w.list->Close();
      w.list->SetCommandText(OrderList(QStringLiteral(" WHERE os.id <= %1").arg(counts[i])));
      w.list->Open();
      w.Ready();
      const QString pdf = QDir::tempPath() + QStringLiteral("/quorvel_bench_%1.pdf").arg(counts[i]);
      const double ms = bench::CpuMillis([&] { w.printer->ExportToPDF(pdf); });
      QFile::remove(pdf);
      return ms;
    };
    const bench::Pair pdf = bench::Interleave(
        kPdfRounds, [&] { return exportPdf(0); }, [&] { return exportPdf(1); });
    verdicts.Judge(QStringLiteral("PDF export, linear in rows (cpu)"), QStringLiteral("20,000 orders"),
                   pdf.subject, QStringLiteral("10,000 orders"), pdf.reference, QStringLiteral("ms"), 2.2);
    return verdicts.Finish();
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s: %s\n", error.ClassName().toUtf8().constData(), error.what());
    return 2;
  }
}
