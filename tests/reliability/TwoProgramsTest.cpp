// Two instances of the program on one database, as two processes: each sees the orders the
// other saved once it reads the list again, and a change of the same order by both is
// refused for the one who saves last, with nothing lost.
#include <QProcess>
#include <memory>

#include "tests/reliability/ReliabilityFixture.h"

namespace {

using reliability::IntegrityCheck;

// One program instance, one command at a time.
class Desk {
 public:
  explicit Desk(const QString& dataSource) {
    process_.start(QStringLiteral(QUORVEL_ORDER_DESK), {dataSource});
    ready_ = process_.waitForStarted(10000) && Answer() == "PRONTO";
  }
  ~Desk() {
    process_.closeWriteChannel();
    process_.waitForFinished(10000);
  }
  bool Ready() const { return ready_; }

  QByteArray Ask(const QByteArray& command) {
    process_.write(command + '\n');
    return Answer();
  }

 private:
  QByteArray Answer() {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(30000)) return "<sem resposta> " + process_.readAllStandardError();
    return process_.readLine().trimmed();
  }

  QProcess process_;
  bool ready_ = false;
};

class TwoProgramsTest : public reliability::ShopTestP {};

TEST_P(TwoProgramsTest, EachSeesTheOthersOrdersAndTheLaterOfTwoChangesIsRefused) {
  Desk first(db_), second(db_);
  ASSERT_TRUE(first.Ready() && second.Ready());
  const QByteArray mine = first.Ask("novo 10");
  const QByteArray theirs = second.Ask("novo 20");
  ASSERT_TRUE(mine.startsWith("N ") && theirs.startsWith("N ")) << mine.constData() << theirs.constData();
  const QByteArray mineId = mine.mid(2), theirsId = theirs.mid(2);
  EXPECT_TRUE(second.Ask("ler").contains(' ' + mineId + ":10.00"))
      << "the second does not see the first's order";
  EXPECT_TRUE(first.Ask("ler").contains(' ' + theirsId + ":20.00"))
      << "the first does not see the second's order";

  ASSERT_EQ(first.Ask("editar " + theirsId + " 30"), "E");
  ASSERT_EQ(second.Ask("editar " + theirsId + " 40"), "E");
  EXPECT_EQ(second.Ask("gravar"), "OK");
  const QByteArray refused = first.Ask("gravar");
  EXPECT_TRUE(refused.startsWith("F ") && refused.contains("alterado por outro usuário"))
      << refused.constData();
  EXPECT_TRUE(first.Ask("ler").contains(' ' + theirsId + ":40.00"));
  reliability::RawDb db(db_);
  EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM itens_os WHERE os_id IN (%1, %2)")
                          .arg(QString::fromLatin1(mineId), QString::fromLatin1(theirsId))),
            QStringLiteral("2"));
  EXPECT_EQ(reliability::OrphanItems(db_), QStringLiteral("0"));
  EXPECT_EQ(IntegrityCheck(db_), QStringLiteral("ok"));
}

INSTANTIATE_TEST_SUITE_P(, TwoProgramsTest, reliability::BothProviders(), testsupport::ProviderParamName());

}  // namespace
