/*
 * Checks the printed service order by exporting it to PDF and reading the file back: page count
 * and page size come from pdfinfo, and page text comes from PdfPages. Ordem builds an in-memory
 * order with numbered items. Print loads it into TImpressaoOrdem with a fixed print time, picks a
 * layout and writes a PDF into the test folder. SetUp first stores the shop details in the ini
 * file, so every header string can be searched for. Further tests read a stored order from the
 * demo database, drive the preview through a replaceable handler, and click the print buttons in
 * the search window and in the editor.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "arquivos/Util/Util.h"
#include "fontes/controler/Controller.Ordem.h"
#include "fontes/views/Impressao.Ordem.h"
#include "fontes/views/Ordem.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/report/DocumentReportLink.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "tests/fontes/views/DemoShopTest.h"
#include "tests/support/PdfText.h"

namespace {

using testsupport::PdfPages;
using testsupport::RunTool;

// Holds the page count and page size parsed from pdfinfo. A line that is not found leaves its
// field at zero, because captured() of a failed match is empty and converts to 0.
struct PdfSize {
  int pages = 0;
  double width = 0;  // points
  double height = 0;
};

// Parses the tool's text with two regular expressions. The sizes are converted with the C locale,
// so the dot in a value such as 595.28 is always read as the decimal point, whatever number format
// the fixture installs.
PdfSize SizeOf(const QString& path) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
  PdfSize size;
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  const QRegularExpressionMatch page =
      QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
  size.pages = pages.captured(1).toInt();
  size.width = QLocale::c().toDouble(page.captured(1));
  size.height = QLocale::c().toDouble(page.captured(2));
  return size;
}

// Gives A4 in points (210 × 297 mm at 72 points per inch). Each size comparison allows ±0.5.
constexpr double kA4Width = 595.28;
constexpr double kA4Height = 841.89;
// Converts 80 mm to points: 80 / 25.4 inches × 72 gives about 226.77.
constexpr double kRollWidth = 80 / 25.4 * 72;  // 226.77 points

// Words of ten letters, so that a wrapped text is found again word by word.
QString LongDescription(int seed) {
  QStringList words;
  // Appends words until the joined text reaches 250 characters. Each word is "pal", the
  // three-digit seed, "x" and a two-digit index, which is nine characters. Example: 25 words
  // joined give 25×9+24 = 249, so a 26th word is added (259), and left(255) keeps only its first
  // five characters. The result is exactly the 255 that the test asserts.
  for (int i = 0; words.join(QLatin1Char(' ')).size() < 250; ++i)
    words << QStringLiteral("pal%1x%2").arg(seed, 3, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
  return words.join(QLatin1Char(' ')).left(255).trimmed();
}

// Builds order 42 with a fixed client, fixed users and a fixed entry time. Item i gets the
// subtotal 1000 + i, and vlrTotal is their sum. Example: 2 items give 1001+1002 = 2003, and 200
// items give 200×1000 + 200×201/2 = 220100, printed as 220.100,00. Each item also gets a "Serviço
// N" text and a zero-padded "ProdutoNNN" text.
TOrdemImpressa Ordem(int items, const QString& telefone = QStringLiteral("(11) 98765-4321")) {
  TOrdemImpressa ordem;
  ordem.id = 42;
  ordem.cliente = QStringLiteral("Maria Aparecida Souza");
  ordem.telefone = telefone;
  ordem.recebidoPor = QStringLiteral("Carla Mendes");
  ordem.entreguePor = QStringLiteral("Rafael Teixeira");
  ordem.temEntrada = true;
  ordem.entrada = rtl::EncodeDate(2024, 3, 4) + rtl::EncodeTime(9, 15, 0, 0);
  ordem.ativo = true;
  double soma = 0;
  for (int i = 1; i <= items; ++i) {
    const double subtotal = 1000 + i;
    ordem.itens.push_back({QStringLiteral("Serviço %1").arg(i),
                           QStringLiteral("Produto%1").arg(i, 3, 10, QLatin1Char('0')), subtotal, 1, 0,
                           subtotal});
    soma += subtotal;
  }
  ordem.vlrTotal = soma;
  return ordem;
}

class ImpressaoOrdemTest : public DemoShopTest {
 protected:
  // Runs after the base fixture's setup. It writes the shop name, address, telephone and CNPJ that
  // the printed header shows, so each layout test can look for them.
  void SetUp() override {
    DemoShopTest::SetUp();
    TUtil::WriteIni(TUtil::IniFile(), QStringLiteral("Empresa"), QStringLiteral("Nome"),
                    QStringLiteral("Oficina Ponto Certo"));
    TUtil::WriteIni(TUtil::IniFile(), QStringLiteral("Empresa"), QStringLiteral("Endereco"),
                    QStringLiteral("Rua das Flores, 120 - Centro"));
    TUtil::WriteIni(TUtil::IniFile(), QStringLiteral("Empresa"), QStringLiteral("Telefone"),
                    QStringLiteral("(11) 3333-4444"));
    TUtil::WriteIni(TUtil::IniFile(), QStringLiteral("Empresa"), QStringLiteral("CNPJ"),
                    QStringLiteral("12.345.678/0001-90"));
  }

  // The order printed to a PDF in modelo; gives the file.
  QString Print(const TOrdemImpressa& ordem, TModeloOS modelo,
                const QString& name = QStringLiteral("os.pdf")) {
    // Creates a parentless print object that is destroyed when Print returns; the exported file
    // stays on disk.
    TImpressaoOrdem impressao(nullptr);
    // Fixes the print time at 05/03/2024 14:30 so that the "Impresso em" line can be matched
    // exactly.
    impressao.Carregar(ordem, rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 30, 0, 0));
    impressao.DefinirModelo(modelo);
    const QString pdf = exe_.FilePath(name);
    impressao.ExportToPDF(pdf);
    return pdf;
  }

  // Installs pt_BR number formats for the fixture's lifetime. The expected totals such as
  // "2.003,00" rely on them.
  rtl::ScopedFormatSettings settings_{TFormatSettings::PtBR()};
};

const TModeloOS kModelos[] = {moA4, mo80mm};

TEST_F(ImpressaoOrdemTest, BothLayoutsHoldTheShopTheOrderEveryItemAndTheTotal) {
  struct Case {
    const char* name;
    int items;
    QString telefone;
    bool longTexts;
  };
  // The cases cover a plain order, an order with zero items, an empty telephone, and item texts at
  // 255 characters.
  const Case cases[] = {{"three items", 3, QStringLiteral("(11) 98765-4321"), false},
                        {"no items", 0, QStringLiteral("(11) 98765-4321"), false},
                        {"client without telephone", 2, QString(), false},
                        {"255-character texts", 4, QStringLiteral("(11) 98765-4321"), true}};
  for (const Case& c : cases) {
    TOrdemImpressa ordem = Ordem(c.items, c.telefone);
    // Replaces both texts of each item with word sets from different seeds (i and 100+i). Because
    // of this, the two texts never share a word.
    if (c.longTexts)
      for (size_t i = 0; i < ordem.itens.size(); ++i) {
        ordem.itens[i].descricao = LongDescription(static_cast<int>(i));
        ordem.itens[i].servico = LongDescription(100 + static_cast<int>(i));
        ASSERT_EQ(ordem.itens[i].descricao.size(), 255);
      }
    for (TModeloOS modelo : kModelos) {
      SCOPED_TRACE(std::string(c.name) + (modelo == moA4 ? " on A4" : " on the roll"));
      const QString pdf = Print(ordem, modelo);
      const PdfSize size = SizeOf(pdf);
      // A4 is checked by sheet size only, since long texts may add sheets. The roll must stay a
      // single page, and its height is not fixed.
      if (modelo == moA4) {
        EXPECT_NEAR(size.width, kA4Width, 0.5);
        EXPECT_NEAR(size.height, kA4Height, 0.5);
      } else {
        EXPECT_NEAR(size.width, kRollWidth, 0.5);
        EXPECT_EQ(size.pages, 1);
      }
      const QString text = PdfPages(pdf).join(QLatin1Char('\n'));
      // Both copies on every sheet, one on the roll.
      EXPECT_EQ(text.count(QStringLiteral("OS Nº 00042")), size.pages * (modelo == moA4 ? 2 : 1))
          << text.toStdString();
      for (const char* expected :
           {"Oficina Ponto Certo", "Rua das Flores, 120 - Centro", "(11) 3333-4444", "12.345.678/0001-90",
            "Entrada: 04/03/2024 09:15", "Saída: -", "Ativo: Sim", "Maria Aparecida Souza",
            "Recebido por: Carla Mendes", "Entregue por: Rafael Teixeira", "Impresso em 05/03/2024 14:30",
            "Assinatura do cliente", "Assinatura do estabelecimento"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
      // Formats the total with ",0.00" under pt_BR, so 2003 is expected as "2.003,00".
      EXPECT_TRUE(text.contains(QStringLiteral("Valor Total: R$ ") +
                                rtl::FormatFloat(QStringLiteral(",0.00"), ordem.vlrTotal)))
          << text.toStdString();
      // The placeholder must appear exactly when the telephone is empty, and it must be absent
      // otherwise.
      EXPECT_EQ(text.contains(QStringLiteral("Telefone: não informado")), c.telefone.isEmpty());
      if (c.items == 0) {
        EXPECT_TRUE(text.contains(QStringLiteral("Nenhum item nesta ordem.")));
      }
      for (const TItemImpresso& item : ordem.itens) {
        // Each word is checked on its own, because wrapping may split a long text across lines.
        for (const QString& word : (item.servico + QLatin1Char(' ') + item.descricao).split(QLatin1Char(' ')))
          EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(rtl::FormatFloat(QStringLiteral(",0.00"), item.subtotal)));
      }
    }
  }
}

TEST_F(ImpressaoOrdemTest, TwoHundredItemsContinueOnA4WithTheHeaderAndGrowTheRoll) {
  const TOrdemImpressa ordem = Ordem(200);
  const QString a4 = Print(ordem, moA4, QStringLiteral("a4.pdf"));
  const QStringList pages = PdfPages(a4);
  const PdfSize sheets = SizeOf(a4);
  // Two hundred items must overflow onto more than five sheets. PdfPages must give one text per
  // sheet.
  EXPECT_GT(sheets.pages, 5);
  ASSERT_EQ(pages.size(), sheets.pages);
  for (int p = 0; p < pages.size(); ++p) {
    // Each half of each sheet: the shop, the number, the item titles, its page.
    EXPECT_EQ(pages[p].count(QStringLiteral("Oficina Ponto Certo")), 2) << p;
    EXPECT_EQ(pages[p].count(QStringLiteral("OS Nº 00042")), 2) << p;
    // Column titles are required only on sheets that list at least one product.
    if (pages[p].contains(QStringLiteral("Produto0"))) {
      EXPECT_EQ(pages[p].count(QStringLiteral("Descr. Produto")), 2) << p;
    }
    // The page numbering is 1-based and must be repeated in both halves of each sheet.
    EXPECT_EQ(pages[p].count(QStringLiteral("Página %1 de %2").arg(p + 1).arg(sheets.pages)), 2) << p;
  }
  // Every item exactly once per copy, in order, and the total on the last sheet.
  const QString all = pages.join(QLatin1Char('\n'));
  for (const TItemImpresso& item : ordem.itens)
    EXPECT_EQ(all.count(item.descricao), 2) << item.descricao.toStdString();
  EXPECT_LT(all.indexOf(QStringLiteral("Produto001")), all.indexOf(QStringLiteral("Produto200")));
  // 220100 is the sum worked out at Ordem for 200 items. It must appear in both copies of the last
  // sheet and nowhere on the first.
  EXPECT_EQ(pages.last().count(QStringLiteral("Valor Total: R$ 220.100,00")), 2);
  EXPECT_EQ(pages.first().count(QStringLiteral("Valor Total")), 0);

  // A three-item roll serves as the reference. Two hundred items must make the roll more than ten
  // times taller while it stays one page.
  const PdfSize shortRoll = SizeOf(Print(Ordem(3), mo80mm, QStringLiteral("curta.pdf")));
  const QString rollPdf = Print(ordem, mo80mm, QStringLiteral("bobina.pdf"));
  const PdfSize roll = SizeOf(rollPdf);
  EXPECT_EQ(roll.pages, 1);
  EXPECT_NEAR(roll.width, kRollWidth, 0.5);
  EXPECT_GT(roll.height, shortRoll.height * 10);
  const QString text = PdfPages(rollPdf).join(QLatin1Char('\n'));
  for (const TItemImpresso& item : ordem.itens) EXPECT_EQ(text.count(item.descricao), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("Valor Total: R$ 220.100,00")));
}

TEST_F(ImpressaoOrdemTest, ADifferentSumOfTheItemsIsShownBesideTheTotal) {
  TOrdemImpressa ordem = Ordem(2);
  // After this change vlrTotal stays at 2003, but the items now sum to 1234.5 + 1002 = 2236.5, so
  // both figures must be printed.
  ordem.itens[0].subtotal = 1234.5;
  const QString text = PdfPages(Print(ordem, mo80mm)).join(QLatin1Char('\n'));
  EXPECT_TRUE(text.contains(QStringLiteral("Total dos itens: 2.236,50"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Valor Total: R$ 2.003,00"))) << text.toStdString();
  // When the sums match, the extra line is left out.
  const QString same = PdfPages(Print(Ordem(2), mo80mm)).join(QLatin1Char('\n'));
  EXPECT_FALSE(same.contains(QStringLiteral("Total dos itens")));
}

TEST_F(ImpressaoOrdemTest, AStoredOrderIsReadWithItsClientUsersAndItems) {
  // Reads order 1 from the demo database that DemoShopTest prepares, with the client, users and
  // items joined in.
  const TOrdemImpressa ordem = CarregarOrdemImpressa(DM->ADO, 1);
  EXPECT_EQ(ordem.cliente, QStringLiteral("Maria Aparecida Souza"));
  EXPECT_EQ(ordem.telefone, QStringLiteral("(11) 98765-4321"));
  EXPECT_EQ(ordem.entreguePor, QStringLiteral("Carla Mendes"));
  EXPECT_EQ(ordem.recebidoPor, QStringLiteral("Administrador"));
  EXPECT_TRUE(ordem.temEntrada);
  ASSERT_EQ(ordem.itens.size(), 2u);
  EXPECT_EQ(ordem.itens[0].servico, QStringLiteral("Formatação e instalação do sistema"));
  EXPECT_EQ(ordem.itens[1].descricao, QStringLiteral("Pacote Office e antivírus"));
  EXPECT_DOUBLE_EQ(ordem.itens[1].desconto, 10.0);
  // The order left at the counter has neither client nor deliverer.
  const TOrdemImpressa balcao = CarregarOrdemImpressa(DM->ADO, 5);
  EXPECT_TRUE(balcao.cliente.isEmpty());
  EXPECT_TRUE(balcao.entreguePor.isEmpty());
  // An id with no stored order throws instead of giving an empty order.
  EXPECT_THROW(CarregarOrdemImpressa(DM->ADO, 9999), Exception);
}

TEST_F(ImpressaoOrdemTest, TheLayoutChosenInThePreviewIsKeptAndTheMarginsComeFromPdvIni) {
  // Margins in the PDV ini are millimetres, and a decimal comma is accepted. The link holds them
  // times 1000: 15 → 15000 and 7,5 → 7500. The unreadable "abc" falls back to 10000.
  TUtil::WriteIni(TUtil::IniFilePDV(), QStringLiteral("Impressora"), QStringLiteral("MargemEsqu"),
                  QStringLiteral("15"));
  TUtil::WriteIni(TUtil::IniFilePDV(), QStringLiteral("Impressora"), QStringLiteral("MargemSupe"),
                  QStringLiteral("7,5"));
  TUtil::WriteIni(TUtil::IniFilePDV(), QStringLiteral("Impressora"), QStringLiteral("MargemInfe"),
                  QStringLiteral("abc"));
  TImpressaoOrdem impressao(nullptr);
  impressao.Carregar(Ordem(3), rtl::Now());
  EXPECT_EQ(impressao.Modelo(), moA4) << "A4 when nothing is kept";
  const TPrinterPage& page = impressao.dxPrinterOSLink->PrinterPage();
  EXPECT_EQ(page.Margins.Left, 15000);
  EXPECT_EQ(page.Margins.Top, 7500);
  EXPECT_EQ(page.Margins.Bottom, 10000) << "an unreadable margin gives the layout's own";

  int shown = 0;
  // Replaces showing the preview dialog. The handler expects A4 first, switches the PreviewChoice
  // box to index 1, and then expects a single page 80 mm wide. The earlier handler is put back
  // after Preview returns.
  const PreviewHandler previous = SetPreviewHandler([&](QPrintPreviewDialog& dialog) {
    ++shown;
    auto* pages = dialog.findChild<QPrintPreviewWidget*>();
    auto* choice = dialog.findChild<QComboBox*>(QStringLiteral("PreviewChoice"));
    // A failing ASSERT here only leaves the lambda, so Preview still returns and the handler is
    // restored.
    ASSERT_NE(choice, nullptr);
    pages->updatePreview();
    EXPECT_EQ(dialog.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    choice->setCurrentIndex(1);
    EXPECT_NEAR(dialog.printer()->pageLayout().pageSize().size(QPageSize::Millimeter).width(), 80, 0.1);
    EXPECT_EQ(pages->pageCount(), 1);
  });
  impressao.Preview();
  SetPreviewHandler(previous);
  EXPECT_EQ(shown, 1);
  // The roll chosen in the preview is written back as ModeloOS, and the next print object, again,
  // starts from it.
  EXPECT_EQ(TUtil::ReadIni(TUtil::IniFilePDV(), QStringLiteral("Impressora"), QStringLiteral("ModeloOS"),
                           QString()),
            QStringLiteral("80mm"));
  EXPECT_EQ(impressao.dxPrinterOSLink->PrinterPage().Margins.Left, 15000) << "the roll keeps a wider margin";

  TImpressaoOrdem again(nullptr);
  again.Carregar(Ordem(1), rtl::Now());
  EXPECT_EQ(again.Modelo(), mo80mm);
  EXPECT_TRUE(again.dxPrinterOSLink->Roll());
}

// The preview a window opens: its pages counted, and a PDF saved from it.
struct PreviewScript {
  // Installs two handlers for the object's lifetime. The save dialog always answers pdf. The
  // preview counts its openings, records the document title and page count, and triggers
  // PreviewSavePdf when that action exists. The destructor restores both earlier handlers, so
  // scripts must nest. shown, pageCount and title are declared before the saved handlers, so they
  // are initialized before the preview handler that writes them is installed.
  explicit PreviewScript(const QString& pdf)
      : previousSave(SetSaveDialogHandler([pdf](const SaveDialogRequest&) { return pdf; })),
        previous(SetPreviewHandler([this](QPrintPreviewDialog& dialog) {
          ++shown;
          title = dialog.printer()->docName();
          auto* pages = dialog.findChild<QPrintPreviewWidget*>();
          pages->updatePreview();
          pageCount = pages->pageCount();
          if (auto* save = dialog.findChild<QAction*>(QStringLiteral("PreviewSavePdf"))) save->trigger();
        })) {}
  ~PreviewScript() {
    SetPreviewHandler(previous);
    SetSaveDialogHandler(previousSave);
  }
  int shown = 0;
  int pageCount = 0;
  QString title;
  SaveDialogHandler previousSave;
  PreviewHandler previous;
};

TEST_F(ImpressaoOrdemTest, ImprimirOsOpensThePreviewFromTheSearchWindowAndTheEditor) {
  uitest::BoxRecorder boxes;
  fPsqOrdemServico = CreateForm<TfPsqOrdemServico>(&app_);
  TfPsqOrdemServico* f = fPsqOrdemServico;
  // Selects order 3 in the search list, which is the order the button prints.
  ASSERT_TRUE(f->adsOS->Locate(QStringLiteral("id"), 3));
  EXPECT_EQ(f->_btnImprimirOS->text(), QStringLiteral("Imprimir &OS"));
  EXPECT_EQ(f->_btnImprimirOS->accessibleDescription(), QStringLiteral("_btnImprimirOS"));
  EXPECT_EQ(f->_btnImprimirOS->geometry(), QRect(427, 16, 95, 25)) << "after the list's five buttons";
  {
    const QString pdf = exe_.FilePath(QStringLiteral("lista-os3.pdf"));
    PreviewScript script(pdf);
    f->_btnImprimirOS->click();
    EXPECT_EQ(script.shown, 1);
    // The two-item order 3 must fit on one A4 sheet.
    EXPECT_EQ(script.pageCount, 1);
    EXPECT_EQ(script.title, QStringLiteral("Ordem de Serviço 00003"));
    const QString text = PdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Desktop HP ProDesk"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bateria CMOS CR2032")));
  }

  // The editor: printable once the order is in the file, and only as stored.
  bool acted = false;
  // Runs when Alterar (clicked below) opens the editor on the selected order.
  uitest::WhenShown<TfOrdem>([&](TfOrdem* editor) {
    acted = true;
    EXPECT_TRUE(editor->_btnImprimirOS->isEnabled());
    EXPECT_EQ(editor->_btnImprimirOS->accessibleDescription(), QStringLiteral("_btnImprimirOS"));
    // Left of "Cancelar" in the button bar, as far from its right edge as designed.
    EXPECT_EQ(editor->_btnImprimirOS->parentWidget(), editor->Panel1);
    // The button's distance from the panel's right edge must equal the designed 859 − 589 = 270.
    EXPECT_EQ(editor->Panel1->width() - editor->_btnImprimirOS->x(), 859 - 589);
    const QString pdf = exe_.FilePath(QStringLiteral("editor-os3.pdf"));
    {
      PreviewScript script(pdf);
      editor->_btnImprimirOS->click();
      EXPECT_EQ(script.shown, 1);
      EXPECT_EQ(script.title, QStringLiteral("Ordem de Serviço 00003"));
    }
    EXPECT_TRUE(PdfPages(pdf).join(QLatin1Char('\n')).contains(QStringLiteral("Desktop HP ProDesk")));
    // Editing vlr_total leaves the order unsaved. Printing is then refused with one message box,
    // and no preview opens.
    editor->dsOrdem->DataSet()->FieldByName(QStringLiteral("vlr_total"))->SetAsFloat(77);
    {
      PreviewScript script(pdf);
      editor->_btnImprimirOS->click();
      EXPECT_EQ(script.shown, 0) << "unsaved changes are not printed";
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Salve a ordem de serviço antes de imprimir."));
    editor->Close();
  });
  f->_btnAlterar->click();
  EXPECT_TRUE(acted);

  // A new order is printable only after "Salvar".
  acted = false;
  // Runs for the editor that Incluir opens. The new order starts unprintable, and a save enables
  // printing.
  uitest::WhenShown<TfOrdem>([&](TfOrdem* editor) {
    acted = true;
    EXPECT_FALSE(editor->_btnImprimirOS->isEnabled());
    editor->_btnSalvar->click();
    EXPECT_TRUE(editor->_btnImprimirOS->isEnabled());
    editor->Close();
  });
  f->_btnIncluir->click();
  EXPECT_TRUE(acted);
}

}  // namespace
