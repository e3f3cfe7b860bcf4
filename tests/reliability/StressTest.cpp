// Several programs save into one file at once, each with the ordinary busy timeout: each
// waits its turn, none times out while the others keep saving, and every save reported
// is in the file.
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <cstdio>
#include <memory>

#include "tests/reliability/ReliabilityFixture.h"

namespace {

using reliability::IntegrityCheck;
using reliability::RawDb;

class StressTest : public reliability::ShopTest {};

TEST_F(StressTest, EveryWriterGetsItsTurnAndEveryReportedSaveIsInTheFile) {
  constexpr int kWriters = 4;
  constexpr int kSaves = 250;
  std::vector<std::unique_ptr<QProcess>> writers;
  QElapsedTimer wall;
  wall.start();
  for (int w = 0; w < kWriters; ++w) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(QUORVEL_STRESS_WRITER),
                   {db_, QStringLiteral("w%1").arg(w), QString::number(kSaves)});
    ASSERT_TRUE(process->waitForStarted(10000));
    writers.push_back(std::move(process));
  }
  RawDb db(db_);
  qint64 longest = 0;
  for (int w = 0; w < kWriters; ++w) {
    SCOPED_TRACE(testing::Message() << "writer " << w);
    QProcess& process = *writers[static_cast<size_t>(w)];
    ASSERT_TRUE(process.waitForFinished(240000));
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QString tag = QStringLiteral("w%1").arg(w);
    int saves = 0, clients = 0, items = 0;
    QString ownId, ownPhone;
    for (const QByteArray& line : lines) {
      if (line.isEmpty()) continue;
      const QList<QByteArray> parts = line.split(' ');
      ASSERT_NE(parts[0], "F") << "a save failed: " << line.constData();
      if (parts[0] == "M") {
        longest = std::max(longest, parts[1].toLongLong());
        continue;
      }
      ASSERT_EQ(parts.size(), 3) << line.constData();
      ++saves;
      const QString id = QString::fromLatin1(parts[1]), n = QString::fromLatin1(parts[2]);
      if (parts[0] == "C") {
        ++clients;
        EXPECT_EQ(db.Scalar(QStringLiteral("SELECT nome FROM Clientes WHERE id = %1").arg(id)),
                  QStringLiteral("%1-%2").arg(tag, n));
        if (ownId.isEmpty()) ownId = id;
      } else if (parts[0] == "I") {
        ++items;
        EXPECT_EQ(
            db.Rows(QStringLiteral("SELECT os_id, produto_descricao FROM itens_os WHERE id = %1").arg(id)),
            QStringList{QStringLiteral("1|%1-%2").arg(tag, n)});
      } else {
        EXPECT_EQ(id, ownId);
        ownPhone = n;
      }
    }
    EXPECT_EQ(saves, kSaves);
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM Clientes WHERE nome LIKE '%1-%'").arg(tag)).toInt(),
        clients);
    EXPECT_EQ(
        db.Scalar(
              QStringLiteral("SELECT count(*) FROM itens_os WHERE produto_descricao LIKE '%1-%'").arg(tag))
            .toInt(),
        items);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT telefone FROM Clientes WHERE id = %1").arg(ownId)), ownPhone);
  }
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
  RecordProperty("longest_save_ms", static_cast<int>(longest));
  const QString summary =
      QStringLiteral("%1 writers x %2 saves in %3 s; longest save %4 ms (busy timeout 5000 ms)")
          .arg(kWriters)
          .arg(kSaves)
          .arg(QLocale::c().toString(static_cast<double>(wall.elapsed()) / 1000.0, 'f', 1))
          .arg(longest);
  std::printf("%s\n", qPrintable(summary));
}

}  // namespace
