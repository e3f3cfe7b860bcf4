#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A table a program works on, with the columns it needs; a database without them is
// refused when the connection opens.
struct ExpectedTable {
  QString name;
  QStringList columns;
};

}  // namespace db
