#include "platform/db/EngineFactory.h"

#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/rtl/Exceptions.h"

namespace db {

bool IsPostgresUri(const QString& dataSource) {
  const QString text = dataSource.trimmed();
  return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Engine> OpenEngine(const EngineRequest& request) {
  if (IsPostgresUri(request.dataSource)) return OpenPostgresEngine(request);
  return sqlite::OpenSqliteEngine(request);
}

}  // namespace db
