// The shop database the two-engine suites start from: the same rows on the file and on
// the server, reachable through the connection string and ServerConfig.ini alike.
#include <gtest/gtest.h>

#include <QSettings>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "tests/support/ShopDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::Provider;

class ShopDatabaseTest : public ::testing::TestWithParam<Provider> {
 protected:
  testsupport::ScopedExeFolder folder_;
};

TEST_P(ShopDatabaseTest, DemoRowsAreTheSameOnBothAndExtraRowsGoInThroughJetSql) {
  const auto shop = testsupport::CreateShopDatabase(GetParam(), folder_.Folder(),
                                                    testsupport::CurrentTestDatabaseName(), true);
  EXPECT_EQ(shop.Execute(QStringLiteral("INSERT INTO Clientes (nome) VALUES (\"Zé Extra\")")), 1);
  TADOConnection connection;
  connection.SetConnectionString(shop.JetConnectionString());
  connection.Open();
  TADODataSet counts;
  counts.SetConnection(&connection);
  counts.SetCommandText(
      QStringLiteral("SELECT (SELECT count(*) FROM Clientes) AS c, (SELECT count(*) FROM Users) AS u, "
                     "(SELECT count(*) FROM Servicos) AS s, (SELECT count(*) FROM OrdensServico) AS o, "
                     "(SELECT count(*) FROM itens_os) AS i"));
  counts.Open();
  QStringList figures;
  for (const char* column : {"c", "u", "s", "o", "i"})
    figures << QString::number(counts.FieldByName(QString::fromLatin1(column))->AsInteger());
  // Kept as one line so a difference between the engines shows at once.
  static QString first;
  if (first.isEmpty()) first = figures.join(QLatin1Char(' '));
  EXPECT_EQ(figures.join(QLatin1Char(' ')).toStdString(), first.toStdString());
  EXPECT_GT(figures.at(0).toInt(), 1);

  const QString ini = shop.WriteConfig(folder_.Folder());
  QSettings settings(ini, QSettings::IniFormat);
  EXPECT_EQ(settings.value(QStringLiteral("Conexao/CaminhoBD")).toString(), shop.dataSource);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShopDatabaseTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

}  // namespace
