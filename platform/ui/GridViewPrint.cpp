// What the view shows, for the report link.

#include "platform/db/DataSet.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridRows.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridView.h"

using ui::QtAlignment;

// --- Printing --------------------------------------------------------------------------------------

std::vector<TGridPrintColumn> TGridDBTableView::PrintColumns() const {
  std::vector<TGridPrintColumn> printed;
  // Columns without a field are left out. Width comes from the header section's current size.
  for (TGridColumn* column : VisibleColumns()) {
    const TField* field = column->Field();
    if (field == nullptr) continue;
    // Boolean fields print centred and carry the flag, whatever alignment the field itself has.
    const bool isBoolean = field->DataType() == ftBoolean;
    printed.push_back({column->field_, column->Caption(), header_->sectionSize(LogicalOf(column)),
                       QtAlignment(column->headerAlignment_),
                       isBoolean ? Qt::AlignCenter : QtAlignment(field->Alignment()), isBoolean});
  }
  return printed;
}

std::vector<quintptr> TGridDBTableView::ShownItems(bool expandAll) const {
  std::vector<quintptr> items;
  // Items are tagged: a group item is its node index, and a data row is its position ORed with
  // kRowTag. Without grouping, every position is listed in order.
  if (rows_->Levels() == 0) {
    items.reserve(rows_->Count());
    for (uint32_t pos = 0; pos < rows_->Count(); ++pos) items.push_back(ui::GridModel::kRowTag | pos);
    return items;
  }
  const auto& nodes = rows_->Nodes();
  const int levels = rows_->Levels();
  // Depth-first, parent before children. A node contributes its own item, then, if it is open or
  // expandAll is set, either its rows (deepest group level) or its child nodes. Example: two
  // levels, top node 0 open with child node 2 open holding rows first=0, count=2, give 0, 2,
  // tag|0, tag|1.
  auto visit = [&](auto&& self, uint32_t node) -> void {
    items.push_back(node);
    if (!expandAll && !rowsView_->isExpanded(model_->IndexOfNode(node))) return;
    const ui::GridGroupNode& n = nodes[node];
    if (n.level + 1 == levels) {
      for (uint32_t pos = n.first; pos < n.first + n.count; ++pos)
        items.push_back(ui::GridModel::kRowTag | pos);
    } else {
      for (uint32_t child = n.childBegin; child < n.childBegin + n.childCount; ++child) self(self, child);
    }
  };
  for (uint32_t top = 0; top < rows_->TopCount(); ++top) visit(visit, top);
  return items;
}

int TGridDBTableView::GroupLevels() const {
  return rows_->Levels();
}

bool TGridDBTableView::ItemIsGroup(quintptr item) const {
  // A clear tag bit marks a group node index.
  return (item & ui::GridModel::kRowTag) == 0;
}

int TGridDBTableView::ItemLevel(quintptr item) const {
  // Data rows report Levels(), one deeper than the deepest group level. Example: with two group
  // levels, groups are at level 0 or 1 and rows at level 2.
  return ItemIsGroup(item) ? rows_->Nodes()[static_cast<uint32_t>(item)].level : rows_->Levels();
}

QString TGridDBTableView::ItemGroupText(quintptr item) const {
  return ItemIsGroup(item) ? model_->GroupRowText(static_cast<uint32_t>(item)) : QString();
}

int TGridDBTableView::ItemDataRow(quintptr item) const {
  // Strips the tag to get the shown position, then maps that to the data set row. Groups give -1.
  return ItemIsGroup(item)
             ? -1
             : static_cast<int>(rows_->RowAt(static_cast<uint32_t>(item & ~ui::GridModel::kRowTag)));
}

size_t TGridDBTableView::MemoryBytes() const {
  return rows_->MemoryBytes();
}
