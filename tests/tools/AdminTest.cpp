/*
 * Exercises the quorvel-admin commands end to end inside the process. Each case calls RunAdmin
 * with arguments and a queue of answers to the password questions, then checks the exit code, the
 * messages, and the resulting files through FileScalar, Opens, raw sqlite3 handles and file modes.
 * AdminTest gives every test the folder of its own ScopedExeFolder; database files and
 * ServerConfig.ini land there, so tests share no files. Answers are used in the order the command
 * asks: the database password before a user's, and, with terminal set, a new password twice. Most
 * tests also check that no typed password shows up in out or err.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <deque>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/sqlite/DatabaseBackup.h"
#include "tests/support/FileScalar.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/AdminRunner.h"
#include "tools/AdminCommands.h"
#include "tools/AdminDatabase.h"
#include "tools/DemoData.h"

namespace {

using testsupport::FileScalar;

// Gives only the permission bits, so a file written for its owner alone reads as 0600. Gives -1
// when stat fails, which no expected mode matches.
int ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Opens the file the way the program does, with a Jet-style connection string; an empty password
// means the file has none. A rejected password surfaces as EDatabaseError and becomes false.
bool Opens(const QString& path, const QString& password) {
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
                                 QStringLiteral(";Jet OLEDB:Database Password=") + password);
  try {
    connection.Open();
  } catch (const EDatabaseError&) {
    return false;
  }
  return connection.Connected();
}

// Each test gets a fresh folder, and Path places a file name inside it.
class AdminTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return exe_.FilePath(name); }
  testsupport::ScopedExeFolder exe_;
};

TEST_F(AdminTest, CreateDbMakesTheFiveTablesWithTheFirstUserOnly) {
  const QString db = Path(QStringLiteral("vazio.db"));
  // An empty database password (none), then the first user's.
  const Result r =
      RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--admin"), QStringLiteral("dono"),
                QStringLiteral("--nome"), QStringLiteral("Dono da Loja")},
               {QString(), QStringLiteral("Chave#1")});
  // ASSERT stops the test here, so the table checks below never run against a file that was not
  // made.
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(db));
  // Four of the five tables start empty; Users is checked on its own because it holds the first
  // user.
  for (const char* table : {"Clientes", "Servicos", "OrdensServico", "itens_os"})
    EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))),
              QStringLiteral("0"))
        << table;
  // The row carries the login from --admin, the name from --nome and the second answer as its
  // password.
  EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT login || '|' || nome || '|' || password FROM Users")),
            QStringLiteral("dono|Dono da Loja|Chave#1"));
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("Chave#1")));
  // The empty first answer means the file opens with no database password.
  EXPECT_TRUE(Opens(db, QString()));
  EXPECT_FALSE(admin::HasPassword(db));
}

TEST_F(AdminTest, CreateDbWithoutAFirstUserIsRefusedAndSaysWhy) {
  const QString db = Path(QStringLiteral("ninguem.db"));
  // The single empty answer covers the database password; with no --admin, usage fails before any
  // file is written.
  const Result r = RunAdmin({QStringLiteral("create-db"), db}, {QString()});
  EXPECT_EQ(r.code, admin::kExitUsage);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--admin LOGIN"))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("ninguém consegue entrar"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(db));
}

TEST_F(AdminTest, DemoDatabaseHasItsRowsAndPassword) {
  const QString db = Path(QStringLiteral("demo.db"));
  // The one answer becomes the database password, so the file below opens only with it.
  const Result r =
      RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QStringLiteral("Loja2024")});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("Loja2024")));
  EXPECT_TRUE(Opens(db, QStringLiteral("Loja2024")));
  EXPECT_FALSE(Opens(db, QString()));

  // Expected contents of the demo rows: 8 clients, 8 services, 4 users, 8 orders and 12 items. One
  // order has neither a client nor a user, which the LEFT JOIN count of 8 still keeps.
  const struct {
    const char* sql;
    const char* expected;
  } checks[] = {
      {"SELECT count(*) FROM Clientes", "8"},
      {"SELECT count(*) FROM Servicos", "8"},
      {"SELECT count(*) FROM Users", "4"},
      {"SELECT count(*) FROM OrdensServico", "8"},
      {"SELECT count(*) FROM itens_os", "12"},
      {"SELECT password FROM Users WHERE login = 'admin'", "senha"},
      {"SELECT count(*) FROM OrdensServico WHERE cliente_id IS NULL AND user_id IS NULL", "1"},
      // The outer joins of the order list keep that order.
      {"SELECT count(*) FROM OrdensServico o LEFT JOIN Clientes c ON c.id = o.cliente_id "
       "LEFT JOIN Users u ON u.id = o.user_id",
       "8"},
      // Each order's total is the sum of its items.
      {"SELECT count(*) FROM OrdensServico o WHERE vlr_total <> "
       "(SELECT sum(item_subtotal) FROM itens_os i WHERE i.os_id = o.id)",
       "0"},
      {"SELECT item_subtotal FROM itens_os WHERE produto_descricao = 'Bateria CMOS CR2032'", "24"},
      {"SELECT item_subtotal FROM itens_os WHERE produto_descricao = 'Celular Samsung Galaxy A32'", "390"},
  };
  for (const auto& c : checks)
    EXPECT_EQ(FileScalar(db, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(DemoData, SubtotalRoundsEachAmountHalfToEven) {
  const struct {
    double value, discount, quantity;
    int32_t subtotal;
  } cases[] = {
      {10.50, 0, 2, 20}, {11.50, 0, 1, 12}, {10.50, 0.50, 1, 10}, {100, 0, 2.5, 200}, {100, 10, 3.5, 360}};
  for (const auto& c : cases) EXPECT_EQ(admin::ItemSubtotal(c.value, c.discount, c.quantity), c.subtotal);
}

TEST_F(AdminTest, NothingIsReplacedWithoutForce) {
  const QString db = Path(QStringLiteral("banco.db"));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()}).code,
            admin::kExitOk);
  // The bytes before the refused attempt, compared after it to show the file was not touched.
  const QByteArray before = testsupport::ReadFile(db);

  Result r = RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()});
  EXPECT_EQ(r.code, admin::kExitFailed);
  EXPECT_TRUE(r.err.contains(QStringLiteral("já existe"))) << r.err.toStdString();
  EXPECT_EQ(testsupport::ReadFile(db), before);

  // With --force the file is replaced by a new empty database, and no copy of the old one is left
  // beside it.
  r = RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--admin"), QStringLiteral("dono"),
                QStringLiteral("--force")},
               {QString(), QStringLiteral("Chave#1")});
  EXPECT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT count(*) FROM Clientes")), QStringLiteral("0"));
  EXPECT_EQ(QDir(exe_.Folder()).entryList(QDir::Files), QStringList{QStringLiteral("banco.db")});

  // write-config follows the same rule: a second run fails until --force is given.
  const QStringList config = {QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db};
  ASSERT_EQ(RunAdmin(config).code, admin::kExitOk);
  r = RunAdmin(config);
  EXPECT_EQ(r.code, admin::kExitFailed);
  EXPECT_TRUE(r.err.contains(QStringLiteral("já existe"))) << r.err.toStdString();
  EXPECT_EQ(RunAdmin(config + QStringList{QStringLiteral("--force")}).code, admin::kExitOk);
}

TEST_F(AdminTest, WriteConfigStoresPathAndScrambledPasswordForTheOwnerOnly) {
  const QString db = Path(QStringLiteral("Loja Centro.db"));
  const QString password = QStringLiteral("Çaixa 2024!");
  // Checked first because the test depends on the cipher keeping Ç and the space. A password it
  // cannot keep fails with "não consegue guardar", as in the bad-input cases.
  ASSERT_NO_THROW(admin::CheckStorablePassword(password));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {password}).code,
            admin::kExitOk);
  const Result r =
      RunAdmin({QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db}, {password});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_FALSE((r.out + r.err).contains(password));

  const QString ini = TUtil::IniFileServer();
  EXPECT_EQ(TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_BD, QString()), db);
  const QString stored = TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_PSWDB, QString());
  EXPECT_NE(stored, password);
  // The stored text differs from the password, yet running Criptografar on it gives the password
  // back.
  EXPECT_EQ(TUtil::Criptografar(stored), password);
  // The raw file must not hold the password's UTF-8 bytes either.
  EXPECT_FALSE(testsupport::ReadFile(ini).contains(password.toUtf8()));
  EXPECT_EQ(ModeOf(ini), 0600);

  // Replacing keeps the mode strict even when someone loosened it.
  QFile::setPermissions(ini, QFile::permissions(ini) | QFile::ReadOther | QFile::ReadGroup);
  ASSERT_EQ(RunAdmin({QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db,
                      QStringLiteral("--force")},
                     {password})
                .code,
            admin::kExitOk);
  EXPECT_EQ(ModeOf(ini), 0600);
  // Nothing is left of the scratch file it was built in.
  EXPECT_EQ(QDir(exe_.Folder()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("Loja Centro.db"), QStringLiteral("ServerConfig.ini")}));
}

TEST_F(AdminTest, SetPasswordChecksTheOldOneAndAsksWhatIsMissing) {
  const QString db = Path(QStringLiteral("senha.db"));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()}).code,
            admin::kExitOk);

  // No password yet: only the new one is asked, twice on a terminal.
  Result r = RunAdmin({QStringLiteral("set-password"), db},
                      {QStringLiteral("primeira"), QStringLiteral("primeira")}, true);
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(Opens(db, QStringLiteral("primeira")));

  // A wrong old password fails with kExitFailed, and the file still opens with the previous one.
  r = RunAdmin({QStringLiteral("set-password"), db}, {QStringLiteral("errada"), QStringLiteral("segunda")});
  EXPECT_EQ(r.code, admin::kExitFailed);
  EXPECT_TRUE(r.err.contains(QStringLiteral("não confere"))) << r.err.toStdString();
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("errada")));
  EXPECT_TRUE(Opens(db, QStringLiteral("primeira")));

  // From a pipe the new password is read once.
  r = RunAdmin({QStringLiteral("set-password"), db}, {QStringLiteral("primeira"), QStringLiteral("segunda")});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(Opens(db, QStringLiteral("segunda")));
  EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("segunda")));

  // On a terminal the confirmation (tercera) differs from the new password, which is a usage
  // error; the password stays segunda.
  r = RunAdmin({QStringLiteral("set-password"), db},
               {QStringLiteral("segunda"), QStringLiteral("terceira"), QStringLiteral("tercera")}, true);
  EXPECT_EQ(r.code, admin::kExitUsage);
  EXPECT_TRUE(r.err.contains(QStringLiteral("não conferem"))) << r.err.toStdString();
  EXPECT_TRUE(Opens(db, QStringLiteral("segunda")));

  // An empty new password removes the database password.
  r = RunAdmin({QStringLiteral("set-password"), db}, {QStringLiteral("segunda"), QString()});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_FALSE(admin::HasPassword(db));
}

// Scripts that pass passwords as options keep working, told that others can read them.
TEST_F(AdminTest, PasswordOptionsStillWorkWithAWarning) {
  const QString db = Path(QStringLiteral("antigo.db"));
  const QString secret = QStringLiteral("Velha#Opcao1");
  // A password given as an option works like an answer but prints one warning per such option.
  Result r = RunAdmin(
      {QStringLiteral("create-db"), db, QStringLiteral("--demo"), QStringLiteral("--password"), secret});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Aviso: a senha dada em --password fica visível")))
      << r.err.toStdString();
  EXPECT_TRUE(Opens(db, secret));
  r = RunAdmin({QStringLiteral("set-password"), db, QStringLiteral("--old"), secret,
                QStringLiteral("--password"), QString()});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  // --old and --password each add a warning, so two here.
  EXPECT_EQ(r.err.count(QStringLiteral("Aviso:")), 2);
  EXPECT_FALSE((r.out + r.err).contains(secret));
  EXPECT_FALSE(admin::HasPassword(db));
}

TEST_F(AdminTest, BadInputGivesAPortugueseErrorAndANonZeroExit) {
  const QString db = Path(QStringLiteral("existe.db"));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()}).code,
            admin::kExitOk);
  const QString secret = QStringLiteral("s3gr3d0");
  const QString a = Path(QStringLiteral("a.db"));
  // Each case pairs arguments and answers with the exit code and a fragment of the error. Usage
  // errors return kExitUsage, while failures found while running return kExitFailed. An empty
  // answer queue makes every question get no answer, which gives "Senha não informada". The secret
  // appears in answers or options and must never be echoed.
  const struct {
    QStringList arguments;
    std::deque<QString> answers;
    int code;
    const char* message;
  } cases[] = {
      {{}, {}, admin::kExitUsage, "Uso: quorvel-admin"},
      {{QStringLiteral("apagar-tudo")}, {}, admin::kExitUsage, "Comando desconhecido"},
      {{QStringLiteral("create-db")}, {}, admin::kExitUsage, "Falta o arquivo"},
      {{QStringLiteral("create-db"), a, Path(QStringLiteral("b.db")), QStringLiteral("--demo")},
       {},
       admin::kExitUsage,
       "Argumento a mais"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--admin")}, {}, admin::kExitUsage, "exige um valor"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--senha"), secret},
       {},
       admin::kExitUsage,
       "Opção desconhecida"},
      {{QStringLiteral("create-db"), Path(QStringLiteral("sem/pasta/a.db")), QStringLiteral("--demo")},
       {secret},
       admin::kExitFailed,
       "A pasta não existe"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--demo")},
       {secret + "~"},
       admin::kExitFailed,
       "não consegue guardar"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--demo")},
       {},
       admin::kExitUsage,
       "Senha não informada"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--admin"), QStringLiteral(" dono")},
       {},
       admin::kExitFailed,
       "O login não pode"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--admin"), QStringLiteral("dono")},
       {QString(), QString()},
       admin::kExitFailed,
       "não pode ser vazia"},
      {{QStringLiteral("create-db"), a, QStringLiteral("--admin"), QStringLiteral("admin"),
        QStringLiteral("--demo")},
       {QString(), secret},
       admin::kExitFailed,
       "Já existe um usuário"},
      {{QStringLiteral("set-password"), Path(QStringLiteral("nada.db"))},
       {secret},
       admin::kExitFailed,
       "não encontrado"},
      {{QStringLiteral("write-config"), exe_.Folder()}, {}, admin::kExitUsage, "--db"},
      {{QStringLiteral("write-config"), Path(QStringLiteral("sem-pasta")), QStringLiteral("--db"), db},
       {},
       admin::kExitFailed,
       "A pasta não existe"},
      {{QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"),
        Path(QStringLiteral("nada.db"))},
       {},
       admin::kExitFailed,
       "não encontrado"},
      {{QStringLiteral("add-user"), db},
       {},
       admin::kExitUsage,
       "Falta o arquivo do banco de dados ou o login"},
      {{QStringLiteral("add-user"), db, QStringLiteral("carla")},
       {secret},
       admin::kExitFailed,
       "Já existe um usuário"},
      {{QStringLiteral("set-user-password"), db, QStringLiteral("ninguem")},
       {secret},
       admin::kExitFailed,
       "Usuário não encontrado"},
      {{QStringLiteral("backup"), db, QStringLiteral("--keep"), QStringLiteral("0")},
       {},
       admin::kExitUsage,
       "--keep exige"},
      {{QStringLiteral("backup"), Path(QStringLiteral("nada.db")), exe_.Folder()},
       {},
       admin::kExitFailed,
       "não encontrado"},
      {{QStringLiteral("restore"), Path(QStringLiteral("nada.db")), db},
       {},
       admin::kExitFailed,
       "danificada"},
  };
  for (const auto& c : cases) {
    // Labels any failure with the case's arguments.
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const Result r = RunAdmin(c.arguments, c.answers);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_FALSE((r.out + r.err).contains(secret));
  }
  // No case may leave a.db or a ServerConfig.ini behind, even the ones that fail late.
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_FALSE(QFile::exists(TUtil::IniFileServer()));
}

TEST_F(AdminTest, UsersAreAddedListedAndGivenANewPassword) {
  const QString db = Path(QStringLiteral("loja.db"));
  const QString dbPassword = QStringLiteral("Banco#1");
  // The database password comes first, then the first user's.
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--admin"), QStringLiteral("dono")},
                     {dbPassword, QStringLiteral("Dono#1")})
                .code,
            admin::kExitOk);
  // The database password comes first, then the user's.
  Result r = RunAdmin({QStringLiteral("add-user"), db, QStringLiteral("bia"), QStringLiteral("--nome"),
                       QStringLiteral("Beatriz Gonçalves")},
                      {dbPassword, QStringLiteral("Bia#2024"), QStringLiteral("Bia#2024")}, true);
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT nome || '|' || password FROM Users WHERE login = 'bia'")),
            QStringLiteral("Beatriz Gonçalves|Bia#2024"));

  // A wrong database password stops add-user before it writes; Users still has only dono and bia.
  r = RunAdmin({QStringLiteral("add-user"), db, QStringLiteral("rui")},
               {QStringLiteral("errada"), QStringLiteral("x")});
  EXPECT_EQ(r.code, admin::kExitFailed);
  EXPECT_TRUE(r.err.contains(QStringLiteral("não abre o banco"))) << r.err.toStdString();
  EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT count(*) FROM Users")), QStringLiteral("2"));

  // The listing shows names and logins but no user's password.
  r = RunAdmin({QStringLiteral("list-users"), db}, {dbPassword});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("Beatriz Gonçalves")));
  EXPECT_TRUE(r.out.contains(QStringLiteral("dono")));
  EXPECT_FALSE(r.out.contains(QStringLiteral("Bia#2024")));
  EXPECT_FALSE(r.out.contains(QStringLiteral("Dono#1")));

  // From a pipe, set-user-password takes the database password and then the new password once.
  r = RunAdmin({QStringLiteral("set-user-password"), db, QStringLiteral("bia")},
               {dbPassword, QStringLiteral("Nova#3")});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT password FROM Users WHERE login = 'bia'")),
            QStringLiteral("Nova#3"));

  FileScalar(db, QStringLiteral("SELECT 1"));
  {
    // Empties Users directly through sqlite3, outside the admin commands, to reach the
    // empty-listing message that suggests add-user.
    sqlite3* handle = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &handle);
    sqlite3_exec(handle, "DELETE FROM Users", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
  }
  r = RunAdmin({QStringLiteral("list-users"), db}, {dbPassword});
  EXPECT_TRUE(r.out.contains(QStringLiteral("Nenhum usuário cadastrado"))) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("quorvel-admin add-user")));
}

// A link in the place of ServerConfig.ini could send the scrambled password anywhere.
TEST_F(AdminTest, WriteConfigNeverFollowsASymbolicLink) {
  const QString db = Path(QStringLiteral("banco.db"));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()}).code,
            admin::kExitOk);
  const QString elsewhere = Path(QStringLiteral("outro.txt"));
  testsupport::WriteFile(elsewhere, "intocado");
  // ServerConfig.ini is made a link to another file before write-config runs.
  ASSERT_TRUE(QFile::link(elsewhere, Path(QStringLiteral("ServerConfig.ini"))));
  // The link must be refused with and without --force; the target keeps its bytes and the link
  // stays a link.
  for (const bool force : {false, true}) {
    QStringList arguments = {QStringLiteral("write-config"), exe_.Folder(), QStringLiteral("--db"), db};
    if (force) arguments << QStringLiteral("--force");
    const Result r = RunAdmin(arguments);
    EXPECT_EQ(r.code, admin::kExitFailed);
    EXPECT_TRUE(r.err.contains(QStringLiteral("link simbólico"))) << r.err.toStdString();
    EXPECT_EQ(testsupport::ReadFile(elsewhere), QByteArray("intocado"));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("ServerConfig.ini"))).isSymLink());
  }
}

TEST_F(AdminTest, BackupsGetDistinctNamesAndOnlyTheNewestAreKept) {
  const QString db = Path(QStringLiteral("quorvel.db"));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()}).code,
            admin::kExitOk);
  const QString folder = Path(QStringLiteral("copias"));
  QDir().mkpath(folder);
  QStringList made;
  // Four backups with --keep 3. BackupsOf lists the newest first, so constFirst is the copy just
  // made.
  for (int i = 0; i < 4; ++i) {
    const Result r =
        RunAdmin({QStringLiteral("backup"), db, folder, QStringLiteral("--keep"), QStringLiteral("3")});
    ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
    made << db::BackupsOf(db, folder).constFirst();
  }
  // Several in one second: each its own name, the newest first.
  EXPECT_EQ(QSet<QString>(made.begin(), made.end()).size(), 4);
  const QStringList kept = db::BackupsOf(db, folder);
  // Only the last three remain, newest first, so the first backup was deleted.
  EXPECT_EQ(kept, (QStringList{made[3], made[2], made[1]}));
  for (const QString& copy : kept) {
    // Copy names start with the database file's base name, quorvel.
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("quorvel-"))) << copy.toStdString();
    // IntegrityProblems gives an empty string for a sound copy.
    EXPECT_EQ(db::IntegrityProblems(copy), QString());
    EXPECT_EQ(FileScalar(copy, QStringLiteral("SELECT count(*) FROM OrdensServico")), QStringLiteral("8"));
    EXPECT_EQ(ModeOf(copy), 0600);
  }
  // Hidden files count too, so a scratch file left by a backup would make this four.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no scratch file left";
}

TEST_F(AdminTest, RestoreSetsTheCurrentFileAsideAndRefusesADamagedCopy) {
  const QString db = Path(QStringLiteral("quorvel.db"));
  ASSERT_EQ(RunAdmin({QStringLiteral("create-db"), db, QStringLiteral("--demo")}, {QString()}).code,
            admin::kExitOk);
  // The good copy is taken before the live file loses its items, so a restore can be told apart by
  // the item count.
  const QString copy = db::BackupToFolder(db, exe_.Folder());
  {
    sqlite3* handle = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &handle);
    sqlite3_exec(handle, "DELETE FROM itens_os", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
  }
  const QByteArray current = testsupport::ReadFile(db);

  // A copy cut short (a stick pulled out) or overwritten in the middle.
  QByteArray bytes = testsupport::ReadFile(copy);
  const QString cut = Path(QStringLiteral("cortada.db"));
  testsupport::WriteFile(cut, bytes.left(bytes.size() / 2));
  const QString scribbled = Path(QStringLiteral("rabiscada.db"));
  bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, '\x5a'));
  testsupport::WriteFile(scribbled, bytes);
  for (const QString& damaged : {cut, scribbled}) {
    const Result r = RunAdmin({QStringLiteral("restore"), damaged, db});
    EXPECT_EQ(r.code, admin::kExitFailed) << damaged.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("danificada"))) << r.err.toStdString();
    // A refused restore leaves the live file's bytes as they were.
    EXPECT_EQ(testsupport::ReadFile(db), current);
  }

  const Result r = RunAdmin({QStringLiteral("restore"), copy, db});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_EQ(FileScalar(db, QStringLiteral("SELECT count(*) FROM itens_os")), QStringLiteral("12"));
  // The file that was replaced is kept beside it, under a name with the antes-da-restauracao-
  // suffix, and it must hold the pre-restore bytes.
  const QStringList aside =
      QDir(exe_.Folder()).entryList({QStringLiteral("quorvel.db.antes-da-restauracao-*")});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(testsupport::ReadFile(Path(aside.constFirst())), current);
  // The output names the file that was set aside.
  EXPECT_TRUE(r.out.contains(aside.constFirst()));
}

TEST(AdminHelp, ListsTheCommands) {
  const Result r = RunAdmin({QStringLiteral("--help")});
  EXPECT_EQ(r.code, admin::kExitOk);
  for (const char* command :
       {"create-db", "set-password", "write-config", "add-user", "list-users", "set-user-password", "backup",
        "restore", "migrate", "postgresql://", "--force"})
    EXPECT_TRUE(r.out.contains(QLatin1String(command))) << command;
}

}  // namespace
