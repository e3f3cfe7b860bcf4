#pragma once

#include "fontes/views/Documento.Ordem.h"
#include "platform/rtl/Component.h"

class TComponentPrinter;
class TDocumentReportLink;
class TSaveDialog;

// Prints one service order for the customer, on A4 (the shop's and the customer's copy
// on each sheet) or on an 80 mm receipt roll. The preview offers both layouts and keeps
// the choice in PDV.ini, section "Impressora", key "ModeloOS"; the margins come from
// that section too, in millimetres.
class TImpressaoOrdem : public TComponent {
 public:
  explicit TImpressaoOrdem(TComponent* AOwner);

  QString ClassName() const override { return QStringLiteral("TImpressaoOrdem"); }

  TComponentPrinter* dxPrinterOS;
  TDocumentReportLink* dxPrinterOSLink;
  TSaveDialog* SaveDialogOS;

  // Reads the order from the data module's database, with the shop, the layout and the
  // margins as they are now.
  void Carregar(int id);
  // The same with an order already read (and the time of printing given).
  void Carregar(const TOrdemImpressa& ordem, TDateTime impressoEm);

  TModeloOS Modelo() const { return modelo_; }
  // Lays the order out in modelo; the choice is not stored.
  void DefinirModelo(TModeloOS modelo);

  // Modal preview, from which the operator prints, changes the layout or saves a PDF.
  void Preview();
  void ExportToPDF(const QString& fileName);

 private:
  void Montar();

  TOrdemImpressa ordem_;
  TEmpresa empresa_;
  TDateTime impressoEm_ = 0;
  TModeloOS modelo_ = moA4;
};

// The layout kept in PDV.ini; A4 when none (or an unknown one) is kept.
TModeloOS ModeloOSGravado();
void GravarModeloOS(TModeloOS modelo);

// Shows the preview of order id, read from the database now; the windows' "Imprimir OS".
void ImprimirOrdem(TComponent* owner, int id);
