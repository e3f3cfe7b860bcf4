#include "platform/ui/GridTreeView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/ui/GridModel.h"
#include "platform/ui/Localizer.h"

namespace ui {

namespace {

// Every row, data or group, as tall as the view says: uniform heights take the first
// row's hint, which must already hold the group rows' bold text.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  explicit RowHeightDelegate(GridTreeView* view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(view_->RowHeight());
    return size;
  }

 private:
  GridTreeView* view_;
};

}  // namespace

GridTreeView::GridTreeView(QWidget* parent) : QTreeView(parent) {
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setItemsExpandable(true);
  setExpandsOnDoubleClick(true);
  setAllColumnsShowFocus(true);
  setRootIsDecorated(false);
  setIndentation(16);
  setSortingEnabled(false);
  setDragEnabled(false);
  setAcceptDrops(false);
  setItemDelegate(new RowHeightDelegate(this));
}

void GridTreeView::SetGridModel(GridModel* model) {
  gridModel_ = model;
  setModel(model);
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
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
  return std::max(text + 2 * margin, 18);
}

void GridTreeView::changeEvent(QEvent* event) {
  QTreeView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) doItemsLayout();
}

int GridTreeView::RowsPerPage() const {
  return std::max(1, viewport()->height() / RowHeight());
}

void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  if (gridModel_ == nullptr || !gridModel_->IsGroup(index)) {
    QTreeView::drawRow(painter, option, index);
    return;
  }
  // One band from the expand button to the right edge of the last column.
  int level = 0;
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) ++level;
  const int first = header()->logicalIndex(0);
  const int x0 = header()->sectionViewportPosition(first);
  const int indent = level * indentation();
  const int right = std::max(header()->length() - header()->offset(), x0 + indent + indentation());
  const QRect band(x0 + indent, option.rect.top(), right - x0 - indent, option.rect.height());
  const bool current =
      index.row() == currentIndex().row() && index.internalId() == currentIndex().internalId();
  painter->fillRect(band, current ? palette().highlight() : palette().alternateBase());
  painter->setPen(palette().color(QPalette::Mid));
  painter->drawLine(band.bottomLeft(), band.bottomRight());
  drawBranches(painter, QRect(x0 + indent, option.rect.top(), indentation(), option.rect.height()), index);
  painter->setFont(GroupFont());
  painter->setPen(current ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
  painter->drawText(band.adjusted(indentation() + 2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    gridModel_->GroupRowText(gridModel_->NodeOf(index)));
  painter->setFont(font());
}

void GridTreeView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  if (model() != nullptr && model()->rowCount() == 0) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     Localizer::Text(loc::GridNoDataInfoText, QStringLiteral("<No data to display>")));
  }
}

void GridTreeView::keyPressEvent(QKeyEvent* event) {
  // Read-only: keys that would edit, insert or delete do nothing.
  switch (event->key()) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_F2:
      event->accept();
      return;
    default:
      QTreeView::keyPressEvent(event);
  }
}

}  // namespace ui
