// Every designed column of the grids shows its caption and its widest demonstration value
// in full at the window's designed size, at scale 1 and at 1.5.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <cstdlib>

#include "fontes/controler/Controller.Ordem.h"
#include "fontes/views/Clientes.h"
#include "fontes/views/Ordem.h"
#include "fontes/views/Pesquisar.Ordem.h"
#include "fontes/views/Principal.h"
#include "fontes/views/Servicos.h"
#include "fontes/views/Usuarios.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridView.h"
#include "tests/fontes/views/DemoShopTest.h"

namespace {

// Set by the runner below in the child it starts; without it the checks stand aside.
constexpr char kScaleVariable[] = "QUORVEL_COLUMN_SCALE";

// The room the style leaves a cell's text, for a cell width wide.
int TextRoom(const QAbstractItemView* view, int width, int height, const QString& text,
             Qt::Alignment alignment) {
  // Builds the style option a view would use for one cell of the given size. The style then places
  // the text. The width of that area is what is left after the style's margins, so it can be less
  // than width.
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = QRect(0, 0, width, height);
  option.font = view->font();
  option.fontMetrics = QFontMetrics(view->font());
  option.text = text;
  option.features = QStyleOptionViewItem::HasDisplay;
  option.displayAlignment = alignment;
  return view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view).width();
}

int TextWidth(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  // The larger of the advance and the ink width is taken, so glyphs that overhang their advance
  // still count.
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

// What one column must show: its caption in the title room, each value in the cell room.
void ExpectColumnShows(const QString& where, const QAbstractItemView* view, const QHeaderView* header,
                       int logical, int titleRoom) {
  const QAbstractItemModel* model = view->model();
  const QString caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
  const QString column = where + QStringLiteral(" / ") + caption;
  // The section must lie inside the viewport, from 0 to the viewport's width, so it is not
  // scrolled or clipped at either edge.
  const int left = header->sectionViewportPosition(logical);
  const int width = header->sectionSize(logical);
  EXPECT_GE(left, 0) << column.toStdString();
  EXPECT_LE(left + width, view->viewport()->width()) << column.toStdString() << " is cut at the right edge";
  EXPECT_LE(TextWidth(header->font(), caption), titleRoom) << column.toStdString() << ": caption cut";
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, logical);
    const QString text = model->data(index, Qt::DisplayRole).toString();
    // The alignment is read from each row, because the room the style leaves can depend on it. A
    // missing alignment reads as 0.
    const auto alignment = Qt::Alignment(model->data(index, Qt::TextAlignmentRole).toInt());
    const int room = TextRoom(view, width, 20, text, alignment);
    EXPECT_LE(TextWidth(view->font(), text), room)
        << column.toStdString() << ": \"" << text.toStdString() << "\" cut";
  }
  // With no rows, the loop checks nothing, so an empty model must fail here instead of passing.
  EXPECT_GT(model->rowCount(), 0) << column.toStdString();
}

void ExpectDBGridShowsInFull(const QString& where, const TDBGrid* grid, int columns) {
  const QHeaderView* header = grid->horizontalHeader();
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << where.toStdString();
  // Title room is the section size minus a margin on each side, and minus the arrow and one more
  // margin when a sort indicator is shown. For example, a 100-pixel section with a 4-pixel margin
  // and no arrow leaves 92.
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int arrow = header->isSortIndicatorShown()
                        ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin
                        : 0;
  int shown = 0;
  for (int logical = 0; logical < header->count(); ++logical) {
    // Hidden sections are neither checked nor counted, so columns must equal the visible count.
    if (header->isSectionHidden(logical)) continue;
    ++shown;
    ExpectColumnShows(where, grid, header, logical, header->sectionSize(logical) - 2 * margin - arrow);
  }
  EXPECT_EQ(shown, columns) << where.toStdString();
}

// The scale the checks run at: 1 in a test run of its own, as asked in the child below.
double ScaleAskedFor() {
  const char* asked = std::getenv(kScaleVariable);
  // Without the variable the scale is 1. A value that does not parse becomes 0 and then fails the
  // pixel ratio assertion in SetUp.
  return asked != nullptr ? QString::fromLatin1(asked).toDouble() : 1.0;
}

class ColumnWidthsTest : public DemoShopTest {
 protected:
  void SetUp() override {
    // As the program starts: the designed faces first (fonts-wine's Tahoma).
    app_.Initialize();
    ASSERT_EQ(QFontInfo(ui::WindowFont()).family(), QStringLiteral("Tahoma"));
    // Initialize runs before the base SetUp, so the fonts are in place before any window is built.
    DemoShopTest::SetUp();
    // A failed base SetUp stops here, before the scale is compared.
    if (HasFatalFailure()) return;
    // The scale asked for is the scale in use.
    ASSERT_DOUBLE_EQ(QApplication::primaryScreen()->devicePixelRatio(), ScaleAskedFor());
  }

  template <class W>
  void ExpectRegister(QWidget* button, W*& reference, const char* caption, int columns) {
    // The click opens the window, which sets the global that reference names. It is taken by
    // reference so its value after the click is the one read.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(reference, nullptr);
    W* f = reference;
    // Lets the new window lay out its grid before the sizes are measured.
    QApplication::processEvents();
    ASSERT_EQ(f->size(), QSize(734, 501)) << caption;
    ExpectDBGridShowsInFull(QString::fromUtf8(caption), f->DBGrid1, columns);
    f->Close();
  }
};

TEST_F(ColumnWidthsTest, RegisterGrids) {
  ExpectRegister(fPrincipal->dxBarLargeButton4, fClientes, "Clientes", 3);
  ExpectRegister(fPrincipal->dxBarLargeButton5, fServicos, "Serviços", 2);
  ExpectRegister(fPrincipal->dxBarLargeButton6, fUsuarios, "Usuários", 3);
}

TEST_F(ColumnWidthsTest, OrderEditorItemGridForEveryDemoOrder) {
  // Runs every demonstration order, 1 to 8, through the controller's Alterar, so every item list
  // is measured.
  for (int id = 1; id <= 8; ++id) {
    TControllerOrdem controller(&app_);
    uitest::RunWindow<TfOrdem>([&] { controller.Alterar(id); },
                               [id](TfOrdem& f) {
                                 QApplication::processEvents();
                                 EXPECT_EQ(f.size(), QSize(859, 567));
                                 ExpectDBGridShowsInFull(QStringLiteral("Ordem %1").arg(id), f.DBGrid1, 7);
                               });
  }
}

TEST_F(ColumnWidthsTest, SearchGrid) {
  QTest::mouseClick(fPrincipal->dxBarLargeButton7, Qt::LeftButton);
  ASSERT_NE(fPsqOrdemServico, nullptr);
  TfPsqOrdemServico* f = fPsqOrdemServico;
  QApplication::processEvents();
  ASSERT_EQ(f->size(), QSize(894, 464));
  TGridDBTableView* view = f->cxGrid1DBTableView1;
  ui::GridTreeView* rows = view->Rows();
  ui::GridHeader* header = view->Header();
  EXPECT_FALSE(rows->horizontalScrollBar()->isVisible());
  EXPECT_EQ(view->VisibleColumns().size(), 7u);
  for (TGridColumn* column : view->VisibleColumns()) {
    // The column's Index is used as a visual position and mapped to the header's logical section.
    const int logical = header->logicalIndex(column->Index());
    // The caption room subtracts what the grid header reserves, using CaptionRoom(true).
    const int room = header->sectionSize(logical) - ui::GridHeader::CaptionRoom(true);
    ExpectColumnShows(QStringLiteral("Pesquisar"), rows, header, logical, room);
  }
  // The client's column keeps its designed width.
  EXPECT_EQ(view->ColumnByFieldName(QStringLiteral("c.nome"))->Width(), 246);
  f->Close();
}

// Runs the checks above in a child of this program, with Qt scaled as asked (at scale 1
// they also run on their own).
class ColumnWidthsAtScale : public ::testing::TestWithParam<const char*> {};

TEST_P(ColumnWidthsAtScale, EveryDesignedColumnShowsItsCaptionAndWidestValue) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // QT_SCALE_FACTOR sets Qt's scale in the child. kScaleVariable tells the child's SetUp which
  // scale to expect.
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(GetParam()));
  env.insert(QString::fromLatin1(kScaleVariable), QString::fromLatin1(GetParam()));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The child is this same program, limited to the three ColumnWidthsTest tests.
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ColumnWidthsTest.*")});
  ASSERT_TRUE(child.waitForFinished(240000));
  const QString output = QString::fromUtf8(child.readAll());
  // The merged output is attached, so a failure in the child shows its whole log here.
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // The exit code alone could be 0 even if the filter matched nothing, so the three passes are
  // checked too. This count changes if tests are added to ColumnWidthsTest.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << output.toStdString();
}

// Only 1.5 is run here, because scale 1 is already covered when ColumnWidthsTest runs directly.
INSTANTIATE_TEST_SUITE_P(Scales, ColumnWidthsAtScale, ::testing::Values("1.5"));

}  // namespace
