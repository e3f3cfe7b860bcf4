/*
 * A horizontal grid header that paints each section from the state returned by the StateOf
 * callback: sort arrow, filter button and filtered highlight. It also takes over section dragging
 * from Qt. A left press on a section body records a pending drag. Moving far enough, when CanDrag
 * is absent or allows it, shows a floating ghost of the caption. On release it emits
 * SectionDropped after a drag, FilterClicked when the press hit the filter button, or SortClicked
 * when the release stays on the pressed section. Presses on resize grips or outside any section go
 * to QHeaderView.
 */
#include "platform/ui/GridHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

namespace {

constexpr int kFilterButtonWidth = 13;
constexpr int kSortArrowWidth = 9;
constexpr int kCaptionMargin = 3;

}  // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSectionsMovable(false);  // moving is done by our own drag
  setHighlightSections(false);
  setSortIndicatorShown(false);
  setStretchLastSection(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setMinimumSectionSize(20);
}

GridHeader::~GridHeader() = default;

QSize GridHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(std::max(size.height(), fontMetrics().height() + 8));
  return size;
}

int GridHeader::CaptionRoom(bool filterButton) {
  // Room that the caption loses beside it: 2*3 + 9 + 13 = 28 pixels with a filter button, 15
  // without.
  return 2 * kCaptionMargin + kSortArrowWidth + (filterButton ? kFilterButtonWidth : 0);
}

QRect GridHeader::FilterButtonRect(int logical) const {
  // Without a StateOf callback a default-made state is used.
  const GridSectionState state = StateOf ? StateOf(logical) : GridSectionState();
  if (!state.filterButton) return {};
  // Sits against the section's right edge, 2 pixels in, in viewport coordinates, and leaves a
  // 2-pixel border above and below.
  const int x = sectionViewportPosition(logical) + sectionSize(logical) - kFilterButtonWidth - 2;
  return QRect(x, 2, kFilterButtonWidth, height() - 4);
}

int GridHeader::VisualInsertAt(int x) const {
  const int logical = logicalIndexAt(x);
  // Beyond all sections, positions left of the header insert first and others insert at the end.
  if (logical < 0) return x < 0 ? 0 : count();
  const int visual = visualIndex(logical);
  // Past a section's middle inserts after it. For a section at 100 that is 80 wide, x = 150 passes
  // the middle at 140, so the result is visual + 1.
  return x > sectionViewportPosition(logical) + sectionSize(logical) / 2 ? visual + 1 : visual;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  if (!rect.isValid()) return;
  const GridSectionState state = StateOf ? StateOf(logical) : GridSectionState();
  QStyleOptionHeader opt;
  initStyleOptionForIndex(&opt, logical);
  opt.rect = rect;
  // Qt's own sort indicator is turned off; the arrow is drawn below in the space kept for it.
  opt.sortIndicator = QStyleOptionHeader::None;
  painter->save();
  style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

  // The caption keeps clear of the sort arrow and the filter button.
  QRect label = rect.adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
  // Each indicator that is present narrows the caption, and the text is then elided to the width
  // that is left.
  if (state.filterButton) label.setRight(label.right() - kFilterButtonWidth);
  if (state.sortOrder != 0) label.setRight(label.right() - kSortArrowWidth);
  QStyleOptionHeader text = opt;
  text.rect = label;
  text.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, label.width());
  style()->drawControl(QStyle::CE_HeaderLabel, &text, painter, this);

  if (state.sortOrder != 0) {
    QStyleOptionHeader arrow = opt;
    // The arrow is 6 pixels tall, centred vertically, and starts 2 pixels right of the shortened
    // caption.
    arrow.rect = QRect(label.right() + 2, rect.top() + (rect.height() - 6) / 2, kSortArrowWidth - 2, 6);
    // Qt's styles draw "SortDown" as an arrow pointing up, as sorted lists usually show.
    arrow.sortIndicator = state.sortOrder == 1 ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
  }
  if (state.filterButton) {
    const QRect button(rect.right() - kFilterButtonWidth - 1, rect.top() + 3, kFilterButtonWidth,
                       rect.height() - 6);
    // A filtered column fills the button with the highlight colour and draws its arrow in the
    // highlighted text colour.
    if (state.filtered) painter->fillRect(button.adjusted(1, 1, -1, -1), palette().highlight());
    QStyleOption glyph;
    glyph.initFrom(this);
    glyph.rect = button.adjusted(2, 2, -2, -2);
    if (state.filtered) glyph.palette.setColor(QPalette::ButtonText, palette().highlightedText().color());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &glyph, painter, this);
  }
  painter->restore();
}

bool GridHeader::OnResizeHandle(const QPoint& pos) const {
  const int logical = logicalIndexAt(pos.x());
  if (logical < 0) return false;
  const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  const int left = sectionViewportPosition(logical);
  const int right = left + sectionSize(logical);
  // The right edge's grip always counts. The left edge's grip counts only past the first visual
  // section, since nothing lies to its left to resize.
  return pos.x() >= right - margin || (pos.x() < left + margin && visualIndex(logical) > 0);
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Other buttons, grips and empty header space keep Qt's handling, which includes resizing.
  if (event->button() != Qt::LeftButton || OnResizeHandle(pos) || logicalIndexAt(pos.x()) < 0) {
    QHeaderView::mousePressEvent(event);
    return;
  }
  drag_.Reset();
  drag_.item = logicalIndexAt(pos.x());
  drag_.pressPos = pos;
  event->accept();
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
  if (drag_.item < 0) {
    QHeaderView::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  // A drag begins at most once per press, and the ghost is made only when it begins.
  if (!drag_.dragging && drag_.BeginsDrag(pos) && (!CanDrag || CanDrag(drag_.item))) {
    drag_.dragging = true;
    ghost_ = std::make_unique<GridDragGhost>(model()->headerData(drag_.item, Qt::Horizontal).toString());
  }
  if (drag_.dragging) ghost_->MoveTo(event->globalPosition().toPoint());
  event->accept();
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_.item < 0) {
    QHeaderView::mouseReleaseEvent(event);
    return;
  }
  // A copy is taken first because EndDrag resets the stored drag state.
  const GridDragState drag = drag_;
  EndDrag();
  event->accept();
  // A release by another button just cancels the pending press.
  if (event->button() != Qt::LeftButton) return;
  if (drag.dragging) {
    emit SectionDropped(drag.item, event->globalPosition().toPoint());
  } else if (FilterButtonRect(drag.item).contains(drag.pressPos)) {
    emit FilterClicked(drag.item);
  } else if (logicalIndexAt(event->position().toPoint().x()) == drag.item) {
    emit SortClicked(drag.item, event->modifiers());
  }
}

void GridHeader::EndDrag() {
  drag_.Reset();
  // Destroying the ghost removes it from the screen.
  ghost_.reset();
}

}  // namespace ui
