// A shop set up with quorvel-admin as a new user would: the first user, a second one
// added through a pipe, logging in with it; and the operator's backup from the menu.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QProcess>

#include "fontes/dados/uDM.h"
#include "fontes/views/Login.h"
#include "fontes/views/Principal.h"
#include "platform/db/sqlite/DatabaseBackup.h"
#include "platform/ui/Application.h"
#include "platform/ui/FolderDialog.h"
#include "tests/fontes/views/DemoShopTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the real tool with its answers on standard input, one line each.
int Admin(const QStringList& arguments, const QStringList& answers) {
  // Starts the tool whose path is fixed at build time and writes all answers up front. Closing the
  // write channel gives the tool end of input, so a question with no answer left sees end of file
  // instead of waiting.
  QProcess tool;
  tool.start(QStringLiteral(QUORVEL_ADMIN_TOOL), arguments);
  for (const QString& answer : answers) tool.write(answer.toUtf8() + '\n');
  tool.closeWriteChannel();
  // Waits up to 120 seconds. A timeout yields -1, which no ASSERT_EQ against 0 accepts; a nonzero
  // exit adds the tool's error output as a failure before its code is returned.
  if (!tool.waitForFinished(120000)) return -1;
  if (tool.exitCode() != 0) ADD_FAILURE() << tool.readAllStandardError().toStdString();
  return tool.exitCode();
}

class ShopSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { database_ = exe_.FilePath(QStringLiteral("loja.db")); }
  void TearDown() override { uitest::ProcessDeferredDeletes(); }

  void MakeShop() {
    // Creates the database with its first user, answering the database password and then that
    // user's password. It then writes the configuration that points at the database; StartUp
    // depends on both steps.
    ASSERT_EQ(
        Admin({QStringLiteral("create-db"), database_, QStringLiteral("--admin"), QStringLiteral("dono")},
              {kDatabasePassword, QStringLiteral("Dono#2024")}),
        0);
    ASSERT_EQ(Admin({QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), database_},
                    {kDatabasePassword}),
              0);
  }

  // Must follow MakeShop, since the data module connects through the configuration that MakeShop
  // wrote.
  void StartUp() {
    app_.SetTitle(QStringLiteral("Quorvel"));
    app_.CreateForm(DM);
    ASSERT_TRUE(DM->ADO->Connected());
    app_.CreateForm(fLogin);
    fLogin->Show();
  }

  const QString kDatabasePassword = QStringLiteral("Banco#9");
  testsupport::ScopedExeFolder exe_;
  QString database_;
  TApplication app_;
};

TEST_F(ShopSetupTest, ASecondUserAddedThroughAPipeLogsInInTheLoginWindow) {
  MakeShop();
  // The second user is added after set-up and before the windows start, answering the database
  // password first and the new user's password second.
  ASSERT_EQ(Admin({QStringLiteral("add-user"), database_, QStringLiteral("caixa"), QStringLiteral("--nome"),
                   QStringLiteral("Caixa da Loja")},
                  {kDatabasePassword, QStringLiteral("Caixa#77")}),
            0);
  StartUp();
  // The no-users label exists only when the database has no users, so here the pointer stays null.
  EXPECT_EQ(fLogin->_lSemUsuarios, nullptr) << "there are users";

  uitest::BoxRecorder boxes;
  fLogin->_eLogin->setText(QStringLiteral("caixa"));
  fLogin->_ePassword->setText(QStringLiteral("Caixa#77"));
  fLogin->_btnOK->click();
  ASSERT_NE(fPrincipal, nullptr);
  EXPECT_TRUE(fPrincipal->isVisible());
  EXPECT_FALSE(fLogin->isVisible());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ShopSetupTest, WithNoUserTheLoginWindowSaysSoAndNamesTheCommand) {
  MakeShop();
  // Empties Users directly through SQLite, outside the program, so that start-up sees a database
  // with no users.
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(database_).constData(), &db);
  sqlite3_exec(db, "DELETE FROM Users", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  StartUp();
  ASSERT_NE(fLogin->_lSemUsuarios, nullptr);
  EXPECT_TRUE(fLogin->_lSemUsuarios->isVisible());
  EXPECT_EQ(fLogin->_lSemUsuarios->objectName(), QStringLiteral("_lSemUsuarios"));
  const QString text = fLogin->_lSemUsuarios->text();
  EXPECT_TRUE(text.contains(QStringLiteral("Nenhum usuário cadastrado"))) << text.toStdString();
  // The label must spell out the add-user command with this database's own path.
  EXPECT_TRUE(text.contains(QStringLiteral("quorvel-admin add-user ") + database_ + QStringLiteral(" LOGIN")))
      << text.toStdString();
  EXPECT_TRUE(fLogin->rect().contains(fLogin->_lSemUsuarios->geometry())) << "inside the window";
}

// The operator's backup from the application menu, with the folder dialog answered.
class BackupMenuTest : public DemoShopTest {
 protected:
  void TearDown() override {
    // Clears the folder dialog handler, so a stubbed answer does not reach later tests.
    ui::SetFolderDialogHandler({});
    DemoShopTest::TearDown();
  }
  void Choose(const QString& folder) {
    // The folder is captured by value, so every dialog opened after this call returns it, until
    // the next Choose or TearDown.
    ui::SetFolderDialogHandler([folder](const ui::FolderDialogRequest&) { return folder; });
  }
};

TEST_F(BackupMenuTest, CopiesToTheChosenFolderAndSaysWhere) {
  const QString stick = exe_.FilePath(QStringLiteral("pendrive"));
  QDir().mkpath(stick);
  Choose(stick);
  uitest::BoxRecorder boxes;
  fPrincipal->dxBarButtonCopia->trigger();
  // Exactly one backup of database_ must exist in the chosen folder, it must pass the integrity
  // check, and the box must name its path.
  const QStringList copies = db::BackupsOf(database_, stick);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(db::IntegrityProblems(copies.constFirst()), QString());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("CÓPIA"));
  EXPECT_TRUE(boxes.boxes[0].text.contains(copies.constFirst())) << boxes.boxes[0].text.toStdString();
}

TEST_F(BackupMenuTest, ACancelledChoiceDoesNothingAndAFailureIsTold) {
  uitest::BoxRecorder boxes;
  // An empty answer from the dialog must produce no box at all.
  Choose(QString());
  fPrincipal->dxBarButtonCopia->trigger();
  EXPECT_TRUE(boxes.boxes.empty());

  // This folder is never created, so the backup fails and a single ERRO box names both the failure
  // and the missing folder.
  Choose(exe_.FilePath(QStringLiteral("pendrive-removido")));
  fPrincipal->dxBarButtonCopia->trigger();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("ERRO"));
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("A cópia de segurança não foi feita")));
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("A pasta não existe")));
}

}  // namespace
