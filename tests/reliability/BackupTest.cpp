// Backups taken while another process keeps saving: every copy is sound and holds every
// save that process reported before the copy began.
#include <sqlite3.h>

#include <QDir>
#include <QProcess>
#include <QStringList>

#include "platform/db/sqlite/DatabaseBackup.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/support/FileScalar.h"

namespace {

constexpr int kSaves = 200;
constexpr qint64 kMinimumSize = 10 * 1024 * 1024;

class BackupTest : public reliability::ShopTest {};

// Grows the shop's database past 10 MB with long service descriptions.
void Pad(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  sqlite3_exec(
      db,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2800) "
      "INSERT INTO Servicos (descricao) SELECT 'Serviço ' || i || ' ' || hex(randomblob(2000)) FROM n",
      nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

using testsupport::FileScalar;

// What the writer has reported saved so far.
struct Saved {
  QStringList clients;  // ids
  QStringList items;    // ids
  qint64 total = 0;     // order 2's last total
  int count = 0;

  void Read(QProcess& writer) {
    while (writer.canReadLine()) {
      const QList<QByteArray> words = writer.readLine().trimmed().split(' ');
      if (words.constFirst() == "C") clients << QString::fromLatin1(words.at(1));
      if (words.constFirst() == "I") items << QString::fromLatin1(words.at(1));
      if (words.constFirst() == "U") total = words.at(1).toLongLong();
      if (words.constFirst() != "R") ++count;
    }
  }
};

TEST_F(BackupTest, CopiesTakenWhileAnotherProcessSavesAreSoundAndComplete) {
  Pad(db_);
  ASSERT_GE(QFileInfo(db_).size(), kMinimumSize);
  const QString folder = exe_.FilePath(QStringLiteral("copias"));
  QDir().mkpath(folder);

  QProcess writer;
  // A save every 10 ms: busier than a shop's counter, slow enough for the copies to
  // be taken between saves rather than after the last.
  writer.start(QStringLiteral(QUORVEL_CRASH_WRITER), {db_, QStringLiteral("copia"), QStringLiteral("10")});
  ASSERT_TRUE(writer.waitForStarted());
  Saved saved;
  int copies = 0;
  while (saved.count < kSaves) {
    writer.waitForReadyRead(20);
    saved.Read(writer);
    ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
    const Saved before = saved;

    QProcess tool;
    tool.start(QStringLiteral(QUORVEL_ADMIN_TOOL), {QStringLiteral("backup"), db_, folder});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString copy = db::BackupsOf(db_, folder).constFirst();
    ++copies;

    SCOPED_TRACE(copy.toStdString());
    EXPECT_EQ(db::IntegrityProblems(copy), QString());
    EXPECT_EQ(
        FileScalar(copy, QStringLiteral("SELECT count(*) FROM Clientes WHERE id IN (%1)")
                             .arg(before.clients.isEmpty() ? QStringLiteral("0") : before.clients.join(','))),
        QString::number(before.clients.size()));
    EXPECT_EQ(
        FileScalar(copy, QStringLiteral("SELECT count(*) FROM itens_os WHERE id IN (%1)")
                             .arg(before.items.isEmpty() ? QStringLiteral("0") : before.items.join(','))),
        QString::number(before.items.size()));
    EXPECT_GE(FileScalar(copy, QStringLiteral("SELECT vlr_total FROM OrdensServico WHERE id = 2")).toDouble(),
              static_cast<double>(before.total));
  }
  writer.kill();
  writer.waitForFinished();
  EXPECT_GE(copies, 5) << "the saves went on during several copies";
  RecordProperty("copies", copies);
}

}  // namespace
