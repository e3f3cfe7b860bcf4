/*
 * Search list of service orders. The constructor builds a static snapshot query joining each order
 * to its client and user names, a grid view over it, a button bar and a printer link to the grid,
 * then shows itself; the creation handler opens the query. Incluir, Alterar and Excluir each work
 * through a short-lived order controller and then reopen the snapshot so the list shows the
 * change. The list can be previewed, exported to PDF, or the current order printed by its id.
 * Closing frees the window and clears the global pointer.
 */
#include "fontes/views/Pesquisar.Ordem.h"

#include <QFrame>
#include <QVBoxLayout>
#include <utility>

#include "fontes/componentes/FormBase.h"
#include "fontes/controler/Controller.Ordem.h"
#include "fontes/dados/uDM.h"
#include "fontes/views/Impressao.Ordem.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/report/ReportLink.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GridView.h"
#include "platform/ui/SaveDialog.h"
#include "resources/Pictures.h"

// Cleared both in FormClose and in the destructor, whichever comes first.
TfPsqOrdemServico* fPsqOrdemServico = nullptr;

namespace {

const QString kUnit = QStringLiteral("trunk\\fontes\\views\\Pesquisar.Ordem");
constexpr int kClientWidth = 894;
constexpr int kClientHeight = 464;
constexpr int kBarHeight = 56;
constexpr int kButtonTop = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kClienteWidth = 246;
constexpr int kTextSize = 255;
constexpr int kCurrencyPrecision = 19;

// Two lines, as the list has always been asked for.
const QString kSql = QStringLiteral(
    "SELECT os.id, c.nome, u.nome, os.dt_entrada, os.dt_saida, os.vlr_total, os.status\r\n"
    "FROM Users AS u RIGHT JOIN (Clientes AS c RIGHT JOIN OrdensServico AS os ON c.id = os.cliente_id) ON "
    "u.id = os.user_id;");

// Creates a persistent field owned by the form and attaches it to the data set. fieldName must
// match a query column, and "c.nome" and "u.nome" keep the two name columns apart.
template <class F>
F* AddField(TComponent* owner, TDataSet* dataSet, const QString& name, const QString& fieldName,
            const QString& label) {
  auto* field = new F(owner);
  field->SetName(name);
  field->SetFieldName(fieldName);
  field->SetDisplayLabel(label);
  field->SetDataSet(dataSet);
  return field;
}

}  // namespace

// The data set comes before the grid, which binds to dsOS. The grid comes before the buttons,
// whose layout holds it, and before the printer, whose link points at it.
TfPsqOrdemServico::TfPsqOrdemServico(TComponent* AOwner) : TForm(AOwner) {
  // Every press of "Lançar OS" opens one more list under the main window.
  SetUniqueFormName(*this, QStringLiteral("fPsqOrdemServico"));
  SetCaption(QStringLiteral("Pesquisar Ordem de Serviço"));
  SetClientSize(kClientWidth, kClientHeight);
  SetBorderStyle(bsSizeable);
  SetPosition(poScreenCenter);
  SetColor(ButtonFaceColor());
  setFont(ui::WindowFont());
  setWindowIcon(pictures::ApplicationIcon());
  OnCreate = [this] { FormCreate(); };
  OnClose = [this](TCloseAction& action) { FormClose(action); };

  CreateDataSet();
  CreateGrid();
  CreateButtons();
  CreatePrinter();

  setTabOrder(cxGrid1, _btnIncluir);
  setTabOrder(_btnIncluir, _btnAlterar);
  setTabOrder(_btnAlterar, _btnExcluir);
  setTabOrder(_btnExcluir, _btnImprimi);
  setTabOrder(_btnImprimi, _btnExpPDF);
  setTabOrder(_btnExpPDF, _btnImprimirOS);
  cxGrid1->setFocus();

  // Visible from its creation on; showing runs the creation handler first, so the list
  // is open when the window first paints.
  Show();
}

TfPsqOrdemServico::~TfPsqOrdemServico() {
  // Freed by its owner without being closed, it must not be left referred to.
  if (fPsqOrdemServico == this) fPsqOrdemServico = nullptr;
}

void TfPsqOrdemServico::CreateDataSet() {
  adsOS = new TADODataSet(this);
  adsOS->SetName(QStringLiteral("adsOS"));
  // Without a data module the data set has no connection.
  adsOS->SetConnection(DM != nullptr ? DM->ADO : nullptr);
  // A static snapshot: changes made through the controller appear only after Reabrir reruns the
  // query.
  adsOS->SetCursorType(ctStatic);
  adsOS->SetCommandText(kSql);
  // SQLite hands the rows over grouped by the joins; the operator expects the orders in
  // their own order, so the snapshot is kept sorted by number.
  adsOS->SetSort(QStringLiteral("id"));

  adsOSid = AddField<TAutoIncField>(this, adsOS, QStringLiteral("adsOSid"), QStringLiteral("id"),
                                    QStringLiteral("Código"));
  // The id is read-only here and serves as the key for updates.
  adsOSid->SetDisplayWidth(9);
  adsOSid->SetReadOnly(true);
  adsOSid->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);

  adsOScnome = AddField<TWideStringField>(this, adsOS, QStringLiteral("adsOScnome"), QStringLiteral("c.nome"),
                                          QStringLiteral("Cliente"));
  adsOScnome->SetDisplayWidth(30);
  adsOScnome->SetSize(kTextSize);

  adsOSunome = AddField<TWideStringField>(this, adsOS, QStringLiteral("adsOSunome"), QStringLiteral("u.nome"),
                                          QStringLiteral("Recebeu"));
  adsOSunome->SetDisplayWidth(20);
  adsOSunome->SetSize(kTextSize);

  adsOSdt_entrada = AddField<TDateTimeField>(this, adsOS, QStringLiteral("adsOSdt_entrada"),
                                             QStringLiteral("dt_entrada"), QStringLiteral("Dt Entrada"));
  adsOSdt_entrada->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
  adsOSdt_entrada->SetAlignment(taRightJustify);

  adsOSdt_saida = AddField<TDateTimeField>(this, adsOS, QStringLiteral("adsOSdt_saida"),
                                           QStringLiteral("dt_saida"), QStringLiteral("Dt Saída"));
  adsOSdt_saida->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
  adsOSdt_saida->SetAlignment(taRightJustify);

  adsOSvlr_total = AddField<TBCDField>(this, adsOS, QStringLiteral("adsOSvlr_total"),
                                       QStringLiteral("vlr_total"), QStringLiteral("Vlr Total R$"));
  adsOSvlr_total->SetDisplayFormat(QStringLiteral("#,##0.00"));
  adsOSvlr_total->SetPrecision(kCurrencyPrecision);

  adsOSstatus = AddField<TBooleanField>(this, adsOS, QStringLiteral("adsOSstatus"), QStringLiteral("status"),
                                        QStringLiteral("Status"));
  adsOSstatus->SetDisplayWidth(10);

  dsOS = new TDataSource(this);
  dsOS->SetName(QStringLiteral("dsOS"));
  dsOS->SetDataSet(adsOS);
}

void TfPsqOrdemServico::CreateGrid() {
  cxGrid1 = new TGrid(this, this);
  cxGrid1->SetName(QStringLiteral("cxGrid1"));
  cxGrid1->setAccessibleName(QStringLiteral("Ordens de serviço"));

  cxGrid1DBTableView1 = new TGridDBTableView(this, cxGrid1);
  cxGrid1DBTableView1->SetName(QStringLiteral("cxGrid1DBTableView1"));
  TGridDBTableView* view = cxGrid1DBTableView1;
  // BeginUpdate and EndUpdate bracket the whole setup, so the view is refreshed once at the end.
  view->BeginUpdate();
  view->DataController().SetDataSource(dsOS);
  view->DataController().SetKeyFieldNames(QStringLiteral("id"));

  const struct {
    const char* fieldName;
    const char* columnName;
  } columns[] = {
      {"id", "cxGrid1DBTableView1id"},
      {"c.nome", "cxGrid1DBTableView1cnome"},
      {"u.nome", "cxGrid1DBTableView1unome"},
      {"dt_entrada", "cxGrid1DBTableView1dt_entrada"},
      {"dt_saida", "cxGrid1DBTableView1dt_saida"},
      {"vlr_total", "cxGrid1DBTableView1vlr_total"},
      {"status", "cxGrid1DBTableView1status"},
  };
  // Columns are created in array order and tied to the fields by field name.
  for (const auto& c : columns) {
    TGridColumn* column = view->CreateColumn();
    column->SetName(QString::fromLatin1(c.columnName));
    column->SetFieldName(QString::fromLatin1(c.fieldName));
    column->SetHeaderAlignmentHorz(taCenter);
  }
  view->ColumnByFieldName(QStringLiteral("c.nome"))->SetWidth(kClienteWidth);

  // The grid only shows: its navigator moves, it never inserts, deletes or edits.
  view->SetNavigatorVisible(true);
  for (auto button : {ui::gnbInsert, ui::gnbDelete, ui::gnbEdit, ui::gnbPost, ui::gnbSaveBookmark})
    view->Navigator()->SetButtonVisible(button, false);

  // The user can sort, group, filter, move and resize columns; the grid's data stays read-only.
  TGridOptionsCustomize customize;
  customize.ColumnSorting = true;
  customize.ColumnGrouping = true;
  customize.ColumnFiltering = true;
  customize.ColumnMoving = true;
  customize.ColumnHorzSizing = true;
  view->SetOptionsCustomize(customize);

  // The totals are defined for the footer and for each group, but neither is shown.
  TGridSummary& summary = view->DataController().Summary();
  summary.FooterSummaryItems.Add({QStringLiteral("vlr_total"), skSum, QStringLiteral("0.00"), spFooter});
  summary.DefaultGroupSummaryItems.Add(
      {QStringLiteral("vlr_total"), skSum, QStringLiteral("0.00"), spFooter});
  // The group-by box is shown, so columns can be dragged there to group the rows.
  TGridOptionsView options;
  options.GroupByBox = true;
  options.Footer = false;
  options.GroupFooters = false;
  view->SetOptionsView(options);
  view->EndUpdate();
}

void TfPsqOrdemServico::CreateButtons() {
  _pBottom = new QFrame(this);
  _pBottom->setObjectName(QStringLiteral("_pBottom"));
  _pBottom->setAccessibleDescription(_pBottom->objectName());
  _pBottom->setAccessibleName(QStringLiteral("Barra de botões"));
  _pBottom->setFrameShape(QFrame::NoFrame);
  _pBottom->setFixedHeight(kBarHeight);

  // The grid fills what the button bar along the bottom leaves.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(cxGrid1, 1);
  column->addWidget(_pBottom);

  // Every button gets the same top, size and icon size. handler is a member pointer called on this
  // form when the button is clicked.
  const auto button = [this](const char* name, const char* caption, const char* picture, int left,
                             void (TfPsqOrdemServico::*handler)()) {
    auto* btn = new TBitBtn(this, _pBottom);
    btn->SetName(QString::fromLatin1(name));
    btn->SetCaption(QString::fromUtf8(caption));
    btn->SetGlyph(pictures::Icon(QString::fromLatin1(picture)));
    btn->setIconSize(QSize(16, 16));
    btn->SetBounds(left, kButtonTop, kButtonWidth, kButtonHeight);
    btn->OnClick = [this, handler] { (this->*handler)(); };
    return btn;
  };
  _btnIncluir = button("_btnIncluir", "Incluir", "include", 23, &TfPsqOrdemServico::_btnIncluirClick);
  _btnAlterar = button("_btnAlterar", "Alterar", "alter", 104, &TfPsqOrdemServico::_btnAlterarClick);
  _btnExcluir = button("_btnExcluir", "Excluir", "delete", 184, &TfPsqOrdemServico::_btnExcluirClick);
  _btnImprimi = button("_btnImprimi", "Imprimir", "print", 265, &TfPsqOrdemServico::_btnImprimiClick);
  _btnExpPDF = button("_btnExpPDF", "&PDF", "pdf", 346, &TfPsqOrdemServico::_btnExpPDFClick);
  // The current order for the customer, after the list's own buttons.
  _btnImprimirOS =
      button("_btnImprimirOS", "Imprimir &OS", "print", 427, &TfPsqOrdemServico::_btnImprimirOSClick);
  // Widens this one button from the shared 75 to 95 pixels, keeping its left edge.
  _btnImprimirOS->SetBounds(427, kButtonTop, 95, kButtonHeight);
}

// The grid is printed on A4 with equal margins on all four sides, under the window caption as its
// title.
void TfPsqOrdemServico::CreatePrinter() {
  dxComponentPrinter1 = new TComponentPrinter(this);
  dxComponentPrinter1->SetName(QStringLiteral("dxComponentPrinter1"));
  dxComponentPrinter1Link1 = new TGridReportLink(this);
  dxComponentPrinter1Link1->SetName(QStringLiteral("dxComponentPrinter1Link1"));
  dxComponentPrinter1Link1->SetComponent(cxGrid1);
  TPrinterPage& page = dxComponentPrinter1Link1->PrinterPage();
  page.DMPaper = dmpaper::A4;
  page.PageSize.X = 210000;
  page.PageSize.Y = 297000;
  page.Margins.Left = 12700;
  page.Margins.Top = 12700;
  page.Margins.Right = 12700;
  page.Margins.Bottom = 12700;
  page.Header = 6350;
  page.Footer = 6350;
  dxComponentPrinter1Link1->SetReportTitle(Caption());
  dxComponentPrinter1->SetCurrentLink(dxComponentPrinter1Link1);

  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
  SaveDialog1->Filter = QStringLiteral("Arquivo PDF|*.pdf");
  SaveDialog1->DefaultExt = QStringLiteral("pdf");
  SaveDialog1->FileName = QStringLiteral("RelatorioOrdens");
}

// Closing and reopening reruns the query. The current row is lost, so callers move to the row they
// want afterwards.
void TfPsqOrdemServico::Reabrir() {
  adsOS->Close();
  adsOS->Open();
}

// Reads the id of the grid's current row.
int TfPsqOrdemServico::IdAtual() const {
  return adsOSid->AsInteger();
}

// Controller is non-null only while action runs. std::exchange clears the field before the delete,
// and the controller is freed both on return and before an exception is rethrown.
template <class F>
void TfPsqOrdemServico::ComController(F&& action) {
  Controller = new TControllerOrdem(this);
  try {
    std::forward<F>(action)();
  } catch (...) {
    delete std::exchange(Controller, nullptr);
    throw;
  }
  delete std::exchange(Controller, nullptr);
}

// Opens the query only if it is not open yet.
void TfPsqOrdemServico::FormCreate() {
  if (!adsOS->Active()) adsOS->Open();
}

// caFree frees the window once it closes.
void TfPsqOrdemServico::FormClose(TCloseAction& Action) {
  Action = caFree;
  fPsqOrdemServico = nullptr;
}

void TfPsqOrdemServico::_btnIncluirClick() {
  ComController([this] {
    Controller->Incluir();
    Reabrir();
    // With the snapshot sorted by id, the last row holds the highest id.
    adsOS->Last();
  });
}

void TfPsqOrdemServico::_btnAlterarClick() {
  ComController([this] {
    // The id is read before Reabrir, which loses the current row; Locate then returns to it.
    const int id = IdAtual();
    Controller->Alterar(id);
    Reabrir();
    adsOS->Locate(QStringLiteral("id"), id);
  });
}

void TfPsqOrdemServico::_btnExcluirClick() {
  // Answering No calls rtl::Abort before any controller is made, so nothing is deleted.
  if (MessageBox(QStringLiteral("Deeja realmente excluir o registro?"), QStringLiteral("CONFIRME"),
                 mb::YESNO | mb::ICONQUESTION) == id::NO)
    rtl::Abort();
  ComController([this] {
    // A false result from Excluir raises an assertion failure with this message, and the list is
    // not reopened.
    if (!Controller->Excluir(IdAtual()))
      rtl::AssertFailed(QStringLiteral("Erro tentar excluir registro!"), kUnit, 124);
    Reabrir();
  });
}

void TfPsqOrdemServico::_btnImprimiClick() {
  dxComponentPrinter1->Preview(true);
}

void TfPsqOrdemServico::_btnExpPDFClick() {
  // The dialog opens in the program's folder each time, and the export runs only if a file name is
  // accepted.
  SaveDialog1->InitialDir = rtl::ExecutableFolder();
  if (SaveDialog1->Execute()) dxComponentPrinter1->ExportToPDF(SaveDialog1->FileName);
}

void TfPsqOrdemServico::_btnImprimirOSClick() {
  // Guards IdAtual against an inactive or empty list.
  if (!adsOS->Active() || adsOS->RecordCount() == 0) {
    MessageBox(QStringLiteral("Não há ordem de serviço para imprimir."), QStringLiteral("IMPRIMIR"),
               mb::OK | mb::ICONWARNING);
    return;
  }
  ImprimirOrdem(this, IdAtual());
}
