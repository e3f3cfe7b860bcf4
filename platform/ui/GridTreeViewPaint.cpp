// Painting the rows: data rows cell by cell through the item delegate, group rows as
// one band after their expand button, the "no data" text on an empty list.

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "platform/ui/GridModel.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/Localizer.h"

namespace ui {

namespace {

// Compares everything but the column, so the current cell in any column marks its whole row; an
// invalid index matches nothing.
bool SameRow(const QModelIndex& a, const QModelIndex& b) {
  return a.isValid() && b.isValid() && a.row() == b.row() && a.internalId() == b.internalId() &&
         a.model() == b.model();
}

}  // namespace

void GridTreeView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int count = ShownRowCount();
  if (count > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const int rowHeight = RowHeight();
    const int top = TopRow();
    const QRect area = event->rect();
    // Only rows meeting the dirty rect are drawn: with rows 20 high, TopRow 100 and a dirty rect
    // from y 45 to 130, rows 102 to 106 are drawn, capped at the last shown row.
    const int first = top + std::max(0, area.top()) / rowHeight;
    const int last = std::min(count - 1, top + area.bottom() / rowHeight);
    for (int row = first; row <= last; ++row) {
      const QModelIndex index = IndexOfShownRow(row);
      option.rect = QRect(0, (row - top) * rowHeight, viewport()->width(), rowHeight);
      // Restored each row because group rows add Children and Open to it.
      option.state = state;
      if (gridModel_ != nullptr && gridModel_->IsGroup(index)) {
        option.state |= QStyle::State_Children;
        if (isExpanded(index)) option.state |= QStyle::State_Open;
        DrawGroupRow(painter, option, index, row);
      } else {
        DrawRow(painter, option, index, row);
      }
    }
  }
  // The no-data text needs the model's top level to be empty, not just no shown rows, and sits 8
  // pixels below the top.
  if (model() != nullptr && model()->rowCount() == 0) {
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     Localizer::Text(loc::GridNoDataInfoText, QStringLiteral("<No data to display>")));
  }
}

// A data row as Qt's trees draw one: the row's panel, the indentation of the first column,
// then every cell through the delegate, and one focus frame around the whole row.
void GridTreeView::DrawRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           int row) const {
  const QModelIndex current = currentIndex();
  const bool rowHasFocus = hasFocus() && SameRow(current, index);
  const bool enabled = (option.state & QStyle::State_Enabled) != 0;
  const int tree = TreeColumn();
  const int y = option.rect.y();
  const int height = option.rect.height();
  // On-screen columns in visual order, skipping hidden ones and ones wholly outside the viewport
  // (left -50 and width 50 ends at 0, so skipped); the Beginning, Middle and End positions count
  // only these.
  std::vector<int> columns;
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (header_->isSectionHidden(logical)) continue;
    const int left = header_->sectionViewportPosition(logical);
    if (left + header_->sectionSize(logical) <= 0 || left >= viewport()->width()) continue;
    columns.push_back(logical);
  }
  QStyleOptionViewItem opt = option;
  opt.showDecorationSelected = true;  // whole rows are selected
  for (size_t i = 0; i < columns.size(); ++i) {
    const int logical = columns[i];
    const QModelIndex cell = index.siblingAtColumn(logical);
    if (!cell.isValid()) continue;
    const int position = header_->sectionViewportPosition(logical);
    const int width = header_->sectionSize(logical);
    opt.state = option.state;
    if (columns.size() == 1)
      opt.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    else if (i == 0)
      opt.viewItemPosition = QStyleOptionViewItem::Beginning;
    else if (i + 1 == columns.size())
      opt.viewItemPosition = QStyleOptionViewItem::End;
    else
      opt.viewItemPosition = QStyleOptionViewItem::Middle;
    if (selectionModel()->isSelected(cell)) opt.state |= QStyle::State_Selected;
    if (enabled) {
      // Inside an enabled view a disabled cell paints with the Disabled colours, an active window
      // with Active, anything else with Inactive.
      QPalette::ColorGroup group = QPalette::Inactive;
      if ((model()->flags(cell) & Qt::ItemIsEnabled) == 0) {
        opt.state &= ~QStyle::State_Enabled;
        group = QPalette::Disabled;
      } else if (opt.state & QStyle::State_Active) {
        group = QPalette::Active;
      }
      opt.palette.setCurrentColorGroup(group);
    }
    // Odd shown rows get the alternate background, counting group rows too.
    opt.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && (row & 1) != 0);
    if (logical == tree) {
      const int indent = IndentOf(index);
      // Clipped when the indentation is wider than the column, so its panel stays out of the next
      // column.
      const bool clip = indent > width;
      if (clip) {
        painter.save();
        painter.setClipRect(QRect(position, y, width, height));
      }
      // The indentation takes the row's selection; the cell's own background is the
      // delegate's.
      opt.rect = QRect(position, y, indent, height);
      const bool showDecorationSelected = opt.showDecorationSelected;
      // The style decides whether the indentation shows the selection; the flag is put back for
      // the delegate.
      opt.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
      opt.features |= QStyleOptionViewItem::HasDisplay;
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
      opt.showDecorationSelected = showDecorationSelected;
      const QStyle::State selected = opt.state;
      // The rest of the cell's panel is drawn unselected so the delegate paints the selected
      // background itself; the state is restored before the delegate runs.
      opt.state &= ~QStyle::State_Selected;
      opt.rect = QRect(position + indent, y, width - indent, height);
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
      opt.state = selected;
      if (clip) painter.restore();
    } else {
      const QStyle::State selected = opt.state;
      opt.state &= ~QStyle::State_Selected;
      opt.rect = QRect(position, y, width, height);
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
      opt.state = selected;
    }
    itemDelegateForIndex(cell)->paint(&painter, opt, cell);
  }
  if (!rowHasFocus) return;
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(option);
  focus.state |= QStyle::State_KeyboardFocusChange;
  const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
  focus.backgroundColor = option.palette.color(
      group, selectionModel()->isSelected(index) ? QPalette::Highlight : QPalette::Window);
  int x = 0;
  // Without decoration selection the frame starts past the tree column's indentation; x is in
  // header coordinates, so the offset is taken off and the width runs to the header's end.
  if (!option.showDecorationSelected && tree >= 0) x = header_->sectionPosition(tree) + IndentOf(index);
  focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(),
                                   QRect(x - header_->offset(), y, header_->length() - x, height));
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter);
}

// One band from the expand button to the right edge of the last column.
void GridTreeView::DrawGroupRow(QPainter& painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index, int /*row*/) const {
  const int tree = TreeColumn();
  // Without a shown tree column the band starts at the header content's left edge.
  const int x0 = tree >= 0 ? header_->sectionViewportPosition(tree) : -header_->offset();
  // The button takes the last indentation step: with IndentOf 48 and indentation 16 it spans x0+32
  // to x0+48, and the text begins at x0+50.
  const int indent = IndentOf(index) - indentation_;
  // The band is at least one button wide even when the columns end further left.
  const int right = std::max(header_->length() - header_->offset(), x0 + indent + indentation_);
  const QRect band(x0 + indent, option.rect.top(), right - x0 - indent, option.rect.height());
  const bool current = SameRow(index, currentIndex());
  // The current group row is filled with the highlight, any other with the alternate base, and a
  // line closes the band's bottom.
  painter.fillRect(band, current ? palette().highlight() : palette().alternateBase());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(band.bottomLeft(), band.bottomRight());
  DrawExpandButton(painter, QRect(x0 + indent, option.rect.top(), indentation_, option.rect.height()), index,
                   option);
  painter.setFont(GroupFont());
  painter.setPen(current ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
  painter.drawText(band.adjusted(indentation_ + 2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   gridModel_->GroupRowText(gridModel_->NodeOf(index)));
  // Put back so later rows do not draw in the bold group font.
  painter.setFont(font());
}

void GridTreeView::DrawExpandButton(QPainter& painter, const QRect& rect, const QModelIndex& index,
                                    const QStyleOptionViewItem& option) const {
  QStyleOptionViewItem opt = option;
  QStyle::State extra = QStyle::State_None;
  if (isEnabled()) extra |= QStyle::State_Enabled;
  if (hasFocus()) extra |= QStyle::State_HasFocus;
  if (window()->isActiveWindow()) extra |= QStyle::State_Active;
  if (selectionModel()->isSelected(index)) extra |= QStyle::State_Selected;
  const GridRows& rows = gridModel_->Rows();
  const uint32_t node = gridModel_->NodeOf(index);
  const GridGroupNode& n = rows.Nodes()[node];
  // Tells the style whether a branch line continues down: a top-level node has a later sibling
  // when the next node is level 0, a child when the next node still lies within its parent's child
  // range.
  const bool moreSiblings = n.parent < 0
                                ? node + 1 < rows.Nodes().size() && rows.Nodes()[node + 1].level == 0
                                : node + 1 < rows.Nodes()[static_cast<uint32_t>(n.parent)].childBegin +
                                                 rows.Nodes()[static_cast<uint32_t>(n.parent)].childCount;
  opt.rect = rect;
  // The state is built anew from the view's own flags rather than taken from the row's option.
  opt.state = QStyle::State_Item | QStyle::State_Children | extra;
  if (moreSiblings) opt.state |= QStyle::State_Sibling;
  if (isExpanded(index)) opt.state |= QStyle::State_Open;
  style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &painter, this);
}

}  // namespace ui
