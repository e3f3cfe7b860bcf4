// quorvel-screenshots FOLDER: the program's own windows on the demonstration shop, each
// saved as a PNG in FOLDER (splash, login, principal, clientes, servicos, usuarios,
// pesquisar, ordem, preview, pdf-page1). Run it through tools/screenshots.sh, which gives
// it a virtual screen; nothing here depends on what the machine has configured.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "fontes/Startup.h"
#include "fontes/views/Clientes.h"
#include "fontes/views/Login.h"
#include "fontes/views/Ordem.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "fontes/views/Principal.h"
#include "fontes/views/Servicos.h"
#include "fontes/views/Splash.h"
#include "fontes/views/Usuarios.h"
#include "platform/db/ADODataSet.h"
#include "platform/report/ComponentPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridView.h"
#include "platform/ui/Ribbon.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

namespace {

QString outFolder;
int failures = 0;

void Say(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Lets the window system map, lay out and paint what was just shown.
void Settle() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

void Save(QWidget* window, const char* name) {
  if (window == nullptr) {
    Say(QStringLiteral("falta a janela de %1").arg(QLatin1String(name)));
    ++failures;
    return;
  }
  Settle();
  const QString path = outFolder + QLatin1String(name) + QStringLiteral(".png");
  if (!window->grab().save(path)) {
    Say(QStringLiteral("não foi possível gravar %1").arg(path));
    ++failures;
    return;
  }
  Say(path);
}

template <class W>
void SaveRegister(QAbstractButton* ribbonButton, W*& window, const char* name) {
  ribbonButton->click();
  Save(window, name);
  if (window != nullptr) window->Close();
}

// The editor runs modally: it is saved from inside its run and then closed.
void SaveEditor(TfPsqOrdemServico* list) {
  auto* watcher = new QTimer;
  watcher->setInterval(20);
  QObject::connect(watcher, &QTimer::timeout, [watcher] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* editor = qobject_cast<TfOrdem*>(w); editor != nullptr && editor->isVisible()) {
        watcher->stop();
        watcher->deleteLater();
        Save(editor, "ordem");
        editor->Close();
        return;
      }
    }
  });
  watcher->start();
  list->adsOS->Locate(QStringLiteral("id"), 3);
  list->_btnAlterar->click();
}

void SavePdfPage(TfPsqOrdemServico* list, const QString& scratch) {
  const QString pdf = scratch + QStringLiteral("/RelatorioOrdens.pdf");
  const SaveDialogHandler previous = SetSaveDialogHandler([&pdf](const SaveDialogRequest&) { return pdf; });
  list->_btnExpPDF->click();
  SetSaveDialogHandler(previous);
  // The first page as the reader sees it, at 80 dots per inch.
  const int rc = QProcess::execute(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
       QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, outFolder + QStringLiteral("pdf-page1")});
  if (rc != 0) {
    Say(QStringLiteral("pdftoppm falhou (%1): instale poppler-utils").arg(rc));
    ++failures;
    return;
  }
  Say(outFolder + QStringLiteral("pdf-page1.png"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Say(QStringLiteral("uso: quorvel-screenshots PASTA"));
    return EXIT_FAILURE;
  }
  startup::GuardDisplayOpening();
  QApplication qt(argc, argv);
  startup::DisplayOpened();
  outFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  QDir().mkpath(outFolder);

  try {
    // A demonstration shop beside a program named Quorvel, in a folder of its own.
    QTemporaryDir scratch;
    const QString database = scratch.filePath(QStringLiteral("quorvel.db"));
    rtl::SetExecutablePath(scratch.filePath(QStringLiteral("Quorvel")));
    admin::CreateDatabase(database, QString(), true, false);
    admin::WriteServerConfig(scratch.path() + QLatin1Char('/'), database, QString(), false);

    // A box would wait for a click nobody gives: it is told and counted instead.
    SetMessageBoxHandler([](const QString& text, const QString& caption, int) {
      Say(caption + QStringLiteral(": ") + text);
      ++failures;
      return static_cast<int>(id::OK);
    });
    TApplication application;
    startup::Prepare(application, [](const QString& step) {
      if (step == QStringLiteral("Refresh")) Save(fSplash, "splash");
    });
    Save(fLogin, "login");
    fLogin->_btnOK->click();  // the proposed login and password
    Save(fPrincipal, "principal");
    if (fPrincipal == nullptr) return EXIT_FAILURE;

    SaveRegister(fPrincipal->dxBarLargeButton4, fClientes, "clientes");
    SaveRegister(fPrincipal->dxBarLargeButton5, fServicos, "servicos");
    SaveRegister(fPrincipal->dxBarLargeButton6, fUsuarios, "usuarios");

    fPrincipal->dxBarLargeButton7->click();
    TfPsqOrdemServico* list = fPsqOrdemServico;
    if (list == nullptr) return EXIT_FAILURE;
    SaveEditor(list);
    TGridDBTableView* view = list->cxGrid1DBTableView1;
    view->ColumnByFieldName(QStringLiteral("c.nome"))->SetGroupIndex(0);
    view->ExpandAll();
    Save(list, "pesquisar");

    const auto previous = SetPreviewHandler([](QPrintPreviewDialog& preview) {
      preview.show();
      Save(&preview, "preview");
      preview.close();
    });
    list->_btnImprimi->click();
    SetPreviewHandler(previous);
    SavePdfPage(list, scratch.path());
    list->Close();
    fPrincipal->Close();
  } catch (const std::exception& e) {
    Say(QStringLiteral("erro: %1").arg(QString::fromUtf8(e.what())));
    return EXIT_FAILURE;
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
