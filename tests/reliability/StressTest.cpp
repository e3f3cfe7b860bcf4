// Several programs save into one database at once (a file, or a database on the server),
// each with the ordinary busy timeout (longer in a sanitizer build): each waits its turn, none times out
// while the others keep saving, and every save reported is in the database.
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <cstdio>
#include <memory>

#include "platform/db/ADOConnection.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

using reliability::IntegrityCheck;
using reliability::RawDb;

// Parameterized by provider, so each case below runs once against the database file and once
// against the server database named by db_.
class StressTest : public reliability::ShopTestP {};

// column starts with "<tag>-", in SQL both engines read (the server's case-blind columns
// take no LIKE).
QString TaggedBy(const char* column, const QString& tag) {
  // The trailing dash keeps one tag from matching another that starts with it: for tag "w1" this
  // gives substr(nome, 1, 3) = 'w1-', which "w10-5" does not meet.
  return QStringLiteral("substr(%1, 1, %2) = '%3-'").arg(QLatin1String(column)).arg(tag.size() + 1).arg(tag);
}

TEST_P(StressTest, EveryWriterGetsItsTurnAndEveryReportedSaveIsInTheDatabase) {
  constexpr int kWriters = 4;
  constexpr int kSaves = 250;
#ifdef QUORVEL_SLOW_BUILD
  // A sanitizer build saves more slowly, so each writer waits four times as long before a busy
  // database counts as a failure.
  constexpr int kBusyTimeoutMs = 4 * TADOConnection::kDefaultBusyTimeoutMs;
#else
  constexpr int kBusyTimeoutMs = TADOConnection::kDefaultBusyTimeoutMs;
#endif
  std::vector<std::unique_ptr<QProcess>> writers;
  QElapsedTimer wall;
  wall.start();
  // Every writer is started before any is waited on, so all four contend for the database at once.
  for (int w = 0; w < kWriters; ++w) {
    auto process = std::make_unique<QProcess>();
    process->start(
        QStringLiteral(QUORVEL_STRESS_WRITER),
        {db_, QStringLiteral("w%1").arg(w), QString::number(kSaves), QString::number(kBusyTimeoutMs)});
    ASSERT_TRUE(process->waitForStarted(10000));
    writers.push_back(std::move(process));
  }
  RawDb db(db_);
  qint64 longest = 0;
  for (int w = 0; w < kWriters; ++w) {
    SCOPED_TRACE(testing::Message() << "writer " << w);
    QProcess& process = *writers[static_cast<size_t>(w)];
    ASSERT_TRUE(process.waitForFinished(240000));
    // Output is read only after the writer ends; the empty piece after the last newline is skipped
    // below.
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QString tag = QStringLiteral("w%1").arg(w);
    int saves = 0, clients = 0, items = 0;
    QString ownId, ownPhone;
    for (const QByteArray& line : lines) {
      if (line.isEmpty()) continue;
      const QList<QByteArray> parts = line.split(' ');
      // A writer stops at its first failure, so an "F" line ends this test.
      ASSERT_NE(parts[0], "F") << "a save failed: " << line.constData();
      // The "M" line carries that writer's longest single save; the summary keeps the maximum over
      // all writers.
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
        // The writer's first client is the one its "U" lines update.
        if (ownId.isEmpty()) ownId = id;
      } else if (parts[0] == "I") {
        ++items;
        EXPECT_EQ(
            db.Rows(QStringLiteral("SELECT os_id, produto_descricao FROM itens_os WHERE id = %1").arg(id)),
            QStringList{QStringLiteral("1|%1-%2").arg(tag, n)});
      } else {
        EXPECT_EQ(id, ownId);
        // The last "U" wins: with 250 saves, n = 1, 4, …, 250 are clients (84), n = 2, …, 248
        // items (83) and n = 3, …, 249 updates (83), so the telephone should end as 249.
        ownPhone = n;
      }
    }
    EXPECT_EQ(saves, kSaves);
    // Equal counts show no tagged row was stored beyond the ones reported.
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Clientes WHERE %1").arg(TaggedBy("nome", tag)))
                  .toInt(),
              clients);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM itens_os WHERE %1")
                            .arg(TaggedBy("produto_descricao", tag)))
                  .toInt(),
              items);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT telefone FROM Clientes WHERE id = %1").arg(ownId)), ownPhone);
  }
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
  RecordProperty("longest_save_ms", static_cast<int>(longest));
  // The C locale keeps the decimal point a '.', whatever the machine's locale.
  const QString summary =
      QStringLiteral("%1: %2 writers x %3 saves in %4 s; longest save %5 ms (busy timeout %6 ms)")
          .arg(QString::fromStdString(testsupport::ProviderName(GetParam())))
          .arg(kWriters)
          .arg(kSaves)
          .arg(QLocale::c().toString(static_cast<double>(wall.elapsed()) / 1000.0, 'f', 1))
          .arg(longest)
          .arg(kBusyTimeoutMs);
  std::printf("%s\n", qPrintable(summary));
}

INSTANTIATE_TEST_SUITE_P(, StressTest, reliability::BothProviders(), testsupport::ProviderParamName());

}  // namespace
