/*
 * Tests the grid's row widget, ui::GridTreeView, on the fixture's data: moving by keys over a
 * hundred thousand rows, opening and closing groups, clicks and selection, the header's place and
 * horizontal scrolling, fitting a column by a double click, and what screen readers see. Every
 * check goes through the widget's public view and model, while CurrentId reads which order the
 * data set's cursor is on. Most tests first let pending events run with
 * QApplication::processEvents, since layout and scrolling take effect on later event passes.
 */
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/db/DataSet.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridTreeView.h"
#include "tests/platform/grid/GridFixture.h"

namespace gridtest {
namespace {

// Reads the id of the data set's current record, which the grid moves as its focus moves.
int CurrentId(TDataSet* ds) {
  return ds->FieldByName(QStringLiteral("id"))->AsInteger();
}

// The row counts as on screen when its cell has a valid rectangle whose centre lies inside the
// viewport.
bool OnScreen(ui::GridTreeView* rows, const QModelIndex& index) {
  const QRect rect = rows->visualRect(index);
  return rect.isValid() && rows->viewport()->rect().contains(rect.center());
}

class GridTreeViewTest : public GridTest {
 protected:
  // Presses a key on the rows and lets the view settle.
  void Key(Qt::Key key) {
    // The key goes to the rows widget, which needs the focus each test gives it first.
    QTest::keyClick(view_->Rows(), key);
    QApplication::processEvents();
  }
  // The middle of the expand button of a group row shown: the indentation's last step.
  QPoint ExpandButton(const QModelIndex& group) const {
    ui::GridTreeView* rows = view_->Rows();
    const QRect cell = rows->visualRect(group.siblingAtColumn(Logical(QStringLiteral("id"))));
    // Half an indentation left of the id cell's left edge, at the row's vertical middle.
    return QPoint(cell.left() - rows->indentation() / 2, cell.center().y());
  }
};

TEST_F(GridTreeViewTest, AHundredThousandRowsGoToTheEndAndBackByKey) {
  constexpr int kOrders = 100000;
  // All orders are alike, so ids run 1 to 100000 and the current id is always the shown row plus
  // one.
  std::vector<Order> orders(kOrders, Order{QStringLiteral("Ana"), QStringLiteral("Carla"),
                                           QStringLiteral("2024-03-05 10:30:00"), 1, true});
  Open(orders);
  ui::GridTreeView* rows = view_->Rows();
  rows->setFocus();
  ASSERT_EQ(rows->ShownRowCount(), kOrders);
  // The bar scrolls by rows: its maximum leaves exactly one page at the bottom.
  EXPECT_EQ(rows->verticalScrollBar()->maximum(), kOrders - rows->RowsPerPage());

  struct Step {
    Qt::Key key;
    int row;
  };
  const int page = rows->RowsPerPage();
  // With a page of 20 rows the expected rows are 99999, 99979, 99978, 0, 20 and 21; each one must
  // also be the data set's record and be on screen.
  for (const Step& step : {Step{Qt::Key_End, kOrders - 1}, Step{Qt::Key_PageUp, kOrders - 1 - page},
                           Step{Qt::Key_Up, kOrders - 2 - page}, Step{Qt::Key_Home, 0},
                           Step{Qt::Key_PageDown, page}, Step{Qt::Key_Down, page + 1}}) {
    Key(step.key);
    EXPECT_EQ(rows->currentIndex().row(), step.row) << step.key;
    EXPECT_EQ(CurrentId(list_), step.row + 1) << step.key;
    EXPECT_TRUE(OnScreen(rows, rows->currentIndex())) << step.key;
  }
  // End and Home must also carry the bar to its ends, with no row below the last or above the
  // first.
  Key(Qt::Key_End);
  EXPECT_EQ(rows->verticalScrollBar()->value(), rows->verticalScrollBar()->maximum());
  EXPECT_EQ(rows->indexBelow(rows->currentIndex()), QModelIndex());
  Key(Qt::Key_Home);
  EXPECT_EQ(rows->verticalScrollBar()->value(), 0);
  EXPECT_EQ(rows->indexAbove(rows->currentIndex()), QModelIndex());
}

TEST_F(GridTreeViewTest, GroupsOpenAndCloseByKeyButtonAndDoubleClick) {
  OpenSample();
  Column(QStringLiteral("c.nome"))->SetGroupIndex(0);
  ui::GridTreeView* rows = view_->Rows();
  // Grouping by client starts with the group holding the current row open, so everything is closed
  // first.
  rows->collapseAll();
  QApplication::processEvents();
  const QStringList closed = {QStringLiteral("Cliente : (1)"), QStringLiteral("Cliente : Ana Souza (2)"),
                              QStringLiteral("Cliente : Bruno Lima (1)"),
                              QStringLiteral("Cliente : Célia Ramos (1)")};
  ASSERT_EQ(ShownTexts(), closed);
  // The second top row is the group of the client with two orders.
  const QModelIndex ana = rows->model()->index(1, 0);
  QSignalSpy opened(rows, &ui::GridTreeView::expanded);
  QSignalSpy shut(rows, &ui::GridTreeView::collapsed);
  // Opening that group shows its orders 2 and 3 right under it.
  QStringList open = closed;
  open.insert(2, QStringLiteral("2"));
  open.insert(3, QStringLiteral("3"));

  rows->setFocus();
  rows->setCurrentIndex(ana);
  // Right opens the group without moving the focus; Down then goes into its first order.
  Key(Qt::Key_Right);
  EXPECT_TRUE(rows->isExpanded(ana));
  EXPECT_EQ(ShownTexts(), open);
  EXPECT_EQ(rows->ShownRowCount(), 6);
  EXPECT_EQ(rows->currentIndex(), ana) << "opening leaves the focus on the group";
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentId(list_), 2) << "the first row of the group follows it";
  Key(Qt::Key_Up);
  // Left closes it from the group row, after Up has moved the focus back there.
  Key(Qt::Key_Left);
  EXPECT_FALSE(rows->isExpanded(ana));
  EXPECT_EQ(ShownTexts(), closed);
  Key(Qt::Key_Down);
  // From the closed group, Down lands on the next group, row 2.
  EXPECT_EQ(rows->currentIndex().row(), 2) << "the closed group's rows are skipped";
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(shut.count(), 1);

  // The button beside the group's text turns it, and leaves the focus where it was.
  const QModelIndex focused = rows->currentIndex();
  // Two clicks on the expand button open and then close the group, bringing each signal to two.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, ExpandButton(ana));
  EXPECT_TRUE(rows->isExpanded(ana));
  EXPECT_EQ(rows->currentIndex(), focused);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, ExpandButton(ana));
  EXPECT_FALSE(rows->isExpanded(ana));

  // A double click on the group's text turns it too.
  const QPoint text = rows->visualRect(ana.siblingAtColumn(Logical(QStringLiteral("vlr_total")))).center();
  // Each turn sends a click before the double click, as a real double click starts with a press
  // and release.
  auto doubleClick = [rows](const QPoint& pos) {
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
  };
  doubleClick(text);
  EXPECT_TRUE(rows->isExpanded(ana));
  EXPECT_EQ(ShownTexts(), open);
  doubleClick(text);
  EXPECT_FALSE(rows->isExpanded(ana));
  // Three opens and three closes in all: one by keys, one by the button, one by double click.
  EXPECT_EQ(opened.count(), 3);
  EXPECT_EQ(shut.count(), 3);
}

// A column made wider than the window brings the horizontal bar on a later pass of events:
// End pressed before then must still leave the last row whole above it.
TEST_F(GridTreeViewTest, EndRightAfterAColumnOutgrowsTheWindowShowsTheLastRowWhole) {
  std::vector<Order> orders(300, Order{QStringLiteral("Ana"), QStringLiteral("Carla"),
                                       QStringLiteral("2024-03-05 10:30:00"), 1, true});
  Open(orders);
  ui::GridTreeView* rows = view_->Rows();
  rows->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(rows->horizontalScrollBar()->isVisibleTo(rows));
  // Twice the viewport's width forces a horizontal bar; End is pressed before the events that
  // would show it have run.
  rows->header()->resizeSection(Logical(QStringLiteral("c.nome")), rows->viewport()->width() * 2);
  QTest::keyClick(rows, Qt::Key_End);
  QApplication::processEvents();
  ASSERT_TRUE(rows->horizontalScrollBar()->isVisibleTo(rows));
  EXPECT_EQ(rows->currentIndex().row(), 299);
  const QRect last = rows->visualRect(rows->currentIndex());
  // The last row must end inside the viewport, above the now visible bar.
  EXPECT_LE(last.bottom(), rows->viewport()->rect().bottom());
  EXPECT_GE(last.top(), 0);
}

TEST_F(GridTreeViewTest, AClickMakesTheRowCurrentAndOnlyItSelected) {
  OpenSample();
  Column(QStringLiteral("c.nome"))->SetGroupIndex(0);
  view_->ExpandAll();
  QApplication::processEvents();
  ui::GridTreeView* rows = view_->Rows();
  // Shown: (none) 4, Ana 2 3, Bruno 1, Célia 5; the 5th row shown is order 3.
  struct Case {
    int shownRow;
    const char* column;
    int id;
  };
  // The y is the middle of the given shown row, e.g. with 20-pixel rows row 4 gives 90; the x is
  // 30 pixels into the column's title; the data row role is the id minus one.
  for (const Case& c : {Case{4, "vlr_total", 3}, Case{1, "id", 4}, Case{8, "status", 5}}) {
    const int y = c.shownRow * rows->RowHeight() + rows->RowHeight() / 2;
    const int x = view_->Header()->sectionViewportPosition(Logical(QString::fromLatin1(c.column))) + 30;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_EQ(CurrentId(list_), c.id) << c.shownRow;
    const QModelIndexList selected = rows->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(ui::GridModel::DataRowRole).toInt(), c.id - 1);
  }
  // Below the last row nothing changes.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(40, rows->ShownRowCount() * rows->RowHeight() + 4));
  EXPECT_EQ(CurrentId(list_), 5);
}

TEST_F(GridTreeViewTest, TheHeaderSitsAboveTheRowsAndScrollsAcrossWithThem) {
  OpenSample();
  // The smaller window makes the columns wider than the viewport, so the horizontal bar appears.
  window_->resize(420, 300);
  QApplication::processEvents();
  ui::GridTreeView* rows = view_->Rows();
  QHeaderView* header = rows->header();
  EXPECT_EQ(header, view_->Header());
  // The header ends one pixel above where the viewport starts and is as wide as it.
  EXPECT_EQ(header->geometry().bottom() + 1, rows->viewport()->geometry().top());
  EXPECT_EQ(header->width(), rows->viewport()->width());
  QScrollBar* across = rows->horizontalScrollBar();
  ASSERT_TRUE(across->isVisible());
  // The bar's range is how much wider the header's sections are than the viewport.
  EXPECT_EQ(across->maximum(), header->length() - rows->viewport()->width());

  const QModelIndex cell = rows->model()->index(0, Logical(QStringLiteral("dt_entrada")));
  const QRect before = rows->visualRect(cell);
  const int titleBefore = header->sectionViewportPosition(cell.column());
  // Scrolling 150 pixels moves the header's offset, the cell and its title left by the same
  // amount, and hit testing still finds the cell.
  across->setValue(150);
  QApplication::processEvents();
  EXPECT_EQ(header->offset(), 150);
  EXPECT_EQ(rows->visualRect(cell).left(), before.left() - 150);
  EXPECT_EQ(header->sectionViewportPosition(cell.column()), titleBefore - 150);
  EXPECT_EQ(rows->indexAt(rows->visualRect(cell).center()), cell);

  // A title made wider widens what there is to scroll.
  const int max = across->maximum();
  // Widening one title by 40 pixels raises the bar's maximum by 40.
  header->resizeSection(cell.column(), header->sectionSize(cell.column()) + 40);
  EXPECT_EQ(across->maximum(), max + 40);
}

TEST_F(GridTreeViewTest, ADoubleClickOnATitlesEdgeFitsTheColumnToItsCellsOnScreen) {
  OpenSample();
  QHeaderView* header = view_->Header();
  const int client = Logical(QStringLiteral("c.nome"));
  ASSERT_EQ(header->sectionSize(client), 246);
  // The last pixel inside the client title's right edge.
  const QPoint edge(header->sectionViewportPosition(client) + header->sectionSize(client) - 1,
                    header->height() / 2);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  const int width = header->sectionSize(client);
  // Fitting narrows the column below its fixed 246, but not below the widest client name shown nor
  // below the title's own size hint.
  EXPECT_LT(width, 246);
  EXPECT_GE(width, QFontMetrics(view_->Rows()->font()).horizontalAdvance(QStringLiteral("Célia Ramos")));
  EXPECT_GE(width, header->sectionSizeHint(client));
  EXPECT_EQ(Column(QStringLiteral("c.nome"))->Width(), width) << "the operator's width stays";
}

TEST_F(GridTreeViewTest, ScreenReadersFindTheRowsAsATreeByName) {
  OpenSample();
  // The rows widget must answer as a tree, with the loaded language's name and its object name as
  // description.
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(view_->Rows());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->role(), QAccessible::Tree);
  EXPECT_EQ(rows->text(QAccessible::Name), QStringLiteral("Linhas da grade"));
  EXPECT_EQ(rows->text(QAccessible::Description), QStringLiteral("cxGrid1DBTableView1Rows"));
}

}  // namespace
}  // namespace gridtest
