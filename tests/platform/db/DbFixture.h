#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/ShopDatabase.h"
#include "tests/support/TestSupport.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace dbtest {

QString JetConnectionString(const QString& path, const QString& password = {});

// A raw second SQLite handle on a file: another program, as the tests need one.
class RawDb {
 public:
  explicit RawDb(const QString& path);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  void Exec(const QString& sql);
  // The first column of the first row as text ("" for none or null).
  QString Scalar(const QString& sql);
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A scratch database with the shop's schema, its connection open, and a few helpers. On
// the SQLite file unless a subclass names the engine (DbTestOnBoth).
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  virtual testsupport::Provider Engine() const { return testsupport::Provider::Sqlite; }
  bool OnServer() const { return shop_.IsServer(); }

  // Creates the file with the schema (and no password).
  static void CreateDatabase(const QString& path);
  // Statements of the system's dialect, separated by ';', through a second connection:
  // another program on the same database.
  void Exec(const QString& sql);
  // The first column of the first row as text ("" for none or null), read the same way.
  QString Scalar(const QString& sql);
  // Each engine's own SQL, for what the dialect has no words for.
  void ExecNative(const QString& sqliteSql, const QString& postgresSql) {
    shop_.ExecuteNative(OnServer() ? postgresSql : sqliteSql);
  }
  // A data set on the test connection, owned by the fixture's owner.
  TADODataSet* OpenQuery(const QString& sql, const QString& name = {});
  TADODataSet* NewQuery(const QString& sql, const QString& name = {});
  // Fills Clientes, Users and OrdensServico with a small known set.
  void SeedOrders();

  rtl::ScopedFormatSettings settings_{TFormatSettings::Invariant()};
  testsupport::ScopedExeFolder folder_;
  testsupport::ShopDatabase shop_;
  QString path_;  // the file, or the server database's URI
  TComponent owner_;
  TADOConnection* connection_ = nullptr;

 private:
  TADOConnection* Other();
  TADOConnection* other_ = nullptr;
};

// The same tests on the SQLite file and on the PostgreSQL server:
// INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(testsupport::BothProviders()),
//                          testsupport::ProviderParamName())
class DbTestOnBoth : public DbTest, public ::testing::WithParamInterface<testsupport::Provider> {
 protected:
  testsupport::Provider Engine() const override { return GetParam(); }
};

// Splits statements at the semicolons outside quotes and brackets.
QStringList SplitStatements(const QString& sql);

}  // namespace dbtest
