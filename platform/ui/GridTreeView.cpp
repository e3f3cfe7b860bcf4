/*
 * Presents a GridModel as a tree on a QAbstractItemView with one fixed row height, keeping the
 * header in the viewport's top margin. When grouped, the rows on screen are a flat list, shown_,
 * built on demand by EnsureLayout from the group nodes of GridRows and the open_ flags: one entry
 * per group row or, tagged with kDataRow, per data position. Ungrouped, the model's top-level rows
 * are used directly. Whatever changes what is open, or the model, marks the list stale through
 * LayoutChanged or layoutDirty_, and every row mapping (ShownRowOf, IndexOfShownRow, TopRow) reads
 * through it, so a row's place is its number times RowHeight.
 */
#include "platform/ui/GridTreeView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/ui/GridModel.h"

namespace ui {

namespace {

// Every row, data or group, as tall as the view says.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  explicit RowHeightDelegate(GridTreeView* view) : QStyledItemDelegate(view), view_(view) {}
  // Width from the default delegate, height from RowHeight, so the delegate's sizes agree with the
  // fixed-row geometry.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(view_->RowHeight());
    return size;
  }

 private:
  GridTreeView* view_;
};

// Where a shown row sorts: a group by its first row and level, a data row by its
// position below every group holding it. Rows shown top to bottom have growing keys.
struct ShownKey {
  uint32_t first;
  int level;
  // In shown_ a group precedes its children and shares first with its first child, and a data
  // row's level is Levels(), above any group's, so the pair grows down the list. Example with two
  // levels: group (5,0), its child group (5,1), then data row (5,2).
  bool operator<(const ShownKey& other) const {
    return first != other.first ? first < other.first : level < other.level;
  }
};

// Screen readers take the rows for the tree they are, by the name the grid gives them.
QAccessibleInterface* RowsAccessible(const QString& className, QObject* object) {
  // Returns nullptr for any other object or class name so Qt's own interface applies; a subclass
  // of GridTreeView fails the class-name check.
  auto* view = qobject_cast<GridTreeView*>(object);
  if (view == nullptr || className != QLatin1String(GridTreeView::staticMetaObject.className()))
    return nullptr;
  return new QAccessibleWidget(view, QAccessible::Tree);
}

}  // namespace

GridTreeView::GridTreeView(QWidget* parent) : QAbstractItemView(parent) {
  // The static local installs the factory once, when the first view is built.
  static const bool accessible = [] {
    QAccessible::installFactory(RowsAccessible);
    return true;
  }();
  (void)accessible;
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setDragEnabled(false);
  setAcceptDrops(false);
  setItemDelegate(new RowHeightDelegate(this));
  // A default header, so header_ is set from construction on.
  setHeader(new QHeaderView(Qt::Horizontal, this));
  // Records a double-clicked group in doubleClickedGroup_.
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (gridModel_ != nullptr && gridModel_->IsGroup(index)) doubleClickedGroup_ = index;
  });
}

void GridTreeView::SetGridModel(GridModel* model) {
  setModel(model);
}

void GridTreeView::setModel(QAbstractItemModel* model) {
  if (model == this->model()) return;
  // The header first: the view's new selection model is checked against its model.
  header_->setModel(model);
  QAbstractItemView::setModel(model);
  gridModel_ = qobject_cast<GridModel*>(model);
  // open_ is indexed by node, so it is cleared for the new model's nodes.
  open_.clear();
  LayoutChanged();
}

// The old header is deleted only when this view owns it. The connections keep scroll ranges and
// painted rows in step with column sizes, order and count; double-clicking a section's edge sizes
// that column to its rows in view.
void GridTreeView::setHeader(QHeaderView* header) {
  if (header == nullptr || header == header_) return;
  if (header_ != nullptr && header_->parent() == this) delete header_;
  header_ = header;
  header_->setParent(this);
  header_->setFirstSectionMovable(false);
  if (header_->model() != model()) header_->setModel(model());
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    UpdateScrollBars();
    viewport()->update();
  });
  connect(header_, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
  connect(header_, &QHeaderView::sectionCountChanged, this, [this] {
    UpdateScrollBars();
    viewport()->update();
  });
  connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
          [this](int logical) { ResizeColumnToContents(logical); });
  connect(header_, &QHeaderView::geometriesChanged, this, &GridTreeView::updateGeometries);
  updateGeometries();
}

QFont GridTreeView::GroupFont() const {
  QFont bold = font();
  bold.setBold(true);
  return bold;
}

int GridTreeView::RowHeight() const {
  // The taller of the data rows' font and the group rows' bold one, with the cell's
  // margins above and below.
  const int text = std::max(fontMetrics().height(), QFontMetrics(GroupFont()).height());
  // Example: data font height 15, bold 16, focus margin 2 plus 1 gives 16 + 2 × 3 = 22; below 18
  // the floor applies.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
  return std::max(text + 2 * margin, 18);
}

int GridTreeView::RowsPerPage() const {
  // Whole rows only, and at least one, so paging always moves.
  return std::max(1, SettledViewportHeight() / RowHeight());
}

int GridTreeView::SettledViewportHeight() const {
  // The scroll area shows or hides its horizontal bar on a later pass of events, after the
  // columns' widths change: a key pressed before then must already count without it.
  int height = viewport()->height();
  const QScrollBar* bar = horizontalScrollBar();
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
    const bool needed = bar->maximum() > bar->minimum();
    const bool shown = bar->isVisibleTo(this);
    // The bar's hint height comes off when it is about to appear, and its height is given back
    // when it is about to go.
    if (needed && !shown) height -= bar->sizeHint().height();
    if (!needed && shown) height += bar->height();
  }
  return std::max(0, height);
}

void GridTreeView::setRootIsDecorated(bool show) {
  if (show == rootIsDecorated_) return;
  rootIsDecorated_ = show;
  viewport()->update();
}

void GridTreeView::setIndentation(int pixels) {
  if (pixels == indentation_) return;
  indentation_ = pixels;
  viewport()->update();
}

void GridTreeView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  // Font and style set RowHeight, so every row's place is laid out again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) doItemsLayout();
}

// --- Layout -------------------------------------------------------------------------------

bool GridTreeView::Grouped() const {
  return gridModel_ != nullptr && gridModel_->Rows().Levels() > 0;
}

int GridTreeView::ShownRowCount() const {
  if (model() == nullptr) return 0;
  // Ungrouped, no list is built: the model's top-level rows are the shown rows.
  if (!Grouped()) return model()->rowCount(rootIndex());
  EnsureLayout();
  return static_cast<int>(shown_.size());
}

// Depth-first: each group row is followed, when open, by its child groups or, at the last level,
// by its data positions tagged with kDataRow. A node past the end of open_ counts as closed.
void GridTreeView::EnsureLayout() const {
  if (!layoutDirty_) return;
  layoutDirty_ = false;
  shown_.clear();
  if (!Grouped()) {
    shown_.shrink_to_fit();
    return;
  }
  const GridRows& rows = gridModel_->Rows();
  const auto& nodes = rows.Nodes();
  const int levels = rows.Levels();
  auto visit = [&](auto&& self, uint32_t node) -> void {
    shown_.push_back(node);
    if (node >= open_.size() || !open_[node]) return;
    const GridGroupNode& n = nodes[node];
    if (n.level + 1 == levels) {
      for (uint32_t pos = n.first; pos < n.first + n.count; ++pos) shown_.push_back(kDataRow | pos);
    } else {
      for (uint32_t child = n.childBegin; child < n.childBegin + n.childCount; ++child) self(self, child);
    }
  };
  for (uint32_t top = 0; top < nodes.size() && nodes[top].level == 0; ++top) visit(visit, top);
  // Closing groups gives back what opening them took.
  if (shown_.capacity() > 2 * shown_.size() + 1024) shown_.shrink_to_fit();
}

// Marks the list stale and lets Qt lay out later, so several changes in a row rebuild it once.
void GridTreeView::LayoutChanged() {
  layoutDirty_ = true;
  scheduleDelayedItemsLayout();
  viewport()->update();
}

// Binary search by ShownKey; an entry inside a closed group is absent from shown_, so the equality
// check then gives -1. Ungrouped, only top-level indexes have rows.
int GridTreeView::ShownRowOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model()) return -1;
  if (!Grouped()) return index.parent().isValid() ? -1 : index.row();
  EnsureLayout();
  const GridRows& rows = gridModel_->Rows();
  const auto& nodes = rows.Nodes();
  auto keyOf = [&](uint32_t entry) {
    if (entry & kDataRow) return ShownKey{entry & ~kDataRow, rows.Levels()};
    return ShownKey{nodes[entry].first, nodes[entry].level};
  };
  const uint32_t entry =
      gridModel_->IsGroup(index) ? gridModel_->NodeOf(index) : (kDataRow | gridModel_->PositionOf(index));
  const auto it = std::lower_bound(shown_.begin(), shown_.end(), keyOf(entry),
                                   [&](uint32_t e, const ShownKey& key) { return keyOf(e) < key; });
  return it != shown_.end() && *it == entry ? static_cast<int>(it - shown_.begin()) : -1;
}

// Walks up the parents, so a data row inside a closed group maps to the row of its nearest shown
// group.
int GridTreeView::NearestShownRowOf(const QModelIndex& index) const {
  for (QModelIndex i = index; i.isValid(); i = i.parent()) {
    const int row = ShownRowOf(i);
    if (row >= 0) return row;
  }
  return -1;
}

QModelIndex GridTreeView::IndexOfShownRow(int row, int column) const {
  if (row < 0 || model() == nullptr) return {};
  if (!Grouped()) return model()->index(row, column, rootIndex());
  EnsureLayout();
  if (static_cast<size_t>(row) >= shown_.size()) return {};
  const uint32_t entry = shown_[static_cast<size_t>(row)];
  return entry & kDataRow ? gridModel_->IndexOfPosition(entry & ~kDataRow, column)
                          : gridModel_->IndexOfNode(entry, column);
}

int GridTreeView::TopRow() const {
  // Rows closed a moment ago may leave the scroll bar past the end until the delayed
  // layout sets its range.
  return std::min(verticalScrollBar()->value(), std::max(0, ShownRowCount() - RowsPerPage()));
}

// Data rows are one level deeper than the innermost group, so they indent past it; ungrouped,
// everything is level 0.
int GridTreeView::LevelOf(const QModelIndex& index) const {
  if (!Grouped() || !index.isValid()) return 0;
  if (gridModel_->IsGroup(index)) return gridModel_->Rows().Nodes()[gridModel_->NodeOf(index)].level;
  return gridModel_->Rows().Levels();
}

int GridTreeView::IndentOf(const QModelIndex& index) const {
  // Example: a level-1 group with a decorated root and indentation 20 is indented (1 + 1) × 20 =
  // 40 pixels.
  return (LevelOf(index) + (rootIsDecorated_ ? 1 : 0)) * indentation_;
}

// The leftmost visible section by visual order, so moving or hiding columns moves the indent and
// the expand buttons.
int GridTreeView::TreeColumn() const {
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (!header_->isSectionHidden(logical)) return logical;
  }
  return -1;
}

// The button sits in the last indentation step before a group row's text in the tree column, and
// the style places the disclosure mark inside that step; only group rows have one.
QRect GridTreeView::ExpandButtonRect(int row) const {
  const QModelIndex index = IndexOfShownRow(row);
  const int tree = TreeColumn();
  if (gridModel_ == nullptr || !gridModel_->IsGroup(index) || tree < 0) return {};
  const int x = header_->sectionViewportPosition(tree) + IndentOf(index) - indentation_;
  QStyleOption option;
  option.initFrom(this);
  option.rect = QRect(x, (row - TopRow()) * RowHeight(), indentation_, RowHeight());
  return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
}

QModelIndex GridTreeView::ExpandButtonAt(const QPoint& pos) const {
  if (pos.y() < 0) return {};
  // The point's row by division, then the button's rectangle decides.
  const int row = TopRow() + pos.y() / RowHeight();
  if (row >= ShownRowCount() || !ExpandButtonRect(row).contains(pos)) return {};
  return IndexOfShownRow(row);
}

// The vertical bar counts rows, not pixels: its value is the top row, and its range ends where the
// last page fills the view.
void GridTreeView::UpdateScrollBars() {
  const QSize size = viewport()->size();
  const int count = ShownRowCount();
  // The horizontal range first: whether its bar shows decides the rows in view.
  horizontalScrollBar()->setRange(0, std::max(0, header_->length() - size.width()));
  const int inView = count > 0 ? RowsPerPage() : 0;
  verticalScrollBar()->setRange(0, std::max(0, count - inView));
  verticalScrollBar()->setPageStep(std::max(1, inView));
  verticalScrollBar()->setSingleStep(1);
  const int columns = header_->count();
  horizontalScrollBar()->setPageStep(size.width());
  // Example: 800 pixels wide with 7 columns gives an arrow step of 100 pixels.
  horizontalScrollBar()->setSingleStep(std::max(size.width() / (columns + 1), 2));
}

// inGeometries_ stops the re-entry that setViewportMargins and the header's move cause through
// geometriesChanged. The header sits in the top margin, as tall as its hint within its limits, or
// 0 high when hidden. Its updateGeometries is a protected slot, so it is reached through the
// meta-object.
void GridTreeView::updateGeometries() {
  if (header_ != nullptr && !inGeometries_) {
    inGeometries_ = true;
    int height = 0;
    if (!header_->isHidden()) {
      height = std::max(header_->minimumHeight(), header_->sizeHint().height());
      height = std::min(height, header_->maximumHeight());
    }
    setViewportMargins(0, height, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - height, area.width(), height);
    QMetaObject::invokeMethod(header_, "updateGeometries");
    UpdateScrollBars();
    inGeometries_ = false;
  }
  QAbstractItemView::updateGeometries();
}

void GridTreeView::doItemsLayout() {
  // The list is rebuilt on its next use.
  layoutDirty_ = true;
  QAbstractItemView::doItemsLayout();
}

void GridTreeView::reset() {
  // Qt's own trees forget what was open when the model starts over; the grid opens again
  // what it keeps.
  open_.clear();
  layoutDirty_ = true;
  QAbstractItemView::reset();
}

void GridTreeView::rowsInserted(const QModelIndex& parent, int start, int end) {
  // The list is marked stale before Qt's own handling reads rows.
  LayoutChanged();
  QAbstractItemView::rowsInserted(parent, start, end);
}

void GridTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  LayoutChanged();
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

// The vertical offset comes from the scroll bar's value through TopRow, so dy needs nothing beyond
// the repaint; a horizontal scroll moves the header, whose offset horizontalOffset reads back.
void GridTreeView::scrollContentsBy(int dx, int /*dy*/) {
  if (dx != 0) header_->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

int GridTreeView::horizontalOffset() const {
  return header_->offset();
}

int GridTreeView::verticalOffset() const {
  return TopRow() * RowHeight();
}

// --- Expanding ------------------------------------------------------------------------------

bool GridTreeView::isExpanded(const QModelIndex& index) const {
  // Only group rows of this model can be open.
  if (gridModel_ == nullptr || !gridModel_->IsGroup(index) || index.model() != model()) return false;
  const uint32_t node = gridModel_->NodeOf(index);
  return node < open_.size() && open_[node];
}

// open_ grows to the node count on first use, new entries closed. When the state already matches,
// nothing changes and no signal goes out.
void GridTreeView::setExpanded(const QModelIndex& index, bool expand) {
  if (isExpanded(index) == expand || gridModel_ == nullptr || !gridModel_->IsGroup(index) ||
      index.model() != model())
    return;
  const uint32_t node = gridModel_->NodeOf(index);
  if (node >= gridModel_->Rows().Nodes().size()) return;
  if (open_.size() < gridModel_->Rows().Nodes().size()) open_.resize(gridModel_->Rows().Nodes().size());
  open_[node] = expand;
  LayoutChanged();
  if (expand)
    emit expanded(index);
  else
    emit collapsed(index);
}

void GridTreeView::expand(const QModelIndex& index) {
  setExpanded(index, true);
}

void GridTreeView::collapse(const QModelIndex& index) {
  setExpanded(index, false);
}

void GridTreeView::expandAll() {
  if (gridModel_ == nullptr) return;
  // Every node opens at once, without expanded signals.
  open_.assign(gridModel_->Rows().Nodes().size(), true);
  LayoutChanged();
}

void GridTreeView::collapseAll() {
  open_.clear();
  LayoutChanged();
}

// Opens this group and every group below it; the last level's children are data rows and need no
// opening.
void GridTreeView::ExpandBelow(const QModelIndex& index) {
  if (gridModel_ == nullptr || !gridModel_->IsGroup(index)) return;
  expand(index);
  const GridGroupNode& node = gridModel_->Rows().Nodes()[gridModel_->NodeOf(index)];
  if (node.level + 1 == gridModel_->Rows().Levels()) return;
  for (uint32_t child = node.childBegin; child < node.childBegin + node.childCount; ++child)
    ExpandBelow(gridModel_->IndexOfNode(child));
}

void GridTreeView::Toggle(const QModelIndex& index) {
  setExpanded(index, !isExpanded(index));
}

// --- Geometry of indexes --------------------------------------------------------------------

QRect GridTreeView::visualRect(const QModelIndex& index) const {
  // The tree column's cell starts after the indent, and y counts from the top row, so rows above
  // it get a negative y.
  const int row = ShownRowOf(index);
  if (row < 0) return {};
  int x = header_->sectionViewportPosition(index.column());
  int width = header_->sectionSize(index.column());
  if (index.column() == TreeColumn()) {
    const int indent = IndentOf(index);
    x += indent;
    width -= indent;
  }
  return QRect(x, (row - TopRow()) * RowHeight(), width, RowHeight());
}

QModelIndex GridTreeView::indexAt(const QPoint& point) const {
  if (point.y() < 0) return {};
  // Every row is RowHeight tall, so the row comes from division.
  const int row = TopRow() + point.y() / RowHeight();
  if (row >= ShownRowCount()) return {};
  const int column = header_->logicalIndexAt(point.x());
  if (column < 0) return {};
  return IndexOfShownRow(row, column);
}

QModelIndex GridTreeView::indexAbove(const QModelIndex& index) const {
  const int row = ShownRowOf(index);
  return row > 0 ? IndexOfShownRow(row - 1, index.column()) : QModelIndex();
}

QModelIndex GridTreeView::indexBelow(const QModelIndex& index) const {
  const int row = ShownRowOf(index);
  return row >= 0 && row + 1 < ShownRowCount() ? IndexOfShownRow(row + 1, index.column()) : QModelIndex();
}

bool GridTreeView::isIndexHidden(const QModelIndex& index) const {
  return header_->isSectionHidden(index.column()) || ShownRowOf(index) < 0;
}

void GridTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int row = ShownRowOf(index);
  if (row < 0) return;
  // The scroll bars are updated first so range and page match the current rows. For EnsureVisible
  // with page 10 and top 0, row 15 gives a new top of 6 and row 3 leaves the top alone; QScrollBar
  // clamps values past its range.
  UpdateScrollBars();
  const int page = RowsPerPage();
  const int top = TopRow();
  int newTop = top;
  switch (hint) {
    case PositionAtTop:
      newTop = row;
      break;
    case PositionAtBottom:
      newTop = row - page + 1;
      break;
    case PositionAtCenter:
      newTop = row - page / 2;
      break;
    default:
      if (row < top)
        newTop = row;
      else if (row >= top + page)
        newTop = row - page + 1;
  }
  verticalScrollBar()->setValue(newTop);

  // Across: the cell's column in view, as Qt's trees do.
  const int width = viewport()->width();
  const int offset = header_->offset();
  const int position = header_->sectionPosition(index.column());
  const int cell = header_->sectionSize(index.column());
  // Centred when asked; otherwise aligned left when the column starts left of view or is wider
  // than it, or aligned to the right edge when it ends past it.
  if (hint == PositionAtCenter)
    horizontalScrollBar()->setValue(position - (width - cell) / 2);
  else if (position - offset < 0 || cell > width)
    horizontalScrollBar()->setValue(position);
  else if (position - offset + cell > width)
    horizontalScrollBar()->setValue(position - width + cell);
}

// Only the row under the rectangle's top is selected, across every column.
void GridTreeView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (selectionModel() == nullptr || model() == nullptr) return;
  const QModelIndex index = rect.y() < 0 ? QModelIndex() : IndexOfShownRow(TopRow() + rect.y() / RowHeight());
  if (!index.isValid()) return;
  const int last = model()->columnCount(index.parent()) - 1;
  selectionModel()->select(QItemSelection(index, index.siblingAtColumn(std::max(0, last))), command);
}

// Each selected model row is looked up in shown_; hidden rows (-1), rows above the top and rows
// more than a page below it are skipped, and the one extra row covers a partly shown last row.
QRegion GridTreeView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int top = TopRow();
  const int rowHeight = RowHeight();
  for (const QItemSelectionRange& range : selection) {
    for (int r = range.top(); r <= range.bottom(); ++r) {
      const int row = ShownRowOf(model()->index(r, 0, range.parent()));
      if (row < top || row > top + RowsPerPage()) continue;
      region += QRect(0, (row - top) * rowHeight, viewport()->width(), rowHeight);
    }
  }
  return region;
}

void GridTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // The whole row shows the focus, group rows their band.
  for (const QModelIndex& index : {previous, current}) {
    // Rows not shown give -1 and are skipped with rows above the top; each repaint covers the
    // row's full width.
    const int row = ShownRowOf(index);
    if (row >= TopRow())
      viewport()->update(QRect(0, (row - TopRow()) * RowHeight(), viewport()->width(), RowHeight()));
  }
}

// Sized from the header's hint and the data rows in view, plus one for a partly shown row, not
// from every row; group rows are left out, and the tree column adds each cell's indent, so an
// indent of 40 and a cell hint of 120 need 160.
void GridTreeView::ResizeColumnToContents(int logical) {
  if (model() == nullptr || logical < 0 || logical >= header_->count()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  int width = header_->sectionSizeHint(logical);
  const int count = ShownRowCount();
  for (int row = TopRow(); row < std::min(count, TopRow() + RowsPerPage() + 1); ++row) {
    const QModelIndex index = IndexOfShownRow(row, logical);
    if (gridModel_ != nullptr && gridModel_->IsGroup(index)) continue;
    int cell = itemDelegateForIndex(index)->sizeHint(option, index).width();
    if (logical == TreeColumn()) cell += IndentOf(index);
    width = std::max(width, cell);
  }
  header_->resizeSection(logical, width);
}

}  // namespace ui
