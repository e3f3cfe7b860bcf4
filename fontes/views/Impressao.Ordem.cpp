/*
 * Puts one service order on the printer preview and reads the layout and the margins from PDV.ini.
 * Carregar stores the order, the time of printing, the shop and the stored layout, names the
 * report and the PDF file, registers the layout choice in the preview, then calls Montar. Montar
 * sets the page and the copies for the current layout and rebuilds the document. It runs again
 * whenever DefinirModelo changes the layout, so every setting is re-read each time. Preview and
 * ExportToPDF use whatever Montar last set.
 */
#include "fontes/views/Impressao.Ordem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "fontes/dados/uDM.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/report/DocumentReportLink.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/SaveDialog.h"

namespace {

// In thousandths of a millimetre, as the page settings keep them.
constexpr int kMargemA4 = 10000;
// 3 mm, 80 mm and 50 mm in the same thousandths.
constexpr int kMargemBobinaVertical = 3000;
constexpr int kLarguraBobina = 80000;
// The roll printer's head prints 72 mm of the 80.
constexpr int kMargemBobinaLateral = 4000;
constexpr int kMaiorMargem = 50000;

// A margin of PDV.ini in millimetres ("5", "5,5" or "5.5"); empty, unreadable or absurd
// values give the layout's own.
int Margem(const QString& chave, int padrao) {
  // Brazilian decimals are tried first and then invariant ones, so both "5,5" and "5.5" give 5.5.
  const QString texto = TUtil::ReadIni(TUtil::IniFilePDV(), INI_PDV_IMPRESSORA, chave, QString()).trimmed();
  double mm = 0;
  if (texto.isEmpty() || !(rtl::TryStrToFloat(texto, mm, TFormatSettings::PtBR()) ||
                           rtl::TryStrToFloat(texto, mm, TFormatSettings::Invariant())))
    return padrao;
  // For example, "5,5" gives 5500. "60" gives 60000, which is over kMaiorMargem, so the default is
  // used. A negative value also gives the default.
  const long milesimos = std::lround(mm * 1000);
  return milesimos < 0 || milesimos > kMaiorMargem ? padrao : static_cast<int>(milesimos);
}

}  // namespace

TModeloOS ModeloOSGravado() {
  const QString nome =
      TUtil::ReadIni(TUtil::IniFilePDV(), INI_PDV_IMPRESSORA, INI_PDV_CHAVE_MODELOOS, QString());
  // Surrounding spaces and case are ignored, so " 80MM " selects the roll. Any other text gives
  // A4.
  return nome.trimmed().compare(NomeModeloOS(mo80mm), Qt::CaseInsensitive) == 0 ? mo80mm : moA4;
}

void GravarModeloOS(TModeloOS modelo) {
  TUtil::WriteIni(TUtil::IniFilePDV(), INI_PDV_IMPRESSORA, INI_PDV_CHAVE_MODELOOS, NomeModeloOS(modelo));
}

// All three components are owned by this one. The preview's save dialog is the one configured
// here.
TImpressaoOrdem::TImpressaoOrdem(TComponent* AOwner) : TComponent(AOwner) {
  SetName(QStringLiteral("ImpressaoOrdem"));
  dxPrinterOS = new TComponentPrinter(this);
  dxPrinterOS->SetName(QStringLiteral("dxPrinterOS"));
  dxPrinterOSLink = new TDocumentReportLink(this);
  dxPrinterOSLink->SetName(QStringLiteral("dxPrinterOSLink"));
  dxPrinterOS->SetCurrentLink(dxPrinterOSLink);
  // The customer's paper reads Portuguese with or without the controls' translation.
  dxPrinterOSLink->SetPageText(QStringLiteral("Página %1 de %2"));

  SaveDialogOS = new TSaveDialog(this);
  SaveDialogOS->SetName(QStringLiteral("SaveDialogOS"));
  SaveDialogOS->Filter = QStringLiteral("Arquivo PDF|*.pdf");
  SaveDialogOS->DefaultExt = QStringLiteral("pdf");
  dxPrinterOS->SetPreviewSaveDialog(SaveDialogOS, QStringLiteral("Salvar PDF"));
}

void TImpressaoOrdem::Carregar(int id) {
  // The order is read through the data module's connection, and the current time becomes the time
  // of printing.
  Carregar(CarregarOrdemImpressa(DM != nullptr ? DM->ADO : nullptr, id), rtl::Now());
}

// modelo_ must be read before SetPreviewChoice and Montar, since both use it. The preview's
// initial choice is index 1 for the roll and 0 for A4.
void TImpressaoOrdem::Carregar(const TOrdemImpressa& ordem, TDateTime impressoEm) {
  ordem_ = ordem;
  impressoEm_ = impressoEm;
  empresa_ = TEmpresa::DoConfig();
  modelo_ = ModeloOSGravado();
  const QString numero = rtl::FormatFloat(QStringLiteral("00000"), ordem.id);
  dxPrinterOSLink->SetReportTitle(QStringLiteral("Ordem de Serviço %1").arg(numero));
  SaveDialogOS->FileName = QStringLiteral("OrdemServico%1").arg(numero);
  dxPrinterOS->SetPreviewChoice(QStringLiteral("Modelo:"),
                                {QStringLiteral("A4 (duas vias)"), QStringLiteral("Bobina 80 mm")},
                                modelo_ == mo80mm ? 1 : 0, [this](int escolha) {
                                  // A choice made in the preview lays the order out again and also
                                  // stores it in PDV.ini, unlike DefinirModelo called alone.
                                  DefinirModelo(escolha == 1 ? mo80mm : moA4);
                                  GravarModeloOS(modelo_);
                                });
  Montar();
}

void TImpressaoOrdem::DefinirModelo(TModeloOS modelo) {
  modelo_ = modelo;
  Montar();
}

void TImpressaoOrdem::Montar() {
  TPrinterPage& page = dxPrinterOSLink->PrinterPage();
  page.Orientation = poPortrait;
  page.Margins.Top = Margem(INI_PDV_CHAVE_MARGEMSUPE, modelo_ == mo80mm ? kMargemBobinaVertical : kMargemA4);
  page.Margins.Bottom =
      Margem(INI_PDV_CHAVE_MARGEMINFE, modelo_ == mo80mm ? kMargemBobinaVertical : kMargemA4);
  if (modelo_ == mo80mm) {
    page.DMPaper = 0;
    // The roll is 80 mm wide. Side margins are at least 4 mm each, so a configured 2 mm becomes 4
    // mm, leaving 72 mm to print.
    page.PageSize.X = kLarguraBobina;
    // Never wider than what the head prints.
    page.Margins.Left =
        std::max(kMargemBobinaLateral, Margem(INI_PDV_CHAVE_MARGEMESQU, kMargemBobinaLateral));
    page.Margins.Right =
        std::max(kMargemBobinaLateral, Margem(INI_PDV_CHAVE_MARGEMDIRE, kMargemBobinaLateral));
    // The roll prints a single copy. A4 prints two named copies, the shop's and the customer's.
    dxPrinterOSLink->SetCopies({});
  } else {
    page.DMPaper = dmpaper::A4;
    page.PageSize.X = 210000;
    page.PageSize.Y = 297000;
    page.Margins.Left = Margem(INI_PDV_CHAVE_MARGEMESQU, kMargemA4);
    page.Margins.Right = Margem(INI_PDV_CHAVE_MARGEMDIRE, kMargemA4);
    dxPrinterOSLink->SetCopies({QStringLiteral("Via do estabelecimento"), QStringLiteral("Via do cliente")});
  }
  dxPrinterOSLink->SetRoll(modelo_ == mo80mm);
  // The document is rebuilt from the stored order each time, so a change of layout needs no new
  // database read.
  dxPrinterOSLink->SetDocument(DocumentoOrdem(ordem_, empresa_, impressoEm_, modelo_));
}

void TImpressaoOrdem::Preview() {
  // The PDF is offered in the program's folder, under the name set in Carregar.
  SaveDialogOS->InitialDir = rtl::ExecutableFolder();
  dxPrinterOS->Preview(true);
}

void TImpressaoOrdem::ExportToPDF(const QString& fileName) {
  dxPrinterOS->ExportToPDF(fileName);
}

void ImprimirOrdem(TComponent* owner, int id) {
  // The component exists only while the modal preview is open and is destroyed when this function
  // returns.
  const auto impressao = std::make_unique<TImpressaoOrdem>(owner);
  impressao->Carregar(id);
  impressao->Preview();
}
