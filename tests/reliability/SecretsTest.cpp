// Passwords never show: not in the connection's errors, not in what the administration
// tool prints, not in any file beside the program; and ServerConfig.ini is readable by
// its owner only.
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QProcess>

#include "fontes/dados/uDM.h"
#include "platform/db/ADOConnection.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

struct Output {
  int code;
  QString text;  // standard output and error together
};

Output Admin(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(QStringLiteral(QUORVEL_ADMIN_TOOL), arguments);
  tool.write(input);
  tool.closeWriteChannel();
  if (!tool.waitForFinished(120000)) return {-1, QStringLiteral("<did not finish>")};
  return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
}

// Every file under folder that holds one of the secrets, except those allowed to.
QStringList FilesHolding(const QString& folder, const QStringList& secrets, const QStringList& allowed = {}) {
  QStringList holding;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (allowed.contains(file)) continue;
    const QByteArray bytes = testsupport::ReadFile(file);
    for (const QString& secret : secrets)
      if (bytes.contains(secret.toUtf8())) holding << file;
  }
  return holding;
}

class SecretsTest : public reliability::ShopTest {};

TEST_F(SecretsTest, AdminToolNeverPrintsAPassword) {
  const QString db = exe_.FilePath(QStringLiteral("segredo.db"));
  const QString first = QStringLiteral("Primeira#Senha1");
  const QString second = QStringLiteral("Segunda#Senha2");
  const QString wrong = QStringLiteral("Errada#Senha3");
  const struct {
    QStringList arguments;
    QByteArray input;
    int code;
  } steps[] = {
      {{QStringLiteral("create-db"), db, QStringLiteral("--demo")}, first.toUtf8() + "\n", 0},
      {{QStringLiteral("create-db"), db, QStringLiteral("--demo")}, first.toUtf8() + "\n", 1},  // exists
      {{QStringLiteral("set-password"), db}, wrong.toUtf8() + "\n" + second.toUtf8() + "\n", 1},
      {{QStringLiteral("set-password"), db}, first.toUtf8() + "\n", 2},  // the new one is missing
      {{QStringLiteral("set-password"), db}, first.toUtf8() + "\n" + second.toUtf8() + "\n", 0},
      {{QStringLiteral("add-user"), db, QStringLiteral("nova")},
       second.toUtf8() + "\n" + first.toUtf8() + "\n",
       0},
      {{QStringLiteral("list-users"), db}, second.toUtf8() + "\n", 0},
      {{QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db}, wrong.toUtf8() + "\n", 1},
      {{QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db, QStringLiteral("--force")},
       second.toUtf8() + "\n",
       0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.arguments.join(QLatin1Char(' ')).toStdString());
    const Output out = Admin(step.arguments, step.input);
    EXPECT_EQ(out.code, step.code) << out.text.toStdString();
    EXPECT_FALSE(out.text.isEmpty());
    for (const QString& secret : {first, second, wrong})
      EXPECT_FALSE(out.text.contains(secret)) << out.text.toStdString();
  }
  // Only the database's own verifier table knows of the database password, and not in
  // clear; the user's password ("first" for "nova") lives in Users, as the login needs.
  EXPECT_EQ(FilesHolding(exe_.Folder(), {second, wrong}), QStringList());
}

TEST_F(SecretsTest, ServerConfigIsForItsOwnerOnlyWhateverTheUmask) {
  const mode_t previous = umask(0);
  const Output out = Admin({QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db_,
                            QStringLiteral("--force")});
  umask(previous);
  ASSERT_EQ(out.code, 0) << out.text.toStdString();
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(exe_.FilePath(QStringLiteral("ServerConfig.ini"))).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SecretsTest, ConnectionErrorsAndFilesNeverHoldThePassword) {
  const QString right = QStringLiteral("Certa#2024");
  const QString typed = QStringLiteral("Tentativa#99");
  const QString db = MakeDatabase(QStringLiteral("guardado.db"), right);
  // The provider's own message.
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                                "Jet OLEDB:Database Password=%2")
                                     .arg(db, typed));
  try {
    connection.Open();
    ADD_FAILURE() << "opened with a wrong password";
  } catch (const Exception& e) {
    EXPECT_FALSE(e.Message().contains(typed));
    EXPECT_FALSE(e.Message().contains(right));
  }
  // The data module's two reports, and nothing written anywhere beside the program.
  WriteServerConfig(db, typed);
  Connect();
  ASSERT_FALSE(DM->ADO->Connected());
  ASSERT_FALSE(boxes_.boxes.empty());
  for (const reliability::Box& box : boxes_.boxes) {
    EXPECT_FALSE(box.text.contains(typed)) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(right)) << box.text.toStdString();
  }
  EXPECT_EQ(FilesHolding(exe_.Folder(), {typed, right}), QStringList());
}

// Every process's command line, as ps shows it to any user of the machine.
QString ProcessList() {
  QProcess ps;
  ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid=,args=")});
  ps.waitForFinished(30000);
  return QString::fromLocal8Bit(ps.readAllStandardOutput());
}

// The tool waits for each answer; the process list is read while it waits, after every
// line given to it, so that a password passed on in any command line would show.
TEST_F(SecretsTest, ThePasswordsAnAdminCommandIsGivenNeverShowInTheProcessList) {
  const QString db = exe_.FilePath(QStringLiteral("ps.db"));
  const QString database = QStringLiteral("Banco#Ps1");
  const QString user = QStringLiteral("Usuario#Ps2");
  const QString next = QStringLiteral("Nova#Ps3");
  const struct {
    QStringList arguments;
    QStringList answers;
  } commands[] = {
      {{QStringLiteral("create-db"), db, QStringLiteral("--admin"), QStringLiteral("dono")},
       {database, user}},
      {{QStringLiteral("add-user"), db, QStringLiteral("caixa")}, {database, user}},
      {{QStringLiteral("set-user-password"), db, QStringLiteral("caixa")}, {database, next}},
      {{QStringLiteral("list-users"), db}, {database}},
      {{QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db, QStringLiteral("--force")},
       {database}},
      {{QStringLiteral("set-password"), db}, {database, next}},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.arguments.join(QLatin1Char(' ')).toStdString());
    QProcess tool;
    tool.start(QStringLiteral(QUORVEL_ADMIN_TOOL), command.arguments);
    ASSERT_TRUE(tool.waitForStarted());
    const QString pid = QString::number(tool.processId());
    for (const QString& answer : command.answers) {
      const QString seen = ProcessList();
      EXPECT_TRUE(seen.contains(command.arguments.constFirst())) << "the tool is running and listed";
      for (const QString& secret : {database, user, next}) EXPECT_FALSE(seen.contains(secret));
      tool.write(answer.toUtf8() + "\n");
      tool.waitForBytesWritten();
    }
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  }
}

// quorvel-admin on a terminal of its own (a pseudo-terminal): everything it shows there.
class Terminal {
 public:
  explicit Terminal(const QStringList& arguments) {
    QList<QByteArray> words{QByteArray(QUORVEL_ADMIN_TOOL)};
    for (const QString& argument : arguments) words << QFile::encodeName(argument);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (QByteArray& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool Started() const { return pid_ > 0; }
  // Reads until text has been shown (true) or 30 s went by, or the tool ended (false).
  bool WaitFor(const QString& text) {
    const QByteArray wanted = text.toUtf8();
    for (int waited = 0; waited < 30000 && !shown_.contains(wanted); waited += 50) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 50) > 0) {
        char buffer[512];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;  // EIO: the tool is gone
        shown_.append(buffer, n);
      }
    }
    return shown_.contains(wanted);
  }
  void Type(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    ASSERT_EQ(write(master_, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
  }
  int ExitCode() {
    WaitFor(QStringLiteral("\x01never"));  // drains what is left until the tool ends
    int status = 0;
    waitpid(pid_, &status, 0);
    finished_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  QString Shown() const { return QString::fromUtf8(shown_); }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool finished_ = false;
  QByteArray shown_;
};

// On a terminal a new password is asked twice, neither answer is echoed, and while the
// tool waits the process list holds no password either.
TEST_F(SecretsTest, OnATerminalANewPasswordIsAskedTwiceWithoutEcho) {
  const QString db = exe_.FilePath(QStringLiteral("tty.db"));
  ASSERT_EQ(Admin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, "\n").code, 0);
  const QString secret = QStringLiteral("Tty#Secreta1");

  Terminal terminal({QStringLiteral("add-user"), db, QStringLiteral("balcao")});
  ASSERT_TRUE(terminal.Started());
  ASSERT_TRUE(terminal.WaitFor(QStringLiteral("Senha do usuário balcao: ")))
      << terminal.Shown().toStdString();
  terminal.Type(secret);
  ASSERT_TRUE(terminal.WaitFor(QStringLiteral("Repita a senha do usuário balcao: ")))
      << terminal.Shown().toStdString();
  EXPECT_FALSE(ProcessList().contains(secret));
  terminal.Type(secret);
  EXPECT_EQ(terminal.ExitCode(), 0) << terminal.Shown().toStdString();
  EXPECT_TRUE(terminal.Shown().contains(QStringLiteral("Usuário balcao criado")));
  EXPECT_FALSE(terminal.Shown().contains(secret)) << terminal.Shown().toStdString();

  // Two different answers change nothing.
  Terminal slip({QStringLiteral("set-user-password"), db, QStringLiteral("balcao")});
  ASSERT_TRUE(slip.WaitFor(QStringLiteral("Senha do usuário balcao: ")));
  slip.Type(QStringLiteral("Outra#1"));
  ASSERT_TRUE(slip.WaitFor(QStringLiteral("Repita")));
  slip.Type(QStringLiteral("Outra#2"));
  EXPECT_EQ(slip.ExitCode(), 2);
  EXPECT_TRUE(slip.Shown().contains(QStringLiteral("não conferem"))) << slip.Shown().toStdString();
}

}  // namespace
