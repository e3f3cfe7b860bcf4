/*
 * Builds the main window in code: a column with the ribbon on top and the status bar at the
 * bottom, three ribbon tabs whose large buttons open register windows and the order list, and an
 * application menu with a database backup and exit. Each window opened from the ribbon is owned by
 * this one and kept in its global reference. Closing this window ends the application.
 */
#include "fontes/views/Principal.h"

#include <QDir>
#include <QVBoxLayout>

#include "fontes/dados/uDM.h"
#include "fontes/views/Clientes.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "fontes/views/Servicos.h"
#include "fontes/views/Usuarios.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ControlName.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/WorkProgress.h"
#include "resources/Pictures.h"

// Cleared by the destructor only while it still points at that instance.
TfPrincipal* fPrincipal = nullptr;

namespace {

using ui::Named;

}  // namespace

TfPrincipal::TfPrincipal(TComponent* AOwner) : TForm(AOwner) {
  SetName(QStringLiteral("fPrincipal"));
  SetCaption(QStringLiteral("Quorvel"));
  SetClientSize(1024, 768);
  SetPosition(poScreenCenter);
  SetColor(ButtonFaceColor());
  setWindowIcon(pictures::ApplicationIcon());
  // Every close request is routed to FormClose, which terminates the application.
  OnClose = [this](TCloseAction& action) { FormClose(action); };

  // Zero margins and spacing let the ribbon and status bar touch the window edges; the stretch
  // between them pushes the status bar to the bottom.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  dxBarManager1 = new TBarManager(this);
  dxBarManager1->setObjectName(QStringLiteral("dxBarManager1"));
  dxRibbon1 = Named(new TRibbon(this), QStringLiteral("dxRibbon1"));
  dxRibbon1->setAccessibleName(QStringLiteral("Faixa de opções"));
  dxRibbon1->SetColorSchemeName(QStringLiteral("Blue"));
  dxRibbon1->setFocusPolicy(Qt::NoFocus);
  column->addWidget(dxRibbon1);
  column->addStretch(1);
  dxStatusBar1 = Named(new TStatusBar(this), QStringLiteral("dxStatusBar1"));
  dxStatusBar1->setAccessibleName(QStringLiteral("Barra de status"));
  dxStatusBar1->SetColorSchemeName(QStringLiteral("Blue"));
  column->addWidget(dxStatusBar1);

  // Buttons are added to bars on the bar manager; each bar is shown only once it is set as the
  // toolbar of a ribbon tab group below.
  dxBarManager1Bar1 = dxBarManager1->AddBar(QStringLiteral("dxBarManager1Bar1"), QStringLiteral("Cadastros"));
  dxBarLargeButton4 = dxBarManager1Bar1->AddLargeButton(
      QStringLiteral("dxBarLargeButton4"), QStringLiteral("Clientes"), pictures::Icon("clientes"));
  dxBarLargeButton5 = dxBarManager1Bar1->AddLargeButton(
      QStringLiteral("dxBarLargeButton5"), QStringLiteral("Serviços"), pictures::Icon("servicos"));
  dxBarLargeButton6 = dxBarManager1Bar1->AddLargeButton(
      QStringLiteral("dxBarLargeButton6"), QStringLiteral("Usuários"), pictures::Icon("usuarios"));
  dxBarManager1Bar2 = dxBarManager1->AddBar(QStringLiteral("dxBarManager1Bar2"), QStringLiteral("Processos"));
  dxBarLargeButton7 = dxBarManager1Bar2->AddLargeButton(
      QStringLiteral("dxBarLargeButton7"), QStringLiteral("Lançar OS"), pictures::Icon("lancar-os"));
  dxBarManager1Bar3 =
      dxBarManager1->AddBar(QStringLiteral("dxBarManager1Bar3"), QStringLiteral("Relatorios"));
  dxBarLargeButton8 =
      dxBarManager1Bar3->AddLargeButton(QStringLiteral("dxBarLargeButton8"),
                                        QStringLiteral("Entregas Semana"), pictures::Icon("entregas-semana"));
  dxBarLargeButton9 = dxBarManager1Bar3->AddLargeButton(
      QStringLiteral("dxBarLargeButton9"), QStringLiteral("Entregas Dia"), pictures::Icon("entregas-dia"));
  dxBarLargeButton10 = dxBarManager1Bar3->AddLargeButton(QStringLiteral("dxBarLargeButton10"),
                                                         QStringLiteral("Valor Por Operador"),
                                                         pictures::Icon("valor-por-operador"));
  // The three report buttons stay inert: no handler.
  dxBarLargeButton4->OnClick = [this] { dxBarLargeButton4Click(); };
  dxBarLargeButton5->OnClick = [this] { dxBarLargeButton5Click(); };
  dxBarLargeButton6->OnClick = [this] { dxBarLargeButton6Click(); };
  dxBarLargeButton7->OnClick = [this] { dxBarLargeButton7Click(); };

  tabCadastros = dxRibbon1->AddTab(QStringLiteral("tabCadastros"), QStringLiteral("Cadastros"));
  tabCadastros->AddGroup()->SetToolBar(dxBarManager1Bar1);
  tabProcessos = dxRibbon1->AddTab(QStringLiteral("tabProcessos"), QStringLiteral("Processos"));
  tabProcessos->AddGroup()->SetToolBar(dxBarManager1Bar2);
  tabRelatorios = dxRibbon1->AddTab(QStringLiteral("tabRelatorios"), QStringLiteral("Relatórios"));
  // The group reads "Relatórios" although its toolbar's caption lacks the accent.
  tabRelatorios->AddGroup()->SetCaption(QStringLiteral("Relatórios"));
  tabRelatorios->Groups().first()->SetToolBar(dxBarManager1Bar3);
  // The program opens on the Cadastros tab.
  dxRibbon1->SetActiveTab(tabCadastros);

  // The application menu, opened from the ribbon's application button, holds only the backup and
  // exit entries.
  dxBarApplicationMenu1 = Named(new TApplicationMenu(this), QStringLiteral("dxBarApplicationMenu1"));
  dxBarButtonCopia = dxBarApplicationMenu1->AddButton(
      QStringLiteral("dxBarButtonCopia"), QStringLiteral("Cópia de segurança…"), pictures::Icon("save"));
  dxBarButtonCopia->SetHint(QStringLiteral("Grava uma cópia verificada do banco de dados numa pasta"));
  dxBarButtonCopia->OnClick = [this] { dxBarButtonCopiaClick(); };
  dxBarButton2 = dxBarApplicationMenu1->AddButton(QStringLiteral("dxBarButton2"), QStringLiteral("Sair"),
                                                  pictures::Icon("exit"));
  dxBarButton2->SetHint(QStringLiteral("Sair"));
  dxBarButton2->OnClick = [this] { dxBarButton2Click(); };
  dxRibbon1->SetApplicationMenu(dxBarApplicationMenu1);
  dxRibbon1->SetApplicationButtonPicture(pictures::ApplicationIcon());

  // Visible from its creation on.
  SetWindowState(wsMaximized);
  // The maximised state is set before Show, so the window first appears maximised.
  Show();
}

TfPrincipal::~TfPrincipal() {
  // The comparison keeps a different instance held by the global from being cleared when this one
  // is destroyed.
  if (fPrincipal == this) fPrincipal = nullptr;
}

void TfPrincipal::OpenRegistered(const QString& className) {
  // A class name that GetClass does not find opens nothing and raises no error.
  if (const TFormClass* formClass = GetClass(className)) formClass->Create(this)->Show();
}

// Every press opens a further window; the reference follows the newest.
void TfPrincipal::dxBarLargeButton4Click() {
  fClientes = CreateForm<TfClientes>(this);
  fClientes->Show();
}

void TfPrincipal::dxBarLargeButton5Click() {
  fServicos = CreateForm<TfServicos>(this);
  fServicos->Show();
}

void TfPrincipal::dxBarLargeButton6Click() {
  fUsuarios = CreateForm<TfUsuarios>(this);
  fUsuarios->Show();
}

void TfPrincipal::dxBarLargeButton7Click() {
  fPsqOrdemServico = CreateForm<TfPsqOrdemServico>(this);
  fPsqOrdemServico->Show();
}

void TfPrincipal::dxBarButton2Click() {
  // Ends the application without asking for confirmation.
  Application->Terminate();
}

void TfPrincipal::dxBarButtonCopiaClick() {
  // The dialog starts in the home folder; an empty result means the operator cancelled, so nothing
  // is copied.
  const QString folder = ui::RunFolderDialog(
      {QDir::homePath(), QStringLiteral("Escolha a pasta da cópia de segurança (um pendrive, por exemplo)")});
  if (folder.isEmpty()) return;
  QString copy;
  try {
    // The progress object lives only inside the try block, so its indicator is gone before either
    // message box appears; the callback passes each percentage reported by CopiaDeSeguranca on to
    // Step.
    ui::WorkProgress progress(QStringLiteral("Copiando o banco de dados para %1…").arg(folder));
    copy = DM->CopiaDeSeguranca(folder, [&progress](int percent) { progress.Step(percent); });
  } catch (const Exception& E) {
    // Only Exception is caught here; the return keeps the success message from also showing. Any
    // other exception type leaves this method.
    MessageBox(QStringLiteral("A cópia de segurança não foi feita.\r\n") + E.Message(),
               QStringLiteral("ERRO"), mb::OK | mb::ICONERROR);
    return;
  }
  // The path returned by CopiaDeSeguranca is shown with native separators, e.g. "C:/copia/x"
  // appears on Windows as "C:\copia\x".
  MessageBox(QStringLiteral("Cópia de segurança gravada e conferida:\r\n") + QDir::toNativeSeparators(copy),
             QStringLiteral("CÓPIA"), mb::OK | mb::ICONINFORMATION);
}

void TfPrincipal::FormClose(TCloseAction& action) {
  Q_UNUSED(action);  // left at hide
  // The program ends whatever the close action is.
  Application->Terminate();
}
