#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <cstdint>
#include <vector>

class QHeaderView;

namespace ui {

class GridModel;

// The rows of the grid: data rows and group rows, read-only. A group row is drawn as
// one band across every column ("Cliente : Ana Souza (3)"), after its expand button.
// Shows the "no data" text when there are no rows.
// Rows are laid out here, all of one height: an ungrouped list keeps nothing per row
// (row i shown is model row i), a grouped one a single 32-bit entry per row shown.
class GridTreeView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit GridTreeView(QWidget* parent = nullptr);

  void SetGridModel(GridModel* model);
  void setModel(QAbstractItemModel* model) override;
  // The column titles above the rows; the view takes ownership.
  QHeaderView* header() const { return header_; }
  void setHeader(QHeaderView* header);

  // Height of one row, the same for every row (uniform heights keep 100,000 rows cheap).
  // Measured from the fonts in use, the group rows' bold one included.
  int RowHeight() const;
  // The group rows' font.
  QFont GroupFont() const;
  // Rows that fit the viewport, for page moves.
  int RowsPerPage() const;
  // The last row shown (End key).
  QModelIndex LastIndex() { return moveCursor(MoveEnd, Qt::NoModifier); }
  // Rows shown now: group rows and the rows of open groups.
  int ShownRowCount() const;

  bool isExpanded(const QModelIndex& index) const;
  void setExpanded(const QModelIndex& index, bool expanded);
  bool rootIsDecorated() const { return rootIsDecorated_; }
  void setRootIsDecorated(bool show);
  int indentation() const { return indentation_; }
  void setIndentation(int pixels);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  QModelIndex indexAbove(const QModelIndex& index) const;
  QModelIndex indexBelow(const QModelIndex& index) const;
  void reset() override;
  void doItemsLayout() override;

 public slots:
  void expand(const QModelIndex& index);
  void collapse(const QModelIndex& index);
  void expandAll();
  void collapseAll();

 signals:
  void expanded(const QModelIndex& index);
  void collapsed(const QModelIndex& index);

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A shown row of a grouped list: a group node, or kDataRow | a position among the rows.
  static constexpr uint32_t kDataRow = 0x80000000u;

  bool Grouped() const;
  // Builds the grouped list's rows when expansion or the model changed.
  void EnsureLayout() const;
  void LayoutChanged();
  // Shown row of an index, -1 when a closed group hides it.
  int ShownRowOf(const QModelIndex& index) const;
  // Shown row of an index, else of the nearest shown group holding it.
  int NearestShownRowOf(const QModelIndex& index) const;
  QModelIndex IndexOfShownRow(int row, int column = 0) const;
  int TopRow() const;
  // The viewport's height once the horizontal scroll bar has come or gone.
  int SettledViewportHeight() const;
  int LevelOf(const QModelIndex& index) const;
  int IndentOf(const QModelIndex& index) const;
  // The column the tree's indentation and expand buttons sit in: the first one shown.
  int TreeColumn() const;
  QRect ExpandButtonRect(int row) const;
  // A group row whose expand button is at pos, else an invalid index.
  QModelIndex ExpandButtonAt(const QPoint& pos) const;
  void Toggle(const QModelIndex& index);
  // Opens a group and every group inside it.
  void ExpandBelow(const QModelIndex& index);
  // As wide as its title and the cells on screen (a double click on the title's edge).
  void ResizeColumnToContents(int logical);
  void UpdateScrollBars();

  // Painting (GridTreeViewPaint.cpp).
  void DrawRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
               int row) const;
  void DrawGroupRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    int row) const;
  void DrawExpandButton(QPainter& painter, const QRect& rect, const QModelIndex& index,
                        const QStyleOptionViewItem& option) const;

  GridModel* gridModel_ = nullptr;
  QHeaderView* header_ = nullptr;
  bool rootIsDecorated_ = false;
  int indentation_ = 16;
  // Open groups, by node.
  std::vector<bool> open_;
  mutable std::vector<uint32_t> shown_;
  mutable bool layoutDirty_ = true;
  bool inGeometries_ = false;
  QPersistentModelIndex doubleClickedGroup_;
};

}  // namespace ui
