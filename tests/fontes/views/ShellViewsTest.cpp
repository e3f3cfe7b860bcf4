/*
 * Drives the login and main windows through their widgets, checking the designed layout and the
 * paths that start and end the program. SetUp builds a demonstration database and its server
 * configuration in the test's executable folder, creates the data module, which must be connected,
 * then creates and shows the login window. Tests read the global form pointers DM, fLogin and
 * fPrincipal; fPrincipal stays null until a correct login. TerminationRequested pumps pending
 * events before reading the terminated flag, and TearDown flushes deferred deletes before the next
 * fixture is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QTest>

#include "fontes/dados/uDM.h"
#include "fontes/views/Login.h"
#include "fontes/views/Principal.h"
#include "platform/ui/Application.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/AdminDatabase.h"
#include "tools/ServerConfigWriter.h"

namespace {

// Searches the whole child tree of root by object name. A miss records a non-fatal failure that
// names the child, and still returns null, so the rest of the test keeps running.
template <class W>
W* Find(QWidget* root, const char* name) {
  W* found = root->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The login window as start-up leaves it, on the demonstration database.
class ShellViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString database = exe_.FilePath(QStringLiteral("quorvel.db"));
    admin::CreateDatabase(database, QString(), true, false);
    // Written before the data module is created, because DM has to be connected as soon as
    // CreateForm returns.
    admin::WriteServerConfig(exe_.Folder(), database, QString(), false);
    app_.SetTitle(QStringLiteral("Quorvel"));
    app_.CreateForm(DM);
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs against
    // an unconnected data module.
    ASSERT_TRUE(DM->ADO->Connected());
    app_.CreateForm(fLogin);
    fLogin->Show();
  }
  void TearDown() override { uitest::ProcessDeferredDeletes(); }

  // Lets the posted quit request arrive, as the event loop would.
  bool TerminationRequested() {
    app_.ProcessMessages();
    return app_.Terminated();
  }

  // Uses the demonstration administrator pair. The ASSERT returns only from LogIn, so a caller
  // goes on even after a failed login.
  void LogIn() {
    fLogin->_eLogin->setText(QStringLiteral("admin"));
    fLogin->_ePassword->setText(QStringLiteral("senha"));
    fLogin->_btnOK->click();
    ASSERT_NE(fPrincipal, nullptr);
  }

  testsupport::ScopedExeFolder exe_;
  TApplication app_;
};

// Pins the login form's design: size, placement, texts, button roles and glyphs, tab order and
// accessible names. Both edits are expected to be prefilled with the demonstration pair.
TEST_F(ShellViewsTest, LoginDesign) {
  QWidget* w = fLogin;
  EXPECT_EQ(w->objectName(), QStringLiteral("fLogin"));
  EXPECT_EQ(fLogin->Caption(), QStringLiteral("Área restrita"));
  EXPECT_EQ(w->size(), QSize(352, 231));
  EXPECT_EQ(fLogin->Position(), poScreenCenter);
  EXPECT_EQ(fLogin->BorderStyle(), bsSizeable);
  EXPECT_EQ(Find<QWidget>(w, "GroupBox1")->geometry(), QRect(40, 33, 273, 161));
  EXPECT_EQ(Find<QLabel>(w, "Label1")->text(), QStringLiteral("Login"));
  EXPECT_EQ(Find<QLabel>(w, "Label1")->pos(), QPoint(41, 32));
  EXPECT_EQ(Find<QLabel>(w, "Label2")->text(), QStringLiteral("Senha"));
  EXPECT_EQ(Find<QLabel>(w, "Label2")->pos(), QPoint(41, 56));

  auto* login = Find<QLineEdit>(w, "_eLogin");
  EXPECT_EQ(login->geometry(), QRect(96, 29, 121, 21));
  EXPECT_EQ(login->text(), QStringLiteral("admin"));
  EXPECT_EQ(login->placeholderText(), QStringLiteral("Informe o usuário"));
  EXPECT_EQ(login->accessibleName(), QStringLiteral("Login"));
  auto* password = Find<QLineEdit>(w, "_ePassword");
  EXPECT_EQ(password->geometry(), QRect(96, 56, 121, 21));
  EXPECT_EQ(password->text(), QStringLiteral("senha"));
  EXPECT_EQ(password->placeholderText(), QStringLiteral("Informa senha"));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // The mask character is read from the style hint rather than from the edit, since QLineEdit
  // takes its password character from the style.
  EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), '*');
  EXPECT_EQ(password->accessibleName(), QStringLiteral("Senha"));

  auto* cancel = Find<TBitBtn>(w, "_btnCancelar");
  EXPECT_EQ(cancel->geometry(), QRect(41, 99, 75, 25));
  EXPECT_EQ(cancel->Caption(), QStringLiteral("Cancelar"));
  EXPECT_EQ(cancel->ModalResult(), mrCancel);
  EXPECT_FALSE(cancel->Glyph().isNull());
  // The Esc and Return tests below depend on these cancel and default roles.
  EXPECT_EQ(fLogin->CancelButton(), cancel);
  auto* ok = Find<TBitBtn>(w, "_btnOK");
  EXPECT_EQ(ok->geometry(), QRect(142, 99, 75, 25));
  EXPECT_EQ(ok->Caption(), QStringLiteral("OK"));
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_FALSE(ok->Glyph().isNull());
  EXPECT_EQ(fLogin->DefaultButton(), ok);

  // Tab order runs login, password, Cancel, OK.
  EXPECT_EQ(login->nextInFocusChain(), password);
  EXPECT_EQ(password->nextInFocusChain(), cancel);
  EXPECT_EQ(cancel->nextInFocusChain(), ok);
  EXPECT_EQ(fLogin->adsQry->Name(), QStringLiteral("adsQry"));
  // Showing the window leaves the query closed.
  EXPECT_FALSE(fLogin->adsQry->Active());
  // Every named control must carry its object name as its accessible description. Unnamed widgets
  // and Qt's own qt_-prefixed children are skipped.
  for (QWidget* control : w->findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    EXPECT_EQ(control->accessibleDescription(), name);
  }
}

TEST_F(ShellViewsTest, AWrongPairIsRefusedAndTheWindowStays) {
  uitest::BoxRecorder boxes;
  const int components = fLogin->ComponentCount();
  // The uppercase login is refused as well, so the login comparison is case-sensitive; the empty
  // pair takes the same refusal path.
  const struct {
    const char* login;
    const char* senha;
  } refused[] = {{"admin", "errada"}, {"ADMIN", "senha"}, {"", ""}};
  for (const auto& c : refused) {
    // Cleared for each case, so exactly one box is counted per attempt.
    boxes.boxes.clear();
    fLogin->_eLogin->setText(QString::fromUtf8(c.login));
    fLogin->_ePassword->setText(QString::fromUtf8(c.senha));
    fLogin->_btnOK->click();
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.login;
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Usuário ou senha inválido!"));
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("LOGAR"));
    EXPECT_EQ(boxes.boxes[0].flags, 48);
    EXPECT_TRUE(fLogin->isVisible());
    EXPECT_EQ(fLogin->_eLogin->text(), QString::fromUtf8(c.login)) << "texts unchanged";
    EXPECT_EQ(fLogin->_ePassword->text(), QString::fromUtf8(c.senha));
    EXPECT_EQ(fPrincipal, nullptr);
    EXPECT_EQ(fLogin->ComponentCount(), components) << "the attempt's controller is gone";
  }
  EXPECT_FALSE(TerminationRequested());
}

TEST_F(ShellViewsTest, EnterWithTheRightPairOpensTheMainWindowAndHidesTheLogin) {
  uitest::BoxRecorder boxes;
  // Return in the password edit acts through the default OK button, using the prefilled pair; no
  // box may appear on success.
  QTest::keyClick(fLogin->_ePassword, Qt::Key_Return);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_NE(fPrincipal, nullptr);
  EXPECT_TRUE(fPrincipal->isVisible());
  EXPECT_EQ(fPrincipal->WindowState(), wsMaximized);
  EXPECT_EQ(fPrincipal->Caption(), QStringLiteral("Quorvel"));
  // The main window's owner is the application object, not the login form.
  EXPECT_EQ(fPrincipal->Owner(), &app_);
  EXPECT_EQ(app_.MainForm(), fLogin) << "the login window stays the main window";
  ASSERT_NE(fLogin, nullptr);
  EXPECT_FALSE(fLogin->isVisible()) << "hidden, not destroyed";
  EXPECT_FALSE(TerminationRequested());
}

TEST_F(ShellViewsTest, EscEndsTheProgram) {
  // Esc from the login edit goes through the Cancel button; it must end the program before any
  // main window is created.
  QTest::keyClick(fLogin->_eLogin, Qt::Key_Escape);
  EXPECT_TRUE(TerminationRequested());
  EXPECT_EQ(fPrincipal, nullptr);
}

TEST_F(ShellViewsTest, ClosingTheLoginWindowEndsTheProgram) {
  fLogin->close();
  EXPECT_TRUE(TerminationRequested());
}

TEST_F(ShellViewsTest, MainWindowRibbon) {
  LogIn();
  QWidget* w = fPrincipal;
  EXPECT_EQ(w->objectName(), QStringLiteral("fPrincipal"));
  auto* ribbon = Find<TRibbon>(w, "dxRibbon1");
  EXPECT_EQ(ribbon->height(), TRibbon::kHeight);
  EXPECT_EQ(ribbon->ColorSchemeName(), QStringLiteral("Blue"));
  EXPECT_EQ(ribbon->focusPolicy(), Qt::NoFocus);
  // There are three tabs, and the first one is active when the window opens.
  ASSERT_EQ(ribbon->TabCount(), 3);
  EXPECT_EQ(ribbon->ActiveTab(), fPrincipal->tabCadastros);

  // One row per tab: the tab object, its name and caption, the caption of its single group, the
  // toolbar's name and caption, and the large buttons' captions in order. The third toolbar's
  // caption is written without the accent that its tab has.
  const struct {
    TRibbonTab* tab;
    const char* name;
    const char* caption;
    const char* group;
    const char* bar;
    const char* barCaption;
    QStringList buttons;
  } tabs[] = {
      {fPrincipal->tabCadastros,
       "tabCadastros",
       "Cadastros",
       "Cadastros",
       "dxBarManager1Bar1",
       "Cadastros",
       {"Clientes", "Serviços", "Usuários"}},
      {fPrincipal->tabProcessos,
       "tabProcessos",
       "Processos",
       "Processos",
       "dxBarManager1Bar2",
       "Processos",
       {"Lançar OS"}},
      {fPrincipal->tabRelatorios,
       "tabRelatorios",
       "Relatórios",
       "Relatórios",
       "dxBarManager1Bar3",
       "Relatorios",
       {"Entregas Semana", "Entregas Dia", "Valor Por Operador"}},
  };
  // Large buttons are numbered across all tabs starting at 4: Cadastros gets 4 to 6, Processos 7,
  // and Relatórios 8 to 10, the same three buttons the report test clicks.
  int number = 4;
  for (int i = 0; i < 3; ++i) {
    const auto& t = tabs[i];
    EXPECT_EQ(ribbon->Tab(i), t.tab);
    EXPECT_EQ(t.tab->objectName(), QString::fromUtf8(t.name));
    EXPECT_EQ(t.tab->Caption(), QString::fromUtf8(t.caption));
    ASSERT_EQ(t.tab->Groups().size(), 1);
    EXPECT_EQ(t.tab->Groups()[0]->Caption(), QString::fromUtf8(t.group));
    TBar* bar = t.tab->Groups()[0]->ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QString::fromUtf8(t.bar));
    EXPECT_EQ(bar->Caption(), QString::fromUtf8(t.barCaption));
    ASSERT_EQ(bar->LargeButtons().size(), t.buttons.size());
    for (int b = 0; b < t.buttons.size(); ++b) {
      TBarLargeButton* button = bar->LargeButtons()[b];
      EXPECT_EQ(button->objectName(), QStringLiteral("dxBarLargeButton%1").arg(number++));
      EXPECT_EQ(button->Caption(), t.buttons[b]);
      EXPECT_EQ(button->Hint(), t.buttons[b]);
      EXPECT_FALSE(button->icon().isNull());
      EXPECT_TRUE(button->isEnabled());
    }
  }

  // The application menu holds exactly the backup entry and Sair, in that order.
  auto* menu = Find<TApplicationMenu>(w, "dxBarApplicationMenu1");
  EXPECT_EQ(ribbon->ApplicationMenu(), menu);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0], fPrincipal->dxBarButtonCopia);
  EXPECT_EQ(fPrincipal->dxBarButtonCopia->Caption(), QStringLiteral("Cópia de segurança…"));
  EXPECT_EQ(menu->actions()[1], fPrincipal->dxBarButton2);
  EXPECT_EQ(fPrincipal->dxBarButton2->objectName(), QStringLiteral("dxBarButton2"));
  EXPECT_EQ(fPrincipal->dxBarButton2->Caption(), QStringLiteral("Sair"));
  EXPECT_EQ(fPrincipal->dxBarButton2->Hint(), QStringLiteral("Sair"));

  auto* status = Find<TStatusBar>(w, "dxStatusBar1");
  EXPECT_EQ(status->height(), TStatusBar::kHeight);
  EXPECT_TRUE(status->currentMessage().isEmpty());
  // Only the bottom edges are compared, against the window's own rect, so the check holds at any
  // window size.
  EXPECT_EQ(status->geometry().bottom(), w->rect().bottom()) << "along the bottom edge";
}

TEST_F(ShellViewsTest, SairEndsTheProgram) {
  LogIn();
  fPrincipal->dxBarButton2->trigger();
  EXPECT_TRUE(TerminationRequested());
}

TEST_F(ShellViewsTest, ClosingTheMainWindowEndsTheProgramAndOnlyHidesIt) {
  LogIn();
  fPrincipal->close();
  EXPECT_TRUE(TerminationRequested());
  // Deferred deletes are flushed before the check, so a window scheduled for deletion would
  // already be gone.
  uitest::ProcessDeferredDeletes();
  ASSERT_NE(fPrincipal, nullptr) << "hidden, not freed";
  EXPECT_FALSE(fPrincipal->isVisible());
}

TEST_F(ShellViewsTest, ReportButtonsChangeNothing) {
  LogIn();
  uitest::BoxRecorder boxes;
  // These counts are taken before the clicks and compared after them: the application's
  // components, the main window's components and Qt's top-level windows. Any window, box or
  // component the buttons create would show up in them.
  const int components = app_.ComponentCount();
  const int owned = fPrincipal->ComponentCount();
  const QList<QWidget*> windows = QApplication::topLevelWidgets();
  // The reports tab is made active first, as a user would do before clicking its buttons.
  fPrincipal->dxRibbon1->SetActiveTab(fPrincipal->tabRelatorios);
  for (TBarLargeButton* button :
       {fPrincipal->dxBarLargeButton8, fPrincipal->dxBarLargeButton9, fPrincipal->dxBarLargeButton10})
    QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(app_.ComponentCount(), components);
  EXPECT_EQ(fPrincipal->ComponentCount(), owned);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows.size());
  EXPECT_TRUE(fPrincipal->isVisible());
  EXPECT_FALSE(TerminationRequested());
}

}  // namespace
