#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>

#include "platform/db/ADOConnection.h"
#include "platform/db/EngineFactory.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/DbFixture.h"

TEST(EngineFactory, TellsServerAddressesFromFiles) {
  const struct {
    const char* source;
    bool server;
  } cases[] = {
      {"postgresql://loja@servidor/quorvel", true},
      {"POSTGRES://servidor:5432/quorvel", true},
      {" postgresql://servidor/quorvel", true},
      {"/srv/dados/postgresql.db", false},
      {"postgresql.db", false},
      {"dados/postgres:/x.db", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(db::IsPostgresUri(QString::fromUtf8(c.source)), c.server) << c.source;
}

// A server's address never reaches SQLite (which would look for a file of that name).
TEST(EngineFactory, AServerAddressGoesToThePostgresEngine) {
  TADOConnection connection;
  connection.SetConnectionString(
      dbtest::JetConnectionString(QStringLiteral("postgresql://loja@127.0.0.1:1/quorvel")));
  try {
    connection.Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("servidor do banco de dados")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(connection.Connected());
}

// The file's handle is there for the tools only while the connection is open on a file.
class SqliteHandleTest : public dbtest::DbTest {};

bool PostgresLibraryLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libpq.so");
}

// A shop on a file never loads the PostgreSQL library; the first server address does.
// Run in a fresh process, since any earlier test may have loaded it.
TEST_F(SqliteHandleTest, OnlyAServerLoadsThePostgresLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = !PostgresLibraryLoaded();
        TADOConnection file;
        file.SetConnectionString(dbtest::JetConnectionString(path_));
        file.Open();
        ok = ok && file.Connected() && !PostgresLibraryLoaded();
        TADOConnection server;
        server.SetConnectionString(
            dbtest::JetConnectionString(QStringLiteral("postgresql://loja@127.0.0.1:1/quorvel")));
        try {
          server.Open();
          ok = false;
        } catch (const EDatabaseError&) {
        }
        std::exit(ok && PostgresLibraryLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SqliteHandleTest, EachOpenConnectionHasItsOwn) {
  TADOConnection first, second;
  first.SetConnectionString(dbtest::JetConnectionString(path_));
  second.SetConnectionString(dbtest::JetConnectionString(path_));
  EXPECT_THROW(db::sqlite::HandleOf(first), EDatabaseError);
  first.Open();
  second.Open();
  ASSERT_NE(db::sqlite::HandleOf(first), nullptr);
  EXPECT_NE(db::sqlite::HandleOf(first), db::sqlite::HandleOf(second));
}
