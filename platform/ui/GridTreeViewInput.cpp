// Keys and mouse on the rows: moves of the focus, opening and closing groups.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/ui/GridModel.h"
#include "platform/ui/GridTreeView.h"

namespace ui {

// Works in shown rows rather than model rows, so a move never lands inside a closed group. With no
// current index, End picks the last shown row and every other move picks the first, in the tree
// column or column 0 when no column is shown.
QModelIndex GridTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/) {
  const int count = ShownRowCount();
  if (count == 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    const int tree = std::max(0, TreeColumn());
    return IndexOfShownRow(cursorAction == MoveEnd ? count - 1 : 0, tree);
  }
  const int column = current.column();
  // A current index hidden by a closed group counts as its nearest shown group's row; max guards
  // the -1 of none.
  const int row = std::max(0, NearestShownRowOf(current));
  QScrollBar* across = horizontalScrollBar();
  const bool intoChildren =
      style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this) != 0;
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      return IndexOfShownRow(std::max(0, row - 1), column);
    case MoveDown:
    case MoveNext:
      return IndexOfShownRow(std::min(count - 1, row + 1), column);
    case MovePageUp:
      // Page moves clamp to the list's ends: from row 3 with 10 rows per page, Page Up gives row
      // 0.
      return IndexOfShownRow(std::max(0, row - RowsPerPage()), column);
    case MovePageDown:
      return IndexOfShownRow(std::min(count - 1, row + RowsPerPage()), column);
    case MoveHome:
      return IndexOfShownRow(0, column);
    case MoveEnd:
      return IndexOfShownRow(count - 1, column);
    case MoveLeft:
      // Left closes an open group only when scrolled fully left; otherwise it steps to the parent
      // if the style navigates into children, or scrolls left one step.
      if (isExpanded(current) && across->value() == across->minimum()) {
        collapse(current);
      } else if (intoChildren && current.parent().isValid()) {
        return current.parent().siblingAtColumn(column);
      } else {
        across->setValue(across->value() - across->singleStep());
      }
      return current;
    case MoveRight:
      // Right opens a closed group; on an open group it steps to the next shown row, where its
      // first member appears, if the style allows, or scrolls right.
      if (gridModel_ != nullptr && gridModel_->IsGroup(current) && !isExpanded(current)) {
        expand(current);
      } else if (intoChildren && isExpanded(current)) {
        return IndexOfShownRow(row + 1, column);
      } else {
        across->setValue(across->value() + across->singleStep());
      }
      return current;
  }
  return current;
}

void GridTreeView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Read-only: keys that would edit, insert or delete do nothing.
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_F2:
      event->accept();
      return;
    // After +, - or *, the key still reaches the base handler.
    case Qt::Key_Plus:
      expand(currentIndex());
      break;
    case Qt::Key_Minus:
      collapse(currentIndex());
      break;
    case Qt::Key_Asterisk:
      ExpandBelow(currentIndex());
      break;
    default:
      break;
  }
  QAbstractItemView::keyPressEvent(event);
}

void GridTreeView::mousePressEvent(QMouseEvent* event) {
  // A press on an expand button is accepted here, so the base handler never moves the current
  // index or selection for it; only the left button toggles.
  const QModelIndex group = ExpandButtonAt(event->position().toPoint());
  if (!group.isValid()) {
    QAbstractItemView::mousePressEvent(event);
    return;
  }
  if (event->button() == Qt::LeftButton) Toggle(group);
  event->accept();
}

void GridTreeView::mouseReleaseEvent(QMouseEvent* event) {
  if (!ExpandButtonAt(event->position().toPoint()).isValid()) {
    QAbstractItemView::mouseReleaseEvent(event);
    return;
  }
  // The base handler never saw the press, so a drag state it left behind is cleared.
  if (state() == DragSelectingState || state() == DraggingState) setState(NoState);
  event->accept();
}

void GridTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The button turned the group on the press already.
  if (ExpandButtonAt(event->position().toPoint()).isValid()) return;
  // Cleared before and after, so only a group recorded during this call's base handling is
  // toggled.
  doubleClickedGroup_ = QPersistentModelIndex();
  QAbstractItemView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && doubleClickedGroup_.isValid()) Toggle(doubleClickedGroup_);
  doubleClickedGroup_ = QPersistentModelIndex();
}

}  // namespace ui
