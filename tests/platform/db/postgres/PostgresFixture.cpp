#include "tests/platform/db/postgres/PostgresFixture.h"

#include "platform/db/postgres/PostgresEngine.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TestSupport.h"

using testsupport::PostgresServer;

std::string Std(const QString& text) {
  return text.toStdString();
}

void PostgresTest::SetUp() {
  PostgresServer& server = PostgresServer::Instance();
  ASSERT_TRUE(server.Running()) << Std(server.Error());
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  name_ = (QString::fromUtf8(info->test_suite_name()) + QLatin1Char('_') + QString::fromUtf8(info->name()))
              .toLower()
              .replace(QLatin1Char('/'), QLatin1Char('_'))
              .left(60);
  uri_ = server.CreateDatabase(name_);
  ASSERT_FALSE(uri_.isEmpty()) << Std(server.Error());
  const QString schema =
      QString::fromUtf8(testsupport::ReadFile(QStringLiteral(QUORVEL_POSTGRES_SCHEMA_FILE)));
  ASSERT_TRUE(server.RunScript(name_, schema)) << Std(server.Error());
  engine_ = Open();
}

std::unique_ptr<db::Engine> PostgresTest::Open(const QString& password) {
  return db::OpenPostgresEngine(
      uri_, password.isEmpty() ? QString::fromUtf8(PostgresServer::kPassword) : password, false);
}

std::vector<std::vector<db::Value>> PostgresTest::Query(
    db::Engine& engine, const QString& jetSql, const std::vector<std::pair<db::Value, TFieldType>>& binds) {
  auto command = engine.Prepare(engine.Translate(jetSql));
  for (size_t i = 0; i < binds.size(); ++i)
    command->Bind(static_cast<int>(i + 1), binds[i].first, binds[i].second);
  std::vector<std::vector<db::Value>> rows;
  while (command->Step()) {
    std::vector<db::Value> row;
    for (int c = 0; c < command->ColumnCount(); ++c) row.push_back(command->Read(c, command->ValueKind(c)));
    rows.push_back(row);
  }
  command->Reset();
  return rows;
}

QStringList PostgresTest::Texts(db::Engine& engine, const QString& jetSql,
                                const std::vector<std::pair<db::Value, TFieldType>>& binds) {
  QStringList texts;
  for (const auto& row : Query(engine, jetSql, binds)) {
    const db::Value& v = row.at(0);
    texts << (v.isNull ? QStringLiteral("NULL") : !v.s.isEmpty() ? v.s : QString::number(v.i));
  }
  return texts;
}

int PostgresTest::Count(db::Engine& engine, const QString& table) {
  return static_cast<int>(Query(engine, QStringLiteral("SELECT count(*) FROM ") + table).at(0).at(0).i);
}
