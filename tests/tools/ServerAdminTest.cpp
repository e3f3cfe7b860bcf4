// quorvel-admin on a real PostgreSQL server: create-db, add-user, list-users,
// set-user-password, migrate and write-config with a postgresql:// address.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <deque>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/AdminRunner.h"
#include "tools/AdminDatabase.h"
#include "tools/PgConnection.h"

// Readable texts in failure reports.
static void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

using testsupport::PostgresServer;

// The test server's password, given as the first scripted answer whenever a command asks for the
// server password, and searched for in outputs to check that it is never echoed.
const QString kServerPassword = QString::fromUtf8(PostgresServer::kPassword);

// Runs SQL on an SQLite file.
void OnFile(const QString& path, const char* sql) {
  // The error text is copied and freed, and the handle is closed, before the assertion, because
  // ASSERT_EQ returns from the function when it fails.
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // error stays null on success, so the ternary avoids building a QString from a null pointer.
  const QString message = QString::fromUtf8(error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// Returns the first column of the first row as text, or <erro> when preparing fails or the query
// yields no row.
QString OnFileScalar(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  sqlite3_stmt* stmt = nullptr;
  QString value = QStringLiteral("<erro>");
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

class ServerAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& server = PostgresServer::Instance();
    // If the server failed to start, every test here fails with the server's error text.
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    uri_ = server.CreateDatabase(QStringLiteral("loja"));
    ASSERT_FALSE(uri_.isEmpty()) << server.Error().toStdString();
  }

  // Opens a PgConnection for each call, with the fixture's address and the server password.
  QString Scalar(const QString& sql) { return admin::PgConnection(uri_, kServerPassword).Scalar(sql); }

  // Counts and currency totals of the five tables, as one text to compare.
  QString Figures() {
    // Seven fields joined by '|': row counts of clientes, users, servicos, ordensservico and
    // itens_os, then the sum of order totals and the sum of item subtotals. With the demo data
    // this reads 8|4|8|8|12|2209.0000|2209.0000, and the two sums agree.
    return Scalar(QStringLiteral(
        "SELECT concat_ws('|', (SELECT count(*) FROM clientes), (SELECT count(*) FROM users), "
        "(SELECT count(*) FROM servicos), (SELECT count(*) FROM ordensservico), (SELECT count(*) FROM "
        "itens_os), "
        "(SELECT sum(vlr_total) FROM ordensservico), (SELECT sum(item_subtotal) FROM itens_os))"));
  }

  // A shop's file with the demonstration rows, its last client deleted (its id is not
  // to be given again) and an order made inactive.
  QString DemoFile() {
    const QString file = exe_.FilePath(QStringLiteral("loja.db"));
    // The file gets the password Loja 2024, the demo rows and no forced replacement; the migrate
    // tests answer Loja 2024 when the file's password is asked.
    admin::CreateDatabase(file, QStringLiteral("Loja 2024"), true, false);
    // Deleting client 8 leaves ids 1 to 7, so a migrate that carries on the file's numbering must
    // hand out 9 next, not 8.
    OnFile(file,
           "DELETE FROM Clientes WHERE id = 8;"
           "UPDATE OrdensServico SET status = 0 WHERE id = 2;");
    return file;
  }

  testsupport::ScopedExeFolder exe_;
  QString uri_;
};

TEST_F(ServerAdminTest, CreateDbDemoFillsAnEmptyDatabaseOnce) {
  // The answers are listed in the order the prompts come; here the only one is the server
  // password.
  const Result r = RunAdmin({"create-db", uri_, "--demo"}, {kServerPassword});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_EQ(Figures(), "8|4|8|8|12|2209.0000|2209.0000");
  // The demo admin's password column holds the plain text, so it can be compared directly.
  EXPECT_EQ(Scalar("SELECT password FROM users WHERE login = 'admin'"), "senha");
  EXPECT_FALSE((r.out + r.err).contains(kServerPassword));

  // A second demo fill is refused, and the figures are unchanged, so nothing was added before the
  // refusal.
  const Result again = RunAdmin({"create-db", uri_, "--demo"}, {kServerPassword});
  EXPECT_EQ(again.code, admin::kExitFailed);
  EXPECT_TRUE(again.err.contains("já tem dados")) << again.err.toStdString();
  EXPECT_EQ(Figures(), "8|4|8|8|12|2209.0000|2209.0000");
}

TEST_F(ServerAdminTest, CreateDbWithAFirstUserAndAddUser) {
  // The server password is answered first, because it is checked before the first user's password
  // is asked.
  ASSERT_EQ(
      RunAdmin({"create-db", uri_, "--admin", "dono", "--nome", "Dono"}, {kServerPassword, "Chave#1"}).code,
      admin::kExitOk);
  EXPECT_EQ(Scalar("SELECT id || '|' || login || '|' || nome || '|' || password FROM users"),
            "1|dono|Dono|Chave#1");

  const Result added = RunAdmin({"add-user", uri_, "caixa", "--nome", "Caixa"}, {kServerPassword, "Outra#2"});
  ASSERT_EQ(added.code, admin::kExitOk) << added.err.toStdString();
  EXPECT_EQ(Scalar("SELECT id FROM users WHERE login = 'caixa'"), "2");

  // CAIXA collides with the stored caixa, so the duplicate check ignores letter case.
  const Result twice = RunAdmin({"add-user", uri_, "CAIXA"}, {kServerPassword, "x"});
  EXPECT_EQ(twice.code, admin::kExitFailed);
  EXPECT_TRUE(twice.err.contains("Já existe um usuário com o login CAIXA")) << twice.err.toStdString();

  // With a wrong server password the connection fails and the users count stays at 2.
  const Result wrong = RunAdmin({"add-user", uri_, "outro"}, {"errada", "x"});
  EXPECT_EQ(wrong.code, admin::kExitFailed);
  EXPECT_TRUE(wrong.err.contains("Não foi possível conectar ao servidor")) << wrong.err.toStdString();
  EXPECT_EQ(Scalar("SELECT count(*) FROM users"), "2");

  // The server's password never comes from the command line.
  const Result inline_ = RunAdmin({"create-db", uri_, "--demo", "--password", kServerPassword});
  // No answers are queued: ServerPassword throws EUsageError on --password before asking anything,
  // hence kExitUsage.
  EXPECT_EQ(inline_.code, admin::kExitUsage);
}

TEST_F(ServerAdminTest, UsersAreListedAndGivenANewPasswordAsOnAFile) {
  // The demo data already holds 4 users, so the three users added next get ids 5, 6 and 7.
  ASSERT_EQ(RunAdmin({"create-db", uri_, "--demo"}, {kServerPassword}).code, admin::kExitOk);
  ASSERT_EQ(
      RunAdmin({"add-user", uri_, "Bia", "--nome", "Beatriz Gonçalves"}, {kServerPassword, "Bia#2024"}).code,
      admin::kExitOk);
  ASSERT_EQ(RunAdmin({"add-user", uri_, "rui"}, {kServerPassword, "Rui#1"}).code, admin::kExitOk);
  ASSERT_EQ(RunAdmin({"add-user", uri_, "Ádamo"}, {kServerPassword, "Ad#1"}).code, admin::kExitOk);

  // The same lines the file gives for the same users.
  const QString file = exe_.FilePath(QStringLiteral("loja.db"));
  // A file with no password and the demo rows, given the same three users, so list-users on it and
  // on the server should print the same text.
  admin::CreateDatabase(file, QString(), true, false);
  // On the file only the new user's password is asked, because the file has no password.
  ASSERT_EQ(RunAdmin({"add-user", file, "Bia", "--nome", "Beatriz Gonçalves"}, {"Bia#2024"}).code,
            admin::kExitOk);
  ASSERT_EQ(RunAdmin({"add-user", file, "rui"}, {"Rui#1"}).code, admin::kExitOk);
  // The server's collation would put it among the a's; the file lists it last.
  ASSERT_EQ(RunAdmin({"add-user", file, "Ádamo"}, {"Ad#1"}).code, admin::kExitOk);
  const Result listed = RunAdmin({"list-users", uri_}, {kServerPassword});
  ASSERT_EQ(listed.code, admin::kExitOk) << listed.err.toStdString();
  // The whole text is compared, so column widths and order must agree between server and file.
  EXPECT_EQ(listed.out, RunAdmin({"list-users", file}).out);
  // The id is right-aligned in six columns and followed by two spaces, then a fixed-width login
  // column and the name.
  EXPECT_TRUE(listed.out.contains(QStringLiteral("     5  Bia                   Beatriz Gonçalves\n")))
      << listed.out.toStdString();
  EXPECT_TRUE(
      listed.out.endsWith(QStringLiteral("rui                   rui\n     7  Ádamo                 Ádamo\n")))
      << listed.out.toStdString();
  // Only logins and names are listed; no stored password appears, not even the demo admin's senha.
  for (const char* secret : {"Bia#2024", "senha", "Rui#1"})
    EXPECT_FALSE(listed.out.contains(secret)) << secret;
  EXPECT_FALSE((listed.out + listed.err).contains(kServerPassword));

  // As the login window checks: this exact login with this exact password.
  const auto logs = [this](const char* login, const char* password) {
    // Login and password are compared with =, so this check is case-sensitive, unlike the login
    // lookup of set-user-password.
    return Scalar(QStringLiteral("SELECT count(*) FROM users WHERE login = '%1' AND password = '%2'")
                      .arg(QLatin1String(login), QLatin1String(password))) == QStringLiteral("1");
  };
  // The login is matched letter case aside, as on a file.
  const Result changed = RunAdmin({"set-user-password", uri_, "bia"}, {kServerPassword, "Nova#3"});
  ASSERT_EQ(changed.code, admin::kExitOk) << changed.err.toStdString();
  // The message echoes the login as typed, bia, not as stored, Bia.
  EXPECT_EQ(changed.out, QStringLiteral("Senha do usuário bia alterada.\n"));
  // The old password no longer matches, and the other user's password is untouched.
  EXPECT_TRUE(logs("Bia", "Nova#3"));
  EXPECT_FALSE(logs("Bia", "Bia#2024"));
  EXPECT_TRUE(logs("rui", "Rui#1"));

  // Refused with the file's messages; nothing changes.
  struct Refusal {
    const char* login;
    std::deque<QString> answers;
    const char* message;
  };
  // One unknown login and one empty new password, each expecting the exact error text.
  const Refusal refusals[] = {
      {"ninguem", {kServerPassword, "x"}, "Erro: Usuário não encontrado: ninguem\n"},
      {"rui", {kServerPassword, ""}, "Erro: A senha do usuário não pode ser vazia.\n"},
  };
  for (const Refusal& r : refusals) {
    const Result refused = RunAdmin({"set-user-password", uri_, r.login}, r.answers);
    EXPECT_EQ(refused.code, admin::kExitFailed) << r.login;
    EXPECT_EQ(refused.err, QString::fromUtf8(r.message));
    // The file has no password, so its run drops the leading server-password answer and must give
    // the same error text.
    std::deque<QString> fileAnswers = r.answers;
    fileAnswers.pop_front();
    EXPECT_EQ(RunAdmin({"set-user-password", file, r.login}, fileAnswers).err, refused.err);
  }
  // A wrong server password is refused before any change, so both passwords set above still match.
  const Result wrong = RunAdmin({"set-user-password", uri_, "rui"}, {"errada", "x"});
  EXPECT_EQ(wrong.code, admin::kExitFailed);
  EXPECT_TRUE(wrong.err.contains("Não foi possível conectar ao servidor")) << wrong.err.toStdString();
  EXPECT_TRUE(logs("Bia", "Nova#3"));
  EXPECT_TRUE(logs("rui", "Rui#1"));
}

TEST_F(ServerAdminTest, ListUsersOnAnEmptyServerDatabaseSaysHowToCreateTheTables) {
  // On a database without tables, list-users fails and points to create-db or migrate.
  const Result r = RunAdmin({"list-users", uri_}, {kServerPassword});
  EXPECT_EQ(r.code, admin::kExitFailed);
  EXPECT_TRUE(r.err.contains("create-db ou migrate")) << r.err.toStdString();
}

TEST_F(ServerAdminTest, MigrateCopiesIdsTotalsAndMovesTheNumbering) {
  const QString file = DemoFile();
  // Answers: the file's password Loja 2024, then the server's.
  const Result r = RunAdmin({"migrate", file, uri_}, {"Loja 2024", kServerPassword});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("itens_os: 12 linhas")) << r.out.toStdString();
  // The demo figures except clientes, which is 7 after the deletion; the inactive order is still
  // copied, so both sums stay 2209.0000.
  EXPECT_EQ(Figures(), "7|4|8|8|12|2209.0000|2209.0000");
  // The file's own ids 1 through 7 are kept, with no renumbering.
  EXPECT_EQ(Scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM clientes"), "1,2,3,4,5,6,7");
  // Yes/no and date-times arrive as the program reads them from the file.
  EXPECT_EQ(
      Scalar("SELECT string_agg(status::text, ',' ORDER BY id) FROM ordensservico"),
      OnFileScalar(file, "SELECT group_concat(status) FROM (SELECT status FROM OrdensServico ORDER BY id)"));
  EXPECT_EQ(
      Scalar("SELECT string_agg(to_char(dt_entrada, 'YYYY-MM-DD HH24:MI:SS'), ',' ORDER BY id) "
             "FROM ordensservico"),
      OnFileScalar(
          file, "SELECT group_concat(dt_entrada) FROM (SELECT dt_entrada FROM OrdensServico ORDER BY id)"));
  // Each table goes on from where the file was: the deleted client's id is not reused.
  admin::PgConnection db(uri_, kServerPassword);
  // The next client id is 9 although 7 is the highest id kept, because the file had already issued
  // 8; the next item id, 13, follows the 12 items.
  EXPECT_EQ(db.Scalar("INSERT INTO clientes (nome) VALUES ('Nova') RETURNING id"), "9");
  EXPECT_EQ(db.Scalar("INSERT INTO itens_os (os_id) VALUES (1) RETURNING id"), "13");
}

TEST_F(ServerAdminTest, MigrateRefusesATargetWithDataAndUndoesAMismatch) {
  const QString file = DemoFile();
  // A server database with one user makes the target non-empty.
  ASSERT_EQ(RunAdmin({"create-db", uri_, "--admin", "dono"}, {kServerPassword, "Chave#1"}).code,
            admin::kExitOk);
  // Refused on the users count; clientes stays at 0, so nothing was copied before the refusal.
  const Result full = RunAdmin({"migrate", file, uri_}, {"Loja 2024", kServerPassword});
  EXPECT_EQ(full.code, admin::kExitFailed);
  EXPECT_TRUE(full.err.contains("já tem dados (tabela Users: 1 linhas)")) << full.err.toStdString();
  EXPECT_EQ(Scalar("SELECT count(*) FROM clientes"), "0");

  // Something on the server changes what arrives: the totals differ and nothing stays.
  ASSERT_TRUE(PostgresServer::Instance().RunScript(
      "loja",
      "DELETE FROM users;"
      "CREATE FUNCTION arredonda() RETURNS trigger LANGUAGE plpgsql AS "
      "$$BEGIN NEW.item_subtotal := round(NEW.item_subtotal + 0.01, 2); RETURN NEW; END$$;"
      "CREATE TRIGGER arredonda BEFORE INSERT ON itens_os FOR EACH ROW EXECUTE FUNCTION arredonda();"));
  // The users row is removed so the emptiness check passes, and the trigger raises each item
  // subtotal by about one cent on insert, so the copied sum differs from the file's and migrate
  // must undo everything.
  const Result mismatch = RunAdmin({"migrate", file, uri_}, {"Loja 2024", kServerPassword});
  EXPECT_EQ(mismatch.code, admin::kExitFailed);
  EXPECT_TRUE(mismatch.err.contains("a soma de itens_os.item_subtotal")) << mismatch.err.toStdString();
  // Zero rows in clientes as well as in itens_os shows that the tables copied earlier were undone
  // too.
  EXPECT_EQ(Scalar("SELECT (SELECT count(*) FROM clientes) + (SELECT count(*) FROM itens_os)"), "0");
}

TEST_F(ServerAdminTest, WriteConfigKeepsTheAddressAndRefusesAnUnstorablePassword) {
  ASSERT_EQ(RunAdmin({"create-db", uri_, "--demo"}, {kServerPassword}).code, admin::kExitOk);
  // The address and the scrambled server password go into the INI at TUtil::IniFileServer().
  const Result r = RunAdmin({"write-config", exe_.Folder(), "--db", uri_}, {kServerPassword});
  ASSERT_EQ(r.code, admin::kExitOk) << r.err.toStdString();
  const QString ini = TUtil::IniFileServer();
  EXPECT_EQ(TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_BD, QString()), uri_);
  // Applying Criptografar to the stored value is expected to give back the plain password.
  EXPECT_EQ(TUtil::Criptografar(TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_PSWDB, QString())),
            kServerPassword);

  // A password the cipher would drop characters of is refused, for a server as for a file.
  const QString file = exe_.FilePath(QStringLiteral("demo.db"));
  admin::CreateDatabase(file, QStringLiteral("Loja 2024"), true, false);
  for (const QString& target : {uri_, file}) {
    // With --force an existing config would be overwritten, so the refusal must come from the
    // password check itself.
    const Result refused =
        RunAdmin({"write-config", exe_.Folder(), "--db", target, "--force"}, {QStringLiteral("senha\u2603")});
    EXPECT_EQ(refused.code, admin::kExitFailed) << target.toStdString();
    EXPECT_TRUE(refused.err.contains("não consegue guardar")) << refused.err.toStdString();
  }
  // The earlier address is still in the INI, so the refusals wrote nothing.
  EXPECT_EQ(TUtil::ReadIni(ini, INI_SESSAO_CONEXAO, INI_BD, QString()), uri_);
}

TEST_F(ServerAdminTest, AnEmptyPasswordIsLeftToThePasswordFile) {
  ASSERT_EQ(RunAdmin({"create-db", uri_, "--demo"}, {kServerPassword}).code, admin::kExitOk);
  // The line uses the host:port:database:user:password format of a libpq password file, and the
  // file is made owner-only because libpq ignores a password file that others can read.
  const QString pgpass = exe_.FilePath(QStringLiteral("pgpass"));
  QFile file(pgpass);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("127.0.0.1:%1:loja:%2:%3\n")
                 .arg(PostgresServer::Instance().Port())
                 .arg(QLatin1String(PostgresServer::kUser), kServerPassword)
                 .toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // PGPASSFILE is saved here and restored right after the two runs, before any assertion can
  // return early, so later tests see the original environment.
  const QByteArray before = qgetenv("PGPASSFILE");
  qputenv("PGPASSFILE", QFile::encodeName(pgpass));

  // An empty server password makes the tool connect with the entry from PGPASSFILE.
  const Result added = RunAdmin({"add-user", uri_, "caixa"}, {QString(), "Outra#2"});
  const Result written = RunAdmin({"write-config", exe_.Folder(), "--db", uri_}, {QString()});
  if (before.isEmpty())
    qunsetenv("PGPASSFILE");
  else
    qputenv("PGPASSFILE", before);
  EXPECT_EQ(added.code, admin::kExitOk) << added.err.toStdString();
  EXPECT_EQ(Scalar("SELECT count(*) FROM users WHERE login = 'caixa'"), "1");
  ASSERT_EQ(written.code, admin::kExitOk) << written.err.toStdString();
  // The output points to ~/.pgpass, and PswDB reads as empty rather than the ? default, so the key
  // is written with no value.
  EXPECT_TRUE(written.out.contains("~/.pgpass")) << written.out.toStdString();
  EXPECT_EQ(TUtil::ReadIni(TUtil::IniFileServer(), INI_SESSAO_CONEXAO, INI_PSWDB, QStringLiteral("?")),
            QString());
}

}  // namespace
