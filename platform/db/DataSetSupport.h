#pragma once

// Internal to platform/db: what the parts of TDataSet (DataSet*.cpp) share.

#include <QString>
#include <QStringList>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace db::detail {

// "a; b;c" -> {"a", "b", "c"}: field lists as the data set's properties take them.
inline QStringList SplitNames(const QString& names) {
  QStringList result;
  for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) result << name;
  }
  return result;
}

}  // namespace db::detail

// Follows the master's data source for a detail data set.
class TDataSet::MasterLink : public TDataLink {
 public:
  explicit MasterLink(TDataSet& detail) : detail_(detail) {}

 protected:
  bool IsVisual() const override { return false; }
  void ActiveChanged() override {
    if (DataSource() == nullptr) detail_.masterSource_ = nullptr;  // the source is gone
    detail_.MasterChanged(true);
  }
  void DataSetChanged() override { detail_.MasterChanged(false); }
  void DataSetScrolled(int /*distance*/) override { detail_.MasterChanged(false); }
  void RecordChanged(TField* field) override {
    if (field == nullptr ||
        db::detail::SplitNames(detail_.masterFields_).contains(field->FieldName(), Qt::CaseInsensitive))
      detail_.MasterChanged(false);
  }
  void CheckBrowseMode() override {
    if (detail_.Active()) detail_.CheckBrowseMode();
  }

 private:
  TDataSet& detail_;
};
