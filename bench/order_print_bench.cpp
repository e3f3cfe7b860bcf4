// The printed service order: time to lay out and write a 200-item order to PDF, on A4
// (two copies a sheet) and on the 80 mm roll; medians of several rounds, wall and
// processor time. No target: the figure is for the documentation.
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  rtl::ScopedFormatSettings settings(TFormatSettings::PtBR());
  QTemporaryDir dir;
  const TOrdemImpressa ordem = Ordem(200);
  constexpr int kRounds = 9;
  for (TModeloOS modelo : {moA4, mo80mm}) {
    std::vector<double> wall, cpu;
    QString pdf;
    for (int round = 0; round <= kRounds; ++round) {
      TImpressaoOrdem impressao(nullptr);
      pdf = dir.filePath(QStringLiteral("os-%1.pdf").arg(round));
      const bench::Time time = bench::Measure([&] {
        impressao.Carregar(ordem, 0);
        impressao.DefinirModelo(modelo);
        impressao.ExportToPDF(pdf);
      });
      if (round == 0) continue;  // fonts are loaded once
      wall.push_back(time.wall);
      cpu.push_back(time.cpu);
    }
    // The figures in the C form whatever the locale QApplication set.
    const QLocale c = QLocale::c();
    const QString line =
        QStringLiteral("200 items, %1: median %2 ms wall, %3 ms cpu over %4 rounds; PDF %5 bytes\n")
            .arg(modelo == moA4 ? QStringLiteral("A4  ") : QStringLiteral("80mm"),
                 c.toString(Median(wall), 'f', 1), c.toString(Median(cpu), 'f', 1))
            .arg(kRounds)
            .arg(QFileInfo(pdf).size());
    std::fputs(line.toUtf8().constData(), stdout);
  }
  return 0;
}
