#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>
#include <vector>

// The shop's database on either engine, for suites that run once on the SQLite file and
// once on the PostgreSQL server, with the same rows on both.
namespace testsupport {

enum class Provider { Sqlite, Postgres };

// For INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(BothProviders()), ProviderParamName()).
const std::vector<Provider>& BothProviders();
std::string ProviderName(Provider provider);  // "sqlite", "postgres"
void PrintTo(Provider provider, std::ostream* os);

struct ProviderParamName {
  std::string operator()(const ::testing::TestParamInfo<Provider>& info) const {
    return ProviderName(info.param);
  }
};

struct ShopDatabase {
  Provider provider = Provider::Sqlite;
  QString dataSource;  // the file's path or the server database's postgresql:// URI
  QString password;    // as the connection string carries it (none for the file)

  bool IsServer() const { return provider == Provider::Postgres; }
  QString JetConnectionString() const;
  // ServerConfig.ini in folder for the program and the data module on this database;
  // gives its path.
  QString WriteConfig(const QString& folder) const;
  // Runs a statement of the system's dialect through a connection of its own; gives the
  // rows it touched.
  int Execute(const QString& jetSql) const;
};

// The five tables (with the demonstration rows when demo) as a file folder/name.db, or as
// a database called name on the binary's server, owned by a role whose password
// ServerConfig.ini can keep. Raises EDatabaseError when the server is not running.
ShopDatabase CreateShopDatabase(Provider provider, const QString& folder, const QString& name, bool demo);

// A database name the server takes, from the running test's suite and name.
QString CurrentTestDatabaseName();

}  // namespace testsupport
