/*
 * Tests the write-empresa command, which asks four answers one line each and stores them in the
 * Empresa section of Config.ini. Two tests call admin::Run in the same process with a Console
 * whose line reader pops from a scripted deque and whose secret reader fails the test if it is
 * ever called. The third starts the built tool and pipes its answers through standard input. Each
 * test works in a ScopedExeFolder and reads the stored values back through TUtil::ReadIni.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <deque>

#include "arquivos/Util/Util.h"
#include "tests/support/TestSupport.h"
#include "tools/AdminCommands.h"

namespace {

// Exit code plus everything the command wrote to its output and error streams, captured as
// strings.
struct Outcome {
  int code;
  QString out;
  QString err;
};

// write-empresa with scripted lines; secrets are never asked.
Outcome RunWithLines(const QStringList& arguments, std::deque<QString> lines) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  // The third Console member is the secret reader; write-empresa must not call it, so a call is
  // recorded as a test failure and gets no answer.
  admin::Console console{outStream, errStream, [](const QString&) -> std::optional<QString> {
                           ADD_FAILURE() << "no secret is asked";
                           return std::nullopt;
                         }};
  // Each prompt takes the next scripted line; once the deque is empty it answers nullopt, which
  // the command treats as input that ended.
  console.askLine = [&lines](const QString&) -> std::optional<QString> {
    if (lines.empty()) return std::nullopt;
    QString next = lines.front();
    lines.pop_front();
    return next;
  };
  const int code = admin::Run(arguments, console);
  return {code, out, err};
}

// The default <nada> tells an absent key apart from one stored empty, as CNPJ is checked below.
QString Empresa(const QString& ini, const char* key) {
  return TUtil::ReadIni(ini, QStringLiteral("Empresa"), QString::fromLatin1(key), QStringLiteral("<nada>"));
}

TEST(WriteEmpresaTest, AsksTheFourValuesAndKeepsTheRestOfConfigIni) {
  testsupport::ScopedExeFolder folder;
  const QString ini = folder.FilePath(QStringLiteral("Config.ini"));
  TUtil::WriteIni(ini, QStringLiteral("Config"), QStringLiteral("PathTmp"), QStringLiteral("C:\\tmp"));
  // The name's surrounding spaces must be trimmed, the address's ',' and '=' must survive the INI
  // round trip, and the empty fourth line becomes an empty CNPJ.
  const Outcome r =
      RunWithLines({QStringLiteral("write-empresa"), folder.Folder()},
                   {QStringLiteral("  Oficina São José  "), QStringLiteral("Rua A, 10 = fundos"),
                    QStringLiteral("(11) 3333-4444"), QString()});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Config.ini")));
  EXPECT_EQ(Empresa(ini, "Nome"), QStringLiteral("Oficina São José"));
  EXPECT_EQ(Empresa(ini, "Endereco"), QStringLiteral("Rua A, 10 = fundos"));
  EXPECT_EQ(Empresa(ini, "Telefone"), QStringLiteral("(11) 3333-4444"));
  EXPECT_EQ(Empresa(ini, "CNPJ"), QString());
  EXPECT_EQ(TUtil::ReadIni(ini, QStringLiteral("Config"), QStringLiteral("PathTmp"), QString()),
            QStringLiteral("C:\\tmp"));
  // Only Config.ini may exist afterwards, so the write leaves no other file beside it.
  EXPECT_EQ(QDir(folder.Folder()).entryList(QDir::Files), QStringList{QStringLiteral("Config.ini")});
}

TEST(WriteEmpresaTest, EndedInputOrNoNameWritesNothing) {
  testsupport::ScopedExeFolder folder;
  const QString ini = folder.FilePath(QStringLiteral("Config.ini"));
  // Two lines for four questions: the third ask gets nullopt, the command throws EUsageError, and
  // Run maps that to kExitUsage.
  const Outcome ended = RunWithLines({QStringLiteral("write-empresa"), folder.Folder()},
                                     {QStringLiteral("Oficina"), QStringLiteral("Rua")});
  EXPECT_EQ(ended.code, admin::kExitUsage);
  EXPECT_TRUE(ended.err.contains(QStringLiteral("nada foi gravado"))) << ended.err.toStdString();
  // A blank name trims to empty and is refused with kExitFailed, and the folder still holds no
  // file.
  const Outcome noName = RunWithLines({QStringLiteral("write-empresa"), folder.Folder()},
                                      {QStringLiteral(" "), QStringLiteral("Rua"), QString(), QString()});
  EXPECT_EQ(noName.code, admin::kExitFailed);
  EXPECT_TRUE(noName.err.contains(QStringLiteral("Informe o nome da empresa."))) << noName.err.toStdString();
  EXPECT_TRUE(QDir(folder.Folder()).entryList(QDir::Files).isEmpty());
  // A folder that does not exist also fails with kExitFailed once all four answers are in.
  const Outcome missing =
      RunWithLines({QStringLiteral("write-empresa"), folder.FilePath(QStringLiteral("nao-ha"))},
                   {QStringLiteral("Oficina"), QString(), QString(), QString()});
  EXPECT_EQ(missing.code, admin::kExitFailed);
}

// The real program, its answers piped in one line each.
TEST(WriteEmpresaTest, ReadsItsAnswersFromAPipe) {
  testsupport::ScopedExeFolder folder;
  QProcess admin;
  admin.start(QStringLiteral(QUORVEL_ADMIN_TOOL), {QStringLiteral("write-empresa"), folder.Folder()});
  ASSERT_TRUE(admin.waitForStarted());
  admin.write(QStringLiteral("Oficina Ponto Certo\nRua das Flores, 120\n(11) 3333-4444\n12.345.678/0001-90\n")
                  .toUtf8());
  // Closing the write channel gives the tool end of input; the four piped lines already answer
  // every question.
  admin.closeWriteChannel();
  // Waits up to 30000 ms, that is 30 seconds, for the tool to exit.
  ASSERT_TRUE(admin.waitForFinished(30000));
  EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
  const QString ini = folder.FilePath(QStringLiteral("Config.ini"));
  EXPECT_EQ(Empresa(ini, "Nome"), QStringLiteral("Oficina Ponto Certo"));
  EXPECT_EQ(Empresa(ini, "CNPJ"), QStringLiteral("12.345.678/0001-90"));
}

}  // namespace
