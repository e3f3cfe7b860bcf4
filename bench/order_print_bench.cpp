// The printed service order: time to lay out and write a 200-item order to PDF, on A4
// (two copies a sheet) and on the 80 mm roll, alternating; min, median and max of the
// processor time. No target: the figures are for the documentation.
#include <QApplication>
#include <QTemporaryDir>

#include "bench/bench_harness.h"
#include "bench/bench_measure.h"
#include "fontes/views/Impressao.Ordem.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/report/DocumentReportLink.h"
#include "platform/rtl/FormatSettings.h"

namespace {

TOrdemImpressa Ordem(int items) {
  TOrdemImpressa ordem;
  ordem.id = 4321;
  ordem.cliente = QStringLiteral("Francisco das Chagas Oliveira");
  ordem.telefone = QStringLiteral("(85) 99701-2233");
  ordem.recebidoPor = QStringLiteral("Carla Mendes");
  ordem.entreguePor = QStringLiteral("Rafael Teixeira");
  ordem.ativo = true;
  for (int i = 1; i <= items; ++i) {
    ordem.itens.push_back({QStringLiteral("Troca de tela"),
                           QStringLiteral("Notebook Acer Aspire 5, tela de 15,6 polegadas, item %1").arg(i),
                           389.9, 1, static_cast<double>(i % 3), 389.0 - i % 3});
    ordem.vlrTotal += ordem.itens.back().subtotal;
  }
  return ordem;
}

// Processor milliseconds of one order laid out and written.
double PrintMillis(const TOrdemImpressa& ordem, TModeloOS modelo, const QString& pdf) {
  TImpressaoOrdem impressao(nullptr);
  return bench::CpuMillis([&] {
    impressao.Carregar(ordem, 0);
    impressao.DefinirModelo(modelo);
    impressao.ExportToPDF(pdf);
  });
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  rtl::ScopedFormatSettings settings(TFormatSettings::PtBR());
  QTemporaryDir dir;
  const TOrdemImpressa ordem = Ordem(200);
  constexpr int kRounds = 9;
  const QString pdf = dir.filePath(QStringLiteral("os.pdf"));
  PrintMillis(ordem, moA4, pdf);  // fonts are loaded once
  const bench::Pair times = bench::Interleave(
      kRounds, [&] { return PrintMillis(ordem, moA4, pdf); },
      [&] { return PrintMillis(ordem, mo80mm, pdf); });
  bench::Verdicts verdicts(QStringLiteral("order_print"));
  verdicts.Show(QStringLiteral("printed order, 200 items, A4 (cpu)"), times.subject, QStringLiteral("ms"));
  verdicts.Show(QStringLiteral("printed order, 200 items, 80 mm roll (cpu)"), times.reference,
                QStringLiteral("ms"));
  return verdicts.Finish();
}
