// The windows when another counter changed or deleted the row being edited: the refusal
// box, and everything typed still on screen.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fontes/controler/Controller.Ordem.h"
#include "fontes/views/Clientes.h"
#include "fontes/views/Ordem.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBEdits.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "tests/fontes/views/DemoShopTest.h"
#include "tests/platform/ui/UiTyping.h"

namespace {

// The flags value the tests expect on the refusal boxes.
constexpr int kErrorBox = 16;

class ConcurrentEditTest : public DemoShopTest {
 protected:
  // Another program on the file: runs one statement, or reads one value.
  void Other(const char* sql) {
    // A separate sqlite3 connection on the same file, so the change comes from outside the
    // program's own connection.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database_.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is printed on failure and then freed. sqlite3_free does nothing with a null
    // pointer.
    sqlite3_free(error);
    sqlite3_close(db);
  }
  QString Value(const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(database_.toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    QString value;
    // Only the first column of the first row is read, as text. If there is no row, the result is
    // an empty string. count(*) comes back as digits, such as "0".
    if (sqlite3_step(stmt) == SQLITE_ROW)
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }
  void Press(TDBNavigator* navigator, TNavigateBtn button) {
    // A disabled button fails the test instead of a click that would do nothing.
    ASSERT_TRUE(navigator->Button(button)->isEnabled());
    QTest::mouseClick(navigator->Button(button), Qt::LeftButton);
  }

  uitest::BoxRecorder boxes_;
};

TEST_F(ConcurrentEditTest, ClientesShowsTheRefusalAndKeepsTheTypedName) {
  QTest::mouseClick(fPrincipal->dxBarLargeButton4, Qt::LeftButton);
  TfClientes* f = fClientes;
  ASSERT_NE(f, nullptr);
  // Typing puts the client's data set into edit mode on row 1, which the other program then
  // renames.
  uitest::TypeInto(f->cxDBTextEdit1, QStringLiteral("Maria A. Souza"));
  Other("UPDATE Clientes SET nome = 'Maria Souza Lima' WHERE id = 1");
  Press(f->DBNavigator1, nbPost);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].text.startsWith(QStringLiteral("O registro foi alterado por outro usuário")))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(boxes_.boxes[0].flags, kErrorBox);
  // After the refusal the row is still in edit, with the typed name on screen, and the database
  // keeps the other program's name.
  EXPECT_EQ(DM->adsClientes->State(), dsEdit);
  EXPECT_EQ(f->cxDBTextEdit1->text(), QStringLiteral("Maria A. Souza"));
  EXPECT_EQ(Value("SELECT nome FROM Clientes WHERE id = 1"), QStringLiteral("Maria Souza Lima"));

  // Cancelled and refreshed, the row shows the other change and takes the name again.
  Press(f->DBNavigator1, nbCancel);
  // Refresh reads the other program's name. The same name can then be posted again with no new
  // box.
  Press(f->DBNavigator1, nbRefresh);
  EXPECT_EQ(f->cxDBTextEdit1->text(), QStringLiteral("Maria Souza Lima"));
  uitest::TypeInto(f->cxDBTextEdit1, QStringLiteral("Maria A. Souza"));
  Press(f->DBNavigator1, nbPost);
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(Value("SELECT nome FROM Clientes WHERE id = 1"), QStringLiteral("Maria A. Souza"));
}

// A client deleted at the other counter and then here: the box says it was already
// gone, instead of a delete that seems to succeed.
TEST_F(ConcurrentEditTest, DeletingAClientDeletedElsewhereSaysSo) {
  std::vector<uitest::ShownBox> shown;
  const MessageBoxHandler previous =
      SetMessageBoxHandler([&shown](const QString& text, const QString& caption, int flags) {
        shown.push_back({text, caption, flags});
        return text.startsWith(QStringLiteral("Deseja")) ? id::YES : id::OK;
      });
  QTest::mouseClick(fPrincipal->dxBarLargeButton4, Qt::LeftButton);
  TfClientes* f = fClientes;
  ASSERT_NE(f, nullptr);
  const int rows = f->DBGrid1->model()->rowCount();
  Other("DELETE FROM Clientes WHERE id = 1");
  Press(f->DBNavigator1, nbDelete);
  SetMessageBoxHandler(previous);
  ASSERT_EQ(shown.size(), 3u) << "the navigator's question, the data module's, the error";
  EXPECT_TRUE(shown[2].text.contains(QStringLiteral("já tinha sido excluído por outro usuário")))
      << shown[2].text.toStdString();
  EXPECT_EQ(shown[2].flags, kErrorBox);
  // The grid and the database each end one row short: the row is gone both on screen and in the
  // file.
  EXPECT_EQ(f->DBGrid1->model()->rowCount(), rows - 1);
  EXPECT_EQ(Value("SELECT count(*) FROM Clientes"), QString::number(rows - 1));
}

TEST_F(ConcurrentEditTest, TheOrderEditorShowsTheRefusalAndKeepsTheTypedTotal) {
  TControllerOrdem controller(&app_);
  uitest::RunWindow<TfOrdem>([&] { controller.Alterar(3); },
                             [&](TfOrdem& f) {
                               auto* total = f.findChild<QLineEdit*>(QStringLiteral("_eVlrTotal"));
                               ASSERT_NE(total, nullptr);
                               // The total is typed in the editor. The other program then changes
                               // the same order before Salvar.
                               uitest::TypeInto(total, QStringLiteral("777"));
                               Other("UPDATE OrdensServico SET vlr_total = 5 WHERE id = 3");
                               f.findChild<QPushButton*>(QStringLiteral("_btnSalvar"))->click();
                               ASSERT_EQ(boxes_.boxes.size(), 1u);
                               EXPECT_TRUE(boxes_.boxes[0].text.startsWith(
                                   QStringLiteral("O registro foi alterado por outro usuário")))
                                   << boxes_.boxes[0].text.toStdString();
                               EXPECT_EQ(f.dsOrdem->DataSet()->State(), dsEdit);
                               // startsWith is used because the field may format the typed value
                               // with more digits after "777".
                               EXPECT_TRUE(total->text().startsWith(QStringLiteral("777")))
                                   << total->text().toStdString();
                             });
  // Checked after the window has closed: the other program's value is what was stored.
  EXPECT_EQ(Value("SELECT vlr_total FROM OrdensServico WHERE id = 3"), QStringLiteral("5"));
}

// The order is deleted at the other counter while its editor is open here: the new item
// is refused and stays in the grid, and Salvar says truly that nothing was stored.
TEST_F(ConcurrentEditTest, TheOrderEditorStoresNoItemForAnOrderDeletedElsewhere) {
  // The item count is taken before anything changes, so the final check shows that no item was
  // stored.
  const QString items = Value("SELECT count(*) FROM itens_os");
  TControllerOrdem controller(&app_);
  uitest::RunWindow<TfOrdem>(
      [&] { controller.Alterar(3); },
      [&](TfOrdem& f) {
        TDataSet* itens = f.dsItensOS->DataSet();
        auto* navigator = f.findChild<TDBNavigator*>(QStringLiteral("DBNavigator1"));
        Other("DELETE FROM OrdensServico WHERE id = 3");
        // The new item is inserted after order 3 is gone, so its post is refused.
        Press(navigator, nbInsert);
        itens->FieldByName(QStringLiteral("produto_descricao"))->SetAsString(QStringLiteral("Tela nova"));
        Press(navigator, nbPost);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("(OrdensServico 3) não existe mais")))
            << boxes_.boxes[0].text.toStdString();
        EXPECT_EQ(itens->State(), dsInsert);
        EXPECT_EQ(itens->FieldByName(QStringLiteral("produto_descricao"))->AsString(),
                  QStringLiteral("Tela nova"));
        // Order 3's two items plus the refused new row, still shown in the grid.
        EXPECT_EQ(f.findChild<TDBGrid*>(QStringLiteral("DBGrid1"))->model()->rowCount(), 3);

        f.findChild<QPushButton*>(QStringLiteral("_btnSalvar"))->click();
        // Salvar adds a second box saying that the order was deleted and nothing was stored.
        ASSERT_EQ(boxes_.boxes.size(), 2u);
        EXPECT_TRUE(boxes_.boxes[1].text.contains(QStringLiteral("excluído por outro usuário")))
            << boxes_.boxes[1].text.toStdString();
        EXPECT_TRUE(boxes_.boxes[1].text.contains(QStringLiteral("Nada foi gravado")));
      });
  EXPECT_EQ(Value("SELECT count(*) FROM itens_os"), items);
  // The order stays deleted, and no item was added for it.
  EXPECT_EQ(Value("SELECT count(*) FROM OrdensServico WHERE id = 3"), QStringLiteral("0"));
}

}  // namespace
