// The view's data controller: its source, focus and summaries.

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridRows.h"
#include "platform/ui/GridTreeView.h"
#include "platform/ui/GridView.h"

// --- TGridDataController --------------------------------------------------------------------

int TGridDataController::RecordCount() const {
  // Shown rows only, after filtering.
  return static_cast<int>(view_.rows_->Count());
}

// Group rows have no record, so they give -1, as does no current index.
int TGridDataController::FocusedRecordIndex() const {
  const QModelIndex current = view_.rowsView_->currentIndex();
  if (!current.isValid() || view_.model_->IsGroup(current)) return -1;
  return static_cast<int>(view_.rows_->RowAt(view_.model_->PositionOf(current)));
}

// Walks shown positions [first, first + count), maps each to its data set row and skips nulls.
// Text fields are only counted; whole numbers and currency are also totalled exactly in intSum,
// floats in sum. low and high start at the first non-null value.
QVariant TGridDataController::SummaryOver(const TGridSummaryItem& item, uint32_t first,
                                          uint32_t count) const {
  const TDataSet* ds = view_.DataSet();
  TField* field = ds != nullptr ? ds->FindField(item.FieldName) : nullptr;
  if (field == nullptr || item.Kind == skNone) return {};
  const int index = field->Index();
  const db::Storage storage = db::StorageOf(field->DataType());
  int64_t counted = 0;
  int64_t intSum = 0;
  double sum = 0;
  double low = 0;
  double high = 0;
  for (uint32_t pos = first; pos < first + count; ++pos) {
    const db::Value cell = ds->CellAt(static_cast<int>(view_.rows_->RowAt(pos)), index);
    if (cell.isNull) continue;
    double value = 0;
    // Text takes no value, so low and high stay 0 for it.
    if (storage == db::Storage::Text) {
      ++counted;
      continue;
    }
    if (storage == db::Storage::Int) {
      intSum += cell.i;
      // ftBCD cells hold raw integers, so min and max read them through Currency.
      value = field->DataType() == ftBCD ? Currency::FromRaw(cell.i).ToDouble() : static_cast<double>(cell.i);
    } else {
      value = cell.f;
      sum += value;
    }
    low = counted == 0 ? value : std::min(low, value);
    high = counted == 0 ? value : std::max(high, value);
    ++counted;
  }
  // A count is returned even when 0; the other kinds give an empty value when no cell is non-null
  // or the field is text.
  if (item.Kind == skCount) return QVariant(static_cast<qlonglong>(counted));
  if (counted == 0 || storage == db::Storage::Text) return {};
  // Whole numbers and currency are summed exactly.
  if (storage == db::Storage::Int)
    sum = field->DataType() == ftBCD ? Currency::FromRaw(intSum).ToDouble() : intSum;
  switch (item.Kind) {
    case skSum:
      return sum;
    case skMin:
      return low;
    case skMax:
      return high;
    case skAverage:
      // Average divides by non-null cells only: 2, null, 4 give 3.
      return sum / static_cast<double>(counted);
    default:
      return {};
  }
}

QString TGridDataController::SummaryText(const TGridSummaryItem& item, const QVariant& value) const {
  if (!value.isValid()) return {};
  // Without a format the value goes through rtl::FloatToStr.
  if (item.Format.isEmpty()) return rtl::FloatToStr(value.toDouble());
  return rtl::FormatFloat(item.Format, value.toDouble());
}

QVariant TGridDataController::FooterSummaryValue(int item) const {
  // The footer covers every shown position, so it follows the filters.
  return SummaryOver(summary_.FooterSummaryItems.Items(item), 0, view_.rows_->Count());
}

QString TGridDataController::FooterSummaryText(int item) const {
  return SummaryText(summary_.FooterSummaryItems.Items(item), FooterSummaryValue(item));
}

QVariant TGridDataController::GroupSummaryValue(const QModelIndex& groupRow, int item) const {
  if (!view_.model_->IsGroup(groupRow)) return {};
  const ui::GridGroupNode& node = view_.rows_->Nodes()[view_.model_->NodeOf(groupRow)];
  // A group's rows are the contiguous shown positions node.first to node.first + node.count.
  return SummaryOver(summary_.DefaultGroupSummaryItems.Items(item), node.first, node.count);
}

QString TGridDataController::GroupSummaryText(const QModelIndex& groupRow, int item) const {
  return SummaryText(summary_.DefaultGroupSummaryItems.Items(item), GroupSummaryValue(groupRow, item));
}
