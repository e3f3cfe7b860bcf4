/*
 * Builds and runs a read-only table view over a data set, plus the frame that hosts it. The view
 * creates its child widgets once: group box, tree view with its own header, footer, filter bar and
 * navigator. It then routes header, group box and selection signals to its handlers, and data set
 * notices arrive through Link. A column's logical header section is its position in columns_;
 * sorted_ and grouped_ hold subsets of the same pointers. BindFields resolves field indexes,
 * ColumnsChanged rebuilds the model's columns, and ApplyHeaderState then sizes and hides sections.
 * The view and its TGrid clear each other's back pointer when either is destroyed.
 */
#include "platform/ui/GridView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/ColumnWidth.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridFilterPopup.h"
#include "platform/ui/GridFooter.h"
#include "platform/ui/GridGroupBox.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridRows.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridViewSupport.h"
#include "platform/ui/Localizer.h"

using ui::QtAlignment;
using ui::grid::Contains;
using ui::grid::Erase;

namespace {

// Localizer key for the clear button's tooltip; retranslate passes an English fallback with it.
const QString kFilterClearKey = QStringLiteral("GridFilterClear");

}  // namespace

// The data set's notices, turned into rebuilds and cursor moves.
class TGridDBTableView::Link : public TDataLink {
 public:
  // Keeps a reference, not ownership; the view owns the link through link_, so the link never
  // outlives it.
  explicit Link(TGridDBTableView& view) : view_(view) {}

 protected:
  // DataSet() is null while the link is inactive, so rebinding first gives every column field -1
  // on close before the rows are rebuilt.
  void ActiveChanged() override {
    view_.BindFields();
    view_.RowsChanged(true);
  }
  void DataSetChanged() override { view_.RowsChanged(true); }
  void LayoutChanged() override {
    view_.BindFields();
    view_.RowsChanged(true);
  }
  // Only moves the focus to the cursor (false: the data set is not pulled); the rows are not
  // rebuilt.
  void DataSetScrolled(int /*distance*/) override {
    view_.SyncToCursor(false);
    view_.UpdateNavigator();
  }
  // Only repaints, so changed values show but sorting, grouping and filtering are not recomputed
  // until a rebuild.
  void RecordChanged(TField* /*field*/) override {
    view_.rowsView_->viewport()->update();
    view_.UpdateNavigator();
  }
  void EditingChanged() override { view_.UpdateNavigator(); }

 private:
  TGridDBTableView& view_;
};

// --- TGridDataController: its source, through the view's link ---------------------------

TDataSource* TGridDataController::DataSource() const {
  // The controller stores no source of its own; the view's link is the single place it lives.
  return view_.link_->DataSource();
}

// A new source means new fields, so indexes are bound again before the rows are rebuilt with their
// data.
void TGridDataController::SetDataSource(TDataSource* source) {
  view_.link_->SetDataSource(source);
  view_.BindFields();
  view_.RowsChanged(true);
}

// --- TGridDBTableView -----------------------------------------------------------------------

TGridDBTableView::TGridDBTableView(TComponent* owner, TGrid* grid)
    : QWidget(grid),
      TComponent(owner),
      grid_(grid),
      dataController_(*this),
      link_(std::make_unique<Link>(*this)),
      rows_(std::make_unique<ui::GridRows>()),
      model_(std::make_unique<ui::GridModel>(*rows_)) {
  // rows_ is declared before model_, so it already exists when model_ is built over it. BuildParts
  // must precede NameParts, which names the widgets it creates.
  BuildParts();
  NameParts();
  if (grid_ != nullptr) grid_->SetView(this);
}

TGridDBTableView::~TGridDBTableView() {
  // Set first so RemoveColumn, BindFields and ColumnsChanged return at once while the columns and
  // data source are torn down.
  destroying_ = true;
  if (filterPopup_) delete filterPopup_.data();
  // Detaching may send link notices; the flag above turns their rebinding into no-ops.
  link_->SetDataSource(nullptr);
  // Columns see a null GridView() from here on, before DestroyComponents deletes the components
  // the view owns.
  for (TGridColumn* column : columns_) column->view_ = nullptr;
  DestroyComponents();
  columns_.clear();
  sorted_.clear();
  grouped_.clear();
  // The tree view drops the model before the model_ member is destroyed after this body.
  rowsView_->setModel(nullptr);
  // Keeps ~TGrid from reaching back into this view.
  if (grid_ != nullptr) grid_->view_ = nullptr;
}

void TGridDBTableView::BuildParts() {
  groupBox_ = new ui::GridGroupBox(this);
  rowsView_ = new ui::GridTreeView(this);
  // The header is a child of the tree view and replaces its default header.
  header_ = new ui::GridHeader(rowsView_);
  header_->setDefaultSectionSize(TGridColumn::kDefaultWidth);
  rowsView_->setHeader(header_);
  rowsView_->SetGridModel(model_.get());

  filterBox_ = new QWidget(this);
  filterText_ = new QLabel(filterBox_);
  filterClear_ = new QToolButton(filterBox_);
  filterClear_->setText(QStringLiteral("×"));
  filterClear_->setAutoRaise(true);
  auto* filterLayout = new QHBoxLayout(filterBox_);
  filterLayout->setContentsMargins(4, 2, 4, 2);
  filterLayout->addWidget(filterClear_);
  filterLayout->addWidget(filterText_, 1);
  filterBox_->setVisible(false);

  footer_ = new ui::GridFooter(this);
  footer_->setVisible(false);
  // Runs at each footer paint. offset maps header viewport positions to footer coordinates: with
  // viewport x 2, tree view x 0 and footer x 0, a section at 100 draws at 102. Items whose field
  // has no column, or whose section is hidden (grouped included), are skipped, but i keeps the
  // item's own number for its text.
  footer_->Cells = [this] {
    std::vector<ui::GridFooter::Cell> cells;
    const int offset = rowsView_->viewport()->x() + rowsView_->x() - footer_->x();
    for (int i = 0; i < dataController_.Summary().FooterSummaryItems.Count(); ++i) {
      TGridColumn* column =
          ColumnByFieldName(dataController_.Summary().FooterSummaryItems.Items(i).FieldName);
      if (column == nullptr || header_->isSectionHidden(LogicalOf(column))) continue;
      const int logical = LogicalOf(column);
      cells.push_back({offset + header_->sectionViewportPosition(logical), header_->sectionSize(logical),
                       dataController_.FooterSummaryText(i)});
    }
    return cells;
  };

  navigator_ = new ui::GridNavigator(this);
  navigator_->CanRun = [this](ui::TGridNavigatorButton button) { return CanRun(button); };
  navigator_->Run = [this](ui::TGridNavigatorButton button) { Run(button); };
  navigator_->setVisible(false);
  // The edit buttons start disabled; the view never edits.
  for (auto button : {ui::gnbInsert, ui::gnbDelete, ui::gnbEdit, ui::gnbPost})
    navigator_->Button(button)->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(groupBox_);
  layout->addWidget(rowsView_, 1);
  layout->addWidget(footer_);
  layout->addWidget(filterBox_);
  layout->addWidget(navigator_);
  setFocusProxy(rowsView_);

  // Out-of-range sections get a default state. A sort arrow shows only for columns in sorted_, and
  // a filter button only when filtering is allowed and the column is bound (field_ >= 0).
  header_->StateOf = [this](int logical) {
    ui::GridSectionState state;
    if (logical < 0 || logical >= ColumnCount()) return state;
    const TGridColumn* column = columns_[static_cast<size_t>(logical)];
    state.sortOrder = Contains(sorted_, column) ? static_cast<int>(column->sortOrder_) : 0;
    state.filtered = column->filtered_;
    state.filterButton = optionsCustomize_.ColumnFiltering && column->field_ >= 0;
    return state;
  };
  // Dragging stays on if either moving or grouping is allowed, since a drop can do either.
  header_->CanDrag = [this](int) {
    return optionsCustomize_.ColumnMoving || optionsCustomize_.ColumnGrouping;
  };
  connect(header_, &ui::GridHeader::SortClicked, this,
          ui::Guarded([this](int logical, Qt::KeyboardModifiers mods) { SortClicked(logical, mods); }));
  connect(header_, &ui::GridHeader::FilterClicked, this,
          ui::Guarded([this](int logical) { ShowFilter(logical); }));
  connect(header_, &ui::GridHeader::SectionDropped, this,
          ui::Guarded([this](int logical, const QPoint& global) { SectionDropped(logical, global); }));
  // sizingSection_ separates UpdateSection's own resizes from operator drags; only drags store the
  // width and end auto width. A size of 0 is ignored, so a hidden section keeps its width.
  connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int /*old*/, int size) {
    if (size > 0 && logical >= 0 && logical < ColumnCount() && !sizingSection_) {
      // The operator's width stays.
      columns_[static_cast<size_t>(logical)]->width_ = size;
      columns_[static_cast<size_t>(logical)]->autoWidth_ = false;
    }
    footer_->update();
  });
  connect(header_, &QHeaderView::sectionMoved, this, [this] { footer_->update(); });
  connect(groupBox_, &ui::GridGroupBox::ItemClicked, this,
          ui::Guarded([this](int level) { GroupItemClicked(level); }));
  connect(groupBox_, &ui::GridGroupBox::ItemDropped, this,
          ui::Guarded([this](int level, const QPoint& global) { GroupItemDropped(level, global); }));
  connect(rowsView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          ui::Guarded([this](const QModelIndex& current, const QModelIndex&) { FocusChanged(current); }));
  connect(rowsView_, &ui::GridTreeView::expanded, this, [this] { UpdateNavigator(); });
  connect(rowsView_, &ui::GridTreeView::collapsed, this, [this] { UpdateNavigator(); });
  connect(filterClear_, &QToolButton::clicked, this, ui::Guarded([this] { ClearFiltering(); }));
  // Run once now and again on each language change, so the tooltip and painted texts follow the
  // current language.
  auto retranslate = [this] {
    filterClear_->setToolTip(Localizer::Text(kFilterClearKey, QStringLiteral("Clear filter")));
    filterClear_->setAccessibleName(filterClear_->toolTip());
    rowsView_->viewport()->update();
  };
  connect(Localizer::Notifier::Instance(), &Localizer::Notifier::Changed, this, retranslate);
  retranslate();
}

void TGridDBTableView::NameChanged() {
  setObjectName(Name());
  setAccessibleDescription(Name());
  NameParts();
}

// The parts have no names of their own in the design: they take the view's.
void TGridDBTableView::NameParts() {
  // An unnamed view uses "GridView" as the base; a view named "Orders" gets "OrdersRows",
  // "OrdersHeader" and so on. Each description copies its object name.
  const QString base = Name().isEmpty() ? QStringLiteral("GridView") : Name();
  auto name = [&base](QWidget* widget, const char* suffix, const QString& accessibleName) {
    widget->setObjectName(base + QLatin1String(suffix));
    widget->setAccessibleDescription(widget->objectName());
    if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
  };
  name(groupBox_, "GroupByBox", {});
  name(rowsView_, "Rows", QStringLiteral("Linhas da grade"));
  name(header_, "Header", QStringLiteral("Títulos das colunas"));
  name(filterBox_, "FilterBox", QStringLiteral("Filtro da grade"));
  name(filterText_, "FilterText", {});
  name(filterClear_, "FilterClear", {});
  name(footer_, "Footer", QStringLiteral("Rodapé da grade"));
  name(navigator_, "Navigator", {});
  if (Name().isEmpty()) setAccessibleName(QStringLiteral("Grade de dados"));
}

TDataSet* TGridDBTableView::DataSet() const {
  // An assigned source whose data set is closed still yields nullptr.
  return link_->Active() ? link_->DataSet() : nullptr;
}

// --- Columns ------------------------------------------------------------------------------------

TGridColumn* TGridDBTableView::CreateColumn() {
  return new TGridColumn(this);
}

void TGridDBTableView::RemoveColumn(TGridColumn* column) {
  // During destruction the lists are cleared wholesale instead.
  if (destroying_) return;
  // Removed from all three lists so no stale pointer remains in sort or group keys; the rows are
  // rebuilt without new data (false).
  Erase(columns_, column);
  Erase(sorted_, column);
  Erase(grouped_, column);
  ColumnsChanged();
  RowsChanged(false);
}

int TGridDBTableView::LogicalOf(const TGridColumn* column) const {
  // Linear search; -1 when the column is not in this view.
  const auto it = std::find(columns_.begin(), columns_.end(), column);
  return it == columns_.end() ? -1 : static_cast<int>(it - columns_.begin());
}

TGridColumn* TGridDBTableView::ColumnByFieldName(const QString& fieldName) const {
  // Case-insensitive and first match wins: "ID" finds a column bound to "id", and duplicates
  // resolve in creation order.
  for (TGridColumn* column : columns_)
    if (column->fieldName_.compare(fieldName, Qt::CaseInsensitive) == 0) return column;
  return nullptr;
}

std::vector<TGridColumn*> TGridDBTableView::VisibleColumns() const {
  std::vector<TGridColumn*> shown;
  // Walks visual positions, so the result follows drags; hidden sections, both invisible and
  // grouped, are left out.
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (!header_->isSectionHidden(logical)) shown.push_back(columns_[static_cast<size_t>(logical)]);
  }
  return shown;
}

void TGridDBTableView::BindFields() {
  if (destroying_) return;
  const TDataSet* ds = DataSet();
  for (TGridColumn* column : columns_) {
    TField* field = ds != nullptr ? ds->FindField(column->fieldName_) : nullptr;
    // Caches the field's index; -1 when the data set is closed or has no such field.
    column->field_ = field != nullptr ? field->Index() : -1;
  }
  rows_->SetDataSet(ds);
  // Captions and the boolean flag come from the field, so the model columns follow every rebind.
  ColumnsChanged();
}

void TGridDBTableView::ColumnsChanged() {
  if (destroying_) return;
  std::vector<ui::GridModel::Column> modelColumns;
  for (const TGridColumn* column : columns_) {
    const TField* field = column->Field();
    modelColumns.push_back({column->field_, column->Caption(), QtAlignment(column->headerAlignment_),
                            field != nullptr && field->DataType() == ftBoolean});
  }
  // Marks the model reset as the view's own while it runs.
  syncing_ = true;
  model_->SetColumns(std::move(modelColumns));
  syncing_ = false;
  // Section state is applied after the reset, which rebuilds the header's sections.
  ApplyHeaderState();
}

void TGridDBTableView::ApplyHeaderState() {
  for (TGridColumn* column : columns_) UpdateSection(column);
  header_->setSectionResizeMode(optionsCustomize_.ColumnHorzSizing ? QHeaderView::Interactive
                                                                   : QHeaderView::Fixed);
}

void TGridDBTableView::UpdateSection(TGridColumn* column) {
  const int logical = LogicalOf(column);
  // The header can have fewer sections than columns while the model catches up.
  if (logical < 0 || logical >= header_->count()) return;
  // Auto width is recomputed each time; for example AutoWidth giving 90 sets the section to 90 and
  // stores 90 in width_.
  const int width = column->autoWidth_ ? AutoWidth(column) : column->width_;
  // Brackets hiding and resizing so sectionResized does not take them for an operator drag.
  sizingSection_ = true;
  header_->setSectionHidden(logical, !column->visible_ || Contains(grouped_, column));
  header_->resizeSection(logical, width);
  sizingSection_ = false;
  column->width_ = width;
}

int TGridDBTableView::AutoWidth(const TGridColumn* column) const {
  const TField* field = column->Field();
  // Unbound columns cannot be measured and keep their width.
  if (field == nullptr) return column->width_;
  ui::ColumnWidthRule rule;
  // Twice the style's focus-frame margin plus one; a margin of 2 gives 6 pixels.
  rule.cellMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rowsView_) + 1);
  // Header room for the title's buttons, which depends on whether filtering is on.
  rule.titleExtra = ui::GridHeader::CaptionRoom(optionsCustomize_.ColumnFiltering);
  return ui::ColumnWidthOf(rowsView_->font(), field->DisplayWidth(), header_->font(), column->Caption(),
                           rule);
}

void TGridDBTableView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window's font arrives after the columns were measured.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) ApplyHeaderState();
}

// --- Options -----------------------------------------------------------------------------------

void TGridDBTableView::SetOptionsView(const TGridOptionsView& options) {
  optionsView_ = options;
  UpdateDecorations();
}

void TGridDBTableView::SetOptionsCustomize(const TGridOptionsCustomize& options) {
  optionsCustomize_ = options;
  // Filtering changes both the auto widths and the filter buttons that StateOf reports, hence the
  // resize and repaint.
  ApplyHeaderState();
  header_->viewport()->update();
}

void TGridDBTableView::SetNavigatorVisible(bool visible) {
  navigatorVisible_ = visible;
  navigator_->setVisible(visible);
  // Button states are refreshed whenever visibility changes.
  UpdateNavigator();
}

// --- Decorations ---------------------------------------------------------------------------------

QWidget* TGridDBTableView::Footer() const {
  return footer_;
}

ui::GridFilterPopup* TGridDBTableView::FilterPopup() const {
  return filterPopup_.data();
}

void TGridDBTableView::UpdateDecorations() {
  std::vector<ui::GridGroupBox::Item> items;
  for (const TGridColumn* column : grouped_)
    items.push_back({column->Caption(), column->sortOrder_ == soDescending ? 2 : 1});
  groupBox_->SetItems(std::move(items));
  groupBox_->setVisible(optionsView_.GroupByBox);

  QStringList filters;
  for (const TGridColumn* column : columns_) {
    if (!column->filtered_) continue;
    QStringList values = column->FilterValues();
    // A column filtered on "Rome" and "Oslo" with blanks reads "City: (Blanks), Rome, Oslo";
    // several columns are joined with "; ".
    if (column->filterBlanks_)
      values.prepend(Localizer::Text(loc::FilterPopupBlanks, QStringLiteral("(Blanks)")));
    filters << column->Caption() + QStringLiteral(": ") + values.join(QStringLiteral(", "));
  }
  filterText_->setText(filters.join(QStringLiteral("; ")));
  // The filter bar shows only while at least one column is filtered.
  filterBox_->setVisible(!filters.isEmpty());
  footer_->setVisible(optionsView_.Footer);
  footer_->update();
  header_->viewport()->update();
}

// --- TGrid -------------------------------------------------------------------------------------------

TGrid::TGrid(TComponent* owner, QWidget* parent)
    : QFrame(parent != nullptr ? parent : dynamic_cast<QWidget*>(owner)), TComponent(owner) {
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(QStringLiteral("Grade"));
  // Holds the one view SetView adds; the 1-pixel margins keep the frame's border visible.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
}

TGrid::~TGrid() {
  // Lets the view's destructor skip a grid that is already gone.
  if (view_ != nullptr) view_->grid_ = nullptr;
}

void TGrid::NameChanged() {
  setObjectName(Name());
  setAccessibleDescription(Name());
}

void TGrid::SetView(TGridDBTableView* view) {
  // Called from the view's constructor; focus given to the grid passes on to the view and then to
  // its rows.
  view_ = view;
  layout()->addWidget(view);
  setFocusProxy(view);
}
