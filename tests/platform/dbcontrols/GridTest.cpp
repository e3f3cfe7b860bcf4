/*
 * Checks TDBGrid and its DataSetModel against datasets opened through the ControlsTest fixture.
 * The tests cover columns built from visible fields with their labels, formats, alignments and
 * widths, and a grid row that tracks the dataset cursor in both directions. They also cover
 * changes to single rows without model resets, and cell editing that starts with the first key and
 * writes the field on Return or when the row posts. Refused values, Ctrl+Delete with or without
 * confirmation, read-only grids and title sorting are checked too. UsersGrid and ServicesGrid
 * build the grids and keep their datasets in users_ and services_ for later changes.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "tests/platform/dbcontrols/ControlsFixture.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using ctltest::ControlsTest;

class GridTest : public ControlsTest {
 protected:
  // The users register as its window shows it.
  TDBGrid* UsersGrid() {
    users_ = Open(QStringLiteral("select id, login, nome, password from Users"));
    users_->FieldByName(QStringLiteral("id"))->SetDisplayLabel(QStringLiteral("Código"));
    users_->FieldByName(QStringLiteral("id"))->SetDisplayFormat(QStringLiteral("00000"));
    users_->FieldByName(QStringLiteral("login"))->SetDisplayLabel(QStringLiteral("Login"));
    users_->FieldByName(QStringLiteral("login"))->SetDisplayWidth(25);
    users_->FieldByName(QStringLiteral("nome"))->SetAlignment(taRightJustify);
    users_->FieldByName(QStringLiteral("password"))->SetVisible(false);
    auto* grid = new TDBGrid(nullptr, Host());
    grid->SetName(QStringLiteral("DBGrid1"));
    grid->setGeometry(0, 0, 600, 300);
    grid->SetDataSource(SourceOf(users_));
    return grid;
  }

  // A plain grid over Servicos. The tests expect three rows, the first two being "Ajuste" and
  // "Limpeza".
  TDBGrid* ServicesGrid() {
    services_ = Open(QStringLiteral("select id, descricao from Servicos"));
    auto* grid = new TDBGrid(nullptr, Host());
    grid->SetName(QStringLiteral("DBGrid1"));
    grid->setGeometry(0, 0, 600, 300);
    grid->SetDataSource(SourceOf(services_));
    return grid;
  }

  TADODataSet* users_ = nullptr;
  TADODataSet* services_ = nullptr;
};

TEST_F(GridTest, ColumnsAreTheVisibleFieldsTitledFormattedAndAligned) {
  TDBGrid* grid = UsersGrid();
  const ui::DataSetModel* model = grid->Model();
  ASSERT_EQ(model->columnCount(), 3);  // the password stays hidden
  const struct {
    QString title;
    QString firstCell;
    Qt::Alignment alignment;
  } columns[] = {
      {QStringLiteral("Código"), QStringLiteral("00001"), Qt::AlignRight},
      {QStringLiteral("Login"), QStringLiteral("ana"), Qt::AlignLeft},
      {QStringLiteral("nome"), QStringLiteral("Ana Souza"), Qt::AlignRight},
  };
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), columns[c].title);
    EXPECT_EQ(model->index(0, c).data().toString(), columns[c].firstCell);
    // The alignment role may combine horizontal and vertical flags, so only the expected
    // horizontal bit is tested with &.
    EXPECT_TRUE(model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & columns[c].alignment);
  }
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(grid->objectName(), QStringLiteral("DBGrid1"));
  EXPECT_EQ(grid->accessibleDescription(), QStringLiteral("DBGrid1"));
}

TEST_F(GridTest, WidthsComeFromDisplayWidthUnlessSetInPixels) {
  TDBGrid* grid = UsersGrid();
  const int login = grid->ColumnOfField(QStringLiteral("login"));
  // Display widths count digits "0" of the grid's font, as the old toolkit did.
  const int digit = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // Width is 25 digits plus at most 12 pixels of padding; with a 7-pixel "0" that is 175 to 186.
  EXPECT_GE(grid->columnWidth(login), 25 * digit);
  EXPECT_LT(grid->columnWidth(login), 25 * digit + 12);
  // A caption wider than its values widens its column.
  users_->FieldByName(QStringLiteral("login"))->SetDisplayWidth(1);
  users_->FieldByName(QStringLiteral("login"))->SetDisplayLabel(QStringLiteral("Identificação do operador"));
  EXPECT_GE(grid->columnWidth(login), grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                                          QStringLiteral("Identificação do operador")));
  // The field name is matched without regard to case, so "LOGIN" finds the login column, and an
  // explicit pixel width overrides the display width.
  grid->SetColumnWidth(QStringLiteral("LOGIN"), 246);
  EXPECT_EQ(grid->columnWidth(login), 246);
  // Changing a field's label keeps the columns (no reset) and re-titles them.
  QSignalSpy resets(grid->Model(), &QAbstractItemModel::modelReset);
  users_->FieldByName(QStringLiteral("nome"))->SetDisplayLabel(QStringLiteral("Nome"));
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(grid->Model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nome"));
  // Hiding a field takes its column away.
  users_->FieldByName(QStringLiteral("login"))->SetVisible(false);
  EXPECT_EQ(grid->Model()->columnCount(), 2);
}

TEST_F(GridTest, SelectionAndCursorFollowEachOther) {
  TDBGrid* grid = ServicesGrid();
  ShowHost();
  EXPECT_EQ(grid->currentIndex().row(), 0);
  services_->Last();
  // Last moves the grid to model row 2, the third record.
  EXPECT_EQ(grid->currentIndex().row(), 2);
  grid->setCurrentIndex(grid->Model()->index(1, 1));
  // RecNo counts from 1, so selecting model row 1 puts the cursor on record 2.
  EXPECT_EQ(services_->RecNo(), 2);
  Focus(grid);
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(services_->RecNo(), 1);
  // The arrow key moves the row and keeps the current column.
  EXPECT_EQ(grid->currentIndex().column(), 1);
}

TEST_F(GridTest, RowsChangeOneByOneWithoutReset) {
  TDBGrid* grid = ServicesGrid();
  QSignalSpy resets(grid->Model(), &QAbstractItemModel::modelReset);
  services_->Append();
  EXPECT_EQ(grid->Model()->rowCount(), 4);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  // An appended row shows "*" in its row header until it is posted; after Post the id column shows
  // the new key 4.
  EXPECT_EQ(grid->Model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
  services_->FieldByName(QStringLiteral("descricao"))->SetAsString(QStringLiteral("Pintura"));
  EXPECT_EQ(grid->Model()->index(3, 1).data().toString(), QStringLiteral("Pintura"));
  services_->Post();
  EXPECT_EQ(grid->Model()->index(3, 0).data().toString(), QStringLiteral("4"));
  services_->First();
  services_->Delete();
  EXPECT_EQ(grid->Model()->rowCount(), 3);
  // Deleting the first record removes only its row, so the former second row, "Limpeza", moves to
  // the top.
  EXPECT_EQ(grid->Model()->index(0, 1).data().toString(), QStringLiteral("Limpeza"));
  EXPECT_EQ(resets.count(), 0);
}

TEST_F(GridTest, TypingInACellEditsTheRowAndWritesTheField) {
  TDBGrid* grid = ServicesGrid();
  ShowHost();
  grid->setCurrentIndex(grid->Model()->index(1, 1));
  Focus(grid);
  // The first key opens the cell editor with that character in it and puts the dataset in dsEdit.
  QTest::keyClicks(grid, QStringLiteral("P"));
  auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(services_->State(), dsEdit);
  QTest::keyClicks(editor, QStringLiteral("olir"));
  // Return closes the editor and writes the field, but does not post the row.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(grid->CellEditor(), nullptr);
  EXPECT_EQ(services_->FieldByName(QStringLiteral("descricao"))->AsString(), QStringLiteral("Polir"));
  services_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select descricao from Servicos where id = 2")), QStringLiteral("Polir"));
}

TEST_F(GridTest, ACellEditPendingWhenTheRowPostsIsWritten) {
  TDBGrid* grid = ServicesGrid();
  ShowHost();
  grid->setCurrentIndex(grid->Model()->index(0, 1));
  Focus(grid);
  QTest::keyClicks(grid, QStringLiteral("N"));
  ASSERT_NE(grid->CellEditor(), nullptr);
  QTest::keyClicks(grid->CellEditor(), QStringLiteral("ovo"));
  // Post writes the editor's pending text even though the editor is still open.
  services_->Post();
  EXPECT_EQ(Scalar(QStringLiteral("select descricao from Servicos where id = 1")), QStringLiteral("Novo"));
}

TEST_F(GridTest, WithoutEditingTypingChangesNothing) {
  TDBGrid* grid = ServicesGrid();
  // Clearing dgEditing makes the cells non-editable, so typing opens no editor and the dataset
  // stays in dsBrowse.
  grid->SetOptions(TDBGrid::kDefaultOptions & ~static_cast<unsigned>(dgEditing));
  ShowHost();
  grid->setCurrentIndex(grid->Model()->index(0, 1));
  Focus(grid);
  QTest::keyClicks(grid, QStringLiteral("xyz"));
  EXPECT_EQ(grid->CellEditor(), nullptr);
  EXPECT_EQ(services_->State(), dsBrowse);
  EXPECT_FALSE(grid->Model()->flags(grid->Model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, ARefusedCellValueIsReportedAndKept) {
  TADODataSet* orders = Open(QStringLiteral("select id, dt_entrada from OrdensServico"));
  auto* grid = new TDBGrid(nullptr, Host());
  grid->setGeometry(0, 0, 600, 300);
  grid->SetDataSource(SourceOf(orders));
  ShowHost();
  grid->setCurrentIndex(grid->Model()->index(0, 1));
  Focus(grid);
  uitest::BoxRecorder boxes;
  QTest::keyClicks(grid, QStringLiteral("z"));
  auto* editor = qobject_cast<QLineEdit*>(grid->CellEditor());
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("'z'"))) << boxes.boxes[0].text.toStdString();
  // Masking with 0xF0 keeps only the icon bits of the box flags.
  EXPECT_EQ(boxes.boxes[0].flags & 0xF0, mb::ICONERROR);
  ASSERT_EQ(grid->CellEditor(), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("z"));
  // Moving to another row keeps the refused text where it is.
  grid->setCurrentIndex(grid->Model()->index(1, 1));
  // The move is refused while the cell holds refused text: the grid row and the cursor stay on the
  // first record, and no second message is shown.
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(orders->RecNo(), 1);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // Esc undoes the cell; a second Esc cancels the row.
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(grid->CellEditor(), nullptr);
  EXPECT_EQ(orders->State(), dsEdit);
  // The second Esc goes to the grid itself and cancels the row.
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_EQ(orders->State(), dsBrowse);
}

TEST_F(GridTest, CancellingTheRowDropsARefusedCellsText) {
  TADODataSet* orders = Open(QStringLiteral("select id, vlr_total from OrdensServico"));
  auto* grid = new TDBGrid(nullptr, Host());
  grid->setGeometry(0, 0, 600, 300);
  grid->SetDataSource(SourceOf(orders));
  ShowHost();
  const QString stored = Scalar(QStringLiteral("select vlr_total from OrdensServico where id = 1"));
  grid->setCurrentIndex(grid->Model()->index(0, 1));
  Focus(grid);
  uitest::BoxRecorder boxes;
  QTest::keyClicks(grid, QStringLiteral("a"));
  ASSERT_NE(grid->CellEditor(), nullptr);
  QTest::keyClicks(grid->CellEditor(), QStringLiteral("bc"));
  QTest::keyClick(grid->CellEditor(), Qt::Key_Return);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("'abc' não é um valor válido para")))
      << boxes.boxes[0].text.toStdString();
  // The row is cancelled elsewhere (a navigator, the window): the refused text goes too,
  // so moving on neither raises nor writes it into another row.
  orders->Cancel();
  // Cancelling the row from outside closes the editor. Without that, the next move would try to
  // write "abc" again, raise an error, or post it into another row.
  EXPECT_EQ(grid->CellEditor(), nullptr);
  EXPECT_NO_THROW(orders->First());
  EXPECT_NO_THROW(orders->Next());
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(Scalar(QStringLiteral("select vlr_total from OrdensServico where id = 1")), stored);
}

TEST_F(GridTest, CtrlDeleteAsksOrNotAsTheGridIsSet) {
  const struct {
    const char* name;
    bool confirm;
    int answer;
    bool asked;
    bool deleted;
  } cases[] = {
      {"asked and cancelled", true, id::CANCEL, true, false},
      {"asked and confirmed", true, id::OK, true, true},
      {"not asked", false, id::OK, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a new grid, which also reopens services_, so deletes from one case do not
    // carry into the dataset of the next.
    TDBGrid* grid = ServicesGrid();
    grid->SetConfirmDelete(c.confirm);
    uitest::BoxRecorder boxes(c.answer);
    services_->Locate(QStringLiteral("id"), 2);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Delete record?"));
      EXPECT_EQ(boxes.boxes[0].flags, 33);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Servicos where id = 2")), c.deleted ? "0" : "1");
    EXPECT_EQ(grid->Model()->rowCount(), c.deleted ? 2 : 3);
    // Id 2 is put back so that each case starts with three rows; OR IGNORE covers the cases where
    // nothing was deleted.
    Exec(QStringLiteral("INSERT OR IGNORE INTO Servicos (id, descricao) VALUES (2, 'Limpeza')"));
    delete grid;
  }
}

TEST_F(GridTest, ADeleteRefusedByTheDataSetEndsSilently) {
  TDBGrid* grid = ServicesGrid();
  grid->SetConfirmDelete(false);
  // An Abort raised in BeforeDelete ends the delete quietly: no message box, and the row stays
  // both in the grid and in the table.
  services_->BeforeDelete = [](TDataSet&) { rtl::Abort(); };
  uitest::BoxRecorder boxes;
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(grid->Model()->rowCount(), 3);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Servicos")), QStringLiteral("3"));
}

TEST_F(GridTest, AReadOnlyGridNeitherEditsNorDeletes) {
  TDBGrid* grid = ServicesGrid();
  grid->SetReadOnly(true);
  // The recorder would answer OK, so an empty record proves that no confirmation was even asked
  // for.
  uitest::BoxRecorder boxes(id::OK);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  QTest::keyClicks(grid, QStringLiteral("abc"));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(services_->State(), dsBrowse);
  EXPECT_EQ(grid->Model()->rowCount(), 3);
}

TEST_F(GridTest, TitleSortOrdersTheRows) {
  TDBGrid* grid = ServicesGrid();
  grid->SetOptions(grid->Options() | dgTitleSort);
  const int descricao = grid->ColumnOfField(QStringLiteral("descricao"));
  // Emitting sectionClicked stands in for a click on the header. The first click sorts ascending
  // ("Ajuste" first) and the second sorts descending ("Limpeza" first).
  emit grid->horizontalHeader()->sectionClicked(descricao);
  EXPECT_EQ(grid->Model()->index(0, descricao).data().toString(), QStringLiteral("Ajuste"));
  emit grid->horizontalHeader()->sectionClicked(descricao);
  EXPECT_EQ(grid->Model()->index(0, descricao).data().toString(), QStringLiteral("Limpeza"));
}

}  // namespace
