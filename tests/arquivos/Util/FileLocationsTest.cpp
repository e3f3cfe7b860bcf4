/*
 * Checks where the program looks for its files when its executable sits at <root>/bin/Quorvel. The
 * server configuration is looked for beside the program first and then in the user's config
 * folder, and the copy that is found decides the portable flag and the log folder. Read-only
 * resources come from beside the program, then from share/quorvel/. SetUp points the executable
 * path into a fresh scratch folder, and TearDown resets it and deletes the user's
 * ServerConfig.ini, which lives outside that folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "arquivos/Util/FileLocations.h"
#include "arquivos/Util/Util.h"
#include "platform/rtl/Paths.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::WriteFile;

// An installed layout in a scratch folder: <root>/bin/Quorvel and <root>/share/quorvel/.
class FileLocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(root_.path() + QStringLiteral("/bin"));
    // Every locations call below is relative to this path, so it is set before UserConfigFolder is
    // read.
    rtl::SetExecutablePath(root_.path() + QStringLiteral("/bin/Quorvel"));
    userConfig_ = locations::UserConfigFolder() + QStringLiteral("ServerConfig.ini");
  }
  void TearDown() override {
    rtl::SetExecutablePath(QString());
    QFile::remove(userConfig_);
  }
  QString Beside(const QString& name) const { return root_.path() + QStringLiteral("/bin/") + name; }

  QTemporaryDir root_;
  QString userConfig_;
};

TEST_F(FileLocationsTest, ServerConfigIsLookedForBesideTheProgramThenInTheUserFolder) {
  // The user file must resolve under XDG_CONFIG_HOME/quorvel/ before the test writes there.
  ASSERT_TRUE(userConfig_.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quorvel/")));
  EXPECT_EQ(locations::FoundServerConfig(), QString());
  // Nothing is found yet, but IniFileServer still answers the place beside the program.
  EXPECT_EQ(TUtil::IniFileServer(), Beside(QStringLiteral("ServerConfig.ini")))
      << "where it would be written";

  WriteFile(userConfig_, "[Conexao]\r\n");
  EXPECT_EQ(locations::FoundServerConfig(), userConfig_);
  EXPECT_EQ(TUtil::IniFileServer(), userConfig_);
  EXPECT_FALSE(locations::IsPortable());
  EXPECT_TRUE(locations::LogFolder().startsWith(qEnvironmentVariable("XDG_STATE_HOME") +
                                                QStringLiteral("/quorvel/")));

  // With both copies present, the one beside the program wins. That also turns on portable mode
  // and moves the logs to bin/Logs/.
  WriteFile(Beside(QStringLiteral("ServerConfig.ini")), "[Conexao]\r\n");
  EXPECT_EQ(TUtil::IniFileServer(), Beside(QStringLiteral("ServerConfig.ini")));
  EXPECT_TRUE(locations::IsPortable());
  EXPECT_EQ(locations::LogFolder(), Beside(QStringLiteral("Logs/")));
}

TEST_F(FileLocationsTest, TheMissingConfigurationErrorNamesEveryPlaceAndTheCommand) {
  const QString message = locations::MissingConfigMessage();
  for (const QString& place : {Beside(QStringLiteral("ServerConfig.ini")), userConfig_,
                               QStringLiteral("/etc/quorvel/ServerConfig.ini")})
    EXPECT_TRUE(message.contains(place)) << place.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("quorvel-admin write-config")));
}

TEST_F(FileLocationsTest, ReadOnlyFilesComeFromBesideTheProgramOrTheShareFolder) {
  EXPECT_EQ(locations::ResourceFile(QStringLiteral("IdiomaBrasil.ini")), QString());
  const QString shared = root_.path() + QStringLiteral("/share/quorvel/IdiomaBrasil.ini");
  WriteFile(shared, "[x]\r\n");
  // Canonical paths are compared, so two spellings of the same file count as equal.
  EXPECT_EQ(QFileInfo(locations::ResourceFile(QStringLiteral("IdiomaBrasil.ini"))).canonicalFilePath(),
            QFileInfo(shared).canonicalFilePath());
  WriteFile(Beside(QStringLiteral("IdiomaBrasil.ini")), "[y]\r\n");
  EXPECT_EQ(locations::ResourceFile(QStringLiteral("IdiomaBrasil.ini")),
            Beside(QStringLiteral("IdiomaBrasil.ini")));
}

}  // namespace
