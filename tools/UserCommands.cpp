#include "tools/UserCommands.h"

#include <QDir>

#include "tools/AdminDatabase.h"
#include "tools/CommandLine.h"
#include "tools/PasswordInput.h"
#include "tools/PgConnection.h"
#include "tools/PostgresAdmin.h"
#include "tools/UserAccounts.h"

namespace admin {

namespace {

const QString kFileName = QStringLiteral("o arquivo do banco de dados");
const QString kFileAndLogin = QStringLiteral("o arquivo do banco de dados ou o login");

QString UserPasswordQuestion(const QString& login) {
  return QStringLiteral("Senha do usuário %1").arg(login);
}

// The server's own password: asked or piped, never from the command line; empty leaves it
// to ~/.pgpass.
QString ServerPasswordFor(Console& console) {
  return AskPassword(console, QStringLiteral("Senha do servidor (vazia: usa o ~/.pgpass): "));
}

// How the database is named in messages: a server as typed, a file as the system writes paths.
QString Shown(const QString& target) {
  return IsServerUri(target) ? target : QDir::toNativeSeparators(target);
}

}  // namespace

QString DatabasePasswordFor(const QString& path, Console& console) {
  // With no password on the file nothing is asked, and the empty QString is passed on to the file
  // calls.
  if (!HasPassword(path)) return QString();
  return AskPassword(console, QStringLiteral("Senha do banco de dados: "));
}

int AddUserCommand(const QStringList& words, Console& console) {
  // The spec takes exactly two positional words (file, then login) and accepts a --nome option
  // with a value.
  const Parsed p =
      Parse(QStringLiteral("add-user"), words, {2, kFileAndLogin, {QStringLiteral("--nome")}, {}});
  const QString file = p.positional.at(0);
  NewUser user{p.positional.at(1), p.Value(QStringLiteral("--nome")), QString()};
  // Checked before any question, so that nobody types a password for nothing.
  user.password = QStringLiteral("-");
  // The password is still "-" here, so the check covers only the login and the name. The real
  // password replaces it only after the login is known to be free.
  CheckNewUser(user);
  if (IsServerUri(file)) {
    // Asked once and reused for both the existence check and the insert, so the user types it only
    // once.
    const QString serverPassword = ServerPasswordFor(console);
    if (ServerUserExists(file, serverPassword, user.login))
      throw EDatabaseError(QStringLiteral("Já existe um usuário com o login %1.").arg(user.login));
    user.password = AskNewPassword(console, UserPasswordQuestion(user.login));
    AddServerUser(file, serverPassword, user);
    console.out << QStringLiteral("Usuário %1 criado em %2\n").arg(user.login, file);
    return kExitOk;
  }
  const QString databasePassword = DatabasePasswordFor(file, console);
  if (UserExists(file, databasePassword, user.login))
    throw EDatabaseError(QStringLiteral("Já existe um usuário com o login %1.").arg(user.login));
  user.password = AskNewPassword(console, UserPasswordQuestion(user.login));
  AddUser(file, databasePassword, user);
  // Unlike the server branch, which prints the URI as typed, a file path is printed with the
  // system's separators.
  console.out << QStringLiteral("Usuário %1 criado em %2\n").arg(user.login, QDir::toNativeSeparators(file));
  return kExitOk;
}

int ListUsersCommand(const QStringList& words, Console& console) {
  const Parsed p = Parse(QStringLiteral("list-users"), words, {1, kFileName, {}, {}});
  const QString file = p.positional.at(0);
  // Only the chosen branch of the ternary runs, so the user is asked for the server password or
  // the file password, never both.
  const QList<UserRow> users = IsServerUri(file) ? ListServerUsers(file, ServerPasswordFor(console))
                                                 : ListUsers(file, DatabasePasswordFor(file, console));
  if (users.isEmpty()) {
    // An empty list is not an error: the hint names the target as Shown formats it, and the
    // command still exits with kExitOk.
    console.out << QStringLiteral("Nenhum usuário cadastrado. Crie um com: quorvel-admin add-user %1 LOGIN\n")
                       .arg(Shown(file));
    return kExitOk;
  }
  console.out << QStringLiteral("Código  Login                 Nome\n");
  for (const UserRow& user : users)
    console.out << QStringLiteral("%1  %2  %3\n").arg(user.id, 6).arg(user.login, -20).arg(user.nome);
  return kExitOk;
}

int SetUserPasswordCommand(const QStringList& words, Console& console) {
  const Parsed p = Parse(QStringLiteral("set-user-password"), words, {2, kFileAndLogin, {}, {}});
  const QString file = p.positional.at(0);
  const QString login = p.positional.at(1);
  if (IsServerUri(file)) {
    const QString serverPassword = ServerPasswordFor(console);
    // Checked before the question, so that nobody types a password for nothing.
    if (!ServerLoginExists(file, serverPassword, login))
      throw EDatabaseError(QStringLiteral("Usuário não encontrado: %1").arg(login));
    // The new password is asked only after the login check has passed.
    ChangeServerUserPassword(file, serverPassword, login,
                             AskNewPassword(console, UserPasswordQuestion(login)));
    console.out << QStringLiteral("Senha do usuário %1 alterada.\n").arg(login);
    return kExitOk;
  }
  const QString databasePassword = DatabasePasswordFor(file, console);
  if (!UserExists(file, databasePassword, login))
    throw EDatabaseError(QStringLiteral("Usuário não encontrado: %1").arg(login));
  ChangeUserPassword(file, databasePassword, login, AskNewPassword(console, UserPasswordQuestion(login)));
  console.out << QStringLiteral("Senha do usuário %1 alterada.\n").arg(login);
  return kExitOk;
}

QString UserUsageText() {
  // Each command line is indented two spaces and its description six. The last line applies to all
  // three commands.
  return QStringLiteral(
      "  add-user (ARQUIVO | postgresql://...) LOGIN [--nome NOME]\n"
      "      Cadastra quem entra no programa. A senha do usuário é perguntada.\n"
      "  list-users (ARQUIVO | postgresql://...)\n"
      "      Lista os usuários (código, login e nome; nunca a senha).\n"
      "  set-user-password (ARQUIVO | postgresql://...) LOGIN\n"
      "      Troca a senha de um usuário; a nova senha é perguntada.\n"
      "  Num servidor, os três perguntam antes a senha do servidor (vazia: usa o ~/.pgpass).\n");
}

}  // namespace admin
