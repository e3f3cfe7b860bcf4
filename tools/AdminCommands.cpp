/*
 * Dispatches the admin tool's command line: Run takes the first word as the command, hands the
 * remaining words to a handler, and turns a thrown EUsageError into kExitUsage and any other
 * Exception into kExitFailed, printing the message after "Erro: ". The handlers here parse their
 * words with Parse and gather passwords and answers through the Console before they call one
 * storage routine, then print a summary. A target accepted by IsServerUri goes to the PostgreSQL
 * routines, and anything else is treated as a database file. In these handlers every question
 * comes before the storage call, so a refusal during the questions leaves nothing written.
 */
#include "tools/AdminCommands.h"

#include <QDir>
#include <QFileInfo>

#include "arquivos/Util/FileLocations.h"
#include "tools/AdminDatabase.h"
#include "tools/BackupCommands.h"
#include "tools/CommandLine.h"
#include "tools/EmpresaWriter.h"
#include "tools/PasswordInput.h"
#include "tools/PgConnection.h"
#include "tools/PostgresAdmin.h"
#include "tools/ServerConfigWriter.h"
#include "tools/UserAccounts.h"
#include "tools/UserCommands.h"

namespace admin {

namespace {

// The server's own password, asked once (the server already has it); empty leaves it to
// ~/.pgpass. It is never taken from the command line.
QString ServerPassword(Console& console, const Parsed& p) {
  // A --password option is refused as a usage error rather than ignored.
  if (p.Has(QStringLiteral("--password")))
    throw EUsageError(
        QStringLiteral("Para um servidor a senha não vai na linha de comando: ela é perguntada (ou lida da "
                       "entrada padrão)."));
  return AskPassword(console, QStringLiteral("Senha do servidor (vazia: usa o ~/.pgpass): "));
}

// Flushes after each line, so progress shows while a long server operation is still running.
void PrintProgress(Console& console, const QString& line) {
  console.out << line << QStringLiteral("\n");
  console.out.flush();
}

int CreateDbOnServer(const QString& uri, const Parsed& p, NewUser first, Console& console) {
  // A server database is never replaced, so --force is refused for a server.
  if (p.Flag(QStringLiteral("--force")))
    throw EUsageError(QStringLiteral("--force não vale para um servidor: o banco precisa estar vazio."));
  const bool demo = p.Flag(QStringLiteral("--demo"));
  const bool withAdmin = p.Has(QStringLiteral("--admin"));
  const QString password = ServerPassword(console, p);
  // Checked before the new user's password is asked.
  RequireServerLogin(uri, password);
  // The login was already checked in CreateDb; its password is asked only after the server
  // accepted the connection.
  if (withAdmin)
    first.password = AskNewPassword(console, QStringLiteral("Senha do usuário %1").arg(first.login));
  // nullptr is passed when only --demo was given.
  CreateServerDatabase(uri, password, demo, withAdmin ? &first : nullptr,
                       [&console](const QString& line) { PrintProgress(console, line); });
  console.out << QStringLiteral("Tabelas criadas no servidor: %1%2\n")
                     .arg(uri, demo ? QStringLiteral(" (com dados de demonstração)") : QString());
  if (withAdmin) console.out << QStringLiteral("Primeiro usuário: %1\n").arg(first.login);
  return kExitOk;
}

int Migrate(const QStringList& words, Console& console) {
  // The spec gives the positional count, a description of the positionals, the options that take
  // values and the flags; migrate takes two positionals, with no options and no flags.
  const Parsed p = Parse(QStringLiteral("migrate"), words,
                         {2, QStringLiteral("o arquivo do banco de dados e o endereço do servidor"), {}, {}});
  const QString file = p.positional.at(0);
  const QString uri = p.positional.at(1);
  // Only a server address is accepted as the target, so file-to-file copies are refused as usage
  // errors.
  if (!IsServerUri(uri))
    throw EUsageError(
        QStringLiteral("O destino precisa ser um servidor: postgresql://SERVIDOR:PORTA/BANCO?user=..."));
  // The file's password is asked before the server's.
  const QString filePassword = DatabasePasswordFor(file, console);
  const QString serverPassword = ServerPassword(console, p);
  const std::vector<CopiedTable> copied =
      MigrateToServer(file, filePassword, uri, serverPassword,
                      [&console](const QString& line) { PrintProgress(console, line); });
  // Printed only after MigrateToServer returns; when a check fails it throws, and Run prints the
  // error instead.
  console.out << QStringLiteral("Cópia conferida (linhas e totais em dinheiro) e gravada em %1\n").arg(uri);
  // One line per table, with its row count and the next code the server will hand out.
  for (const CopiedTable& t : copied)
    console.out
        << QStringLiteral("  %1: %2 linhas, próximo código %3\n").arg(t.table).arg(t.rows).arg(t.nextId);
  return kExitOk;
}

int CreateDb(const QStringList& words, Console& console) {
  const Parsed p = Parse(QStringLiteral("create-db"), words,
                         {1,
                          QStringLiteral("o arquivo do banco de dados"),
                          {QStringLiteral("--password"), QStringLiteral("--admin"), QStringLiteral("--nome")},
                          {QStringLiteral("--demo"), QStringLiteral("--force")}});
  const QString file = p.positional.at(0);
  const bool demo = p.Flag(QStringLiteral("--demo"));
  const bool withAdmin = p.Has(QStringLiteral("--admin"));
  // A database without users opens, but nobody can log in to it.
  if (!demo && !withAdmin)
    throw EUsageError(QStringLiteral(
        "Informe o primeiro usuário com --admin LOGIN (ou use --demo para os dados de demonstração): "
        "sem nenhum usuário ninguém consegue entrar no programa."));
  // --nome without --admin is refused as a usage error.
  if (!withAdmin && p.Has(QStringLiteral("--nome")))
    throw EUsageError(QStringLiteral("A opção --nome acompanha --admin LOGIN."));
  // The password starts as "-" and is replaced by the asked password only with --admin;
  // CheckNewUser sees this value, before any question is asked.
  NewUser first{p.Value(QStringLiteral("--admin")), p.Value(QStringLiteral("--nome")), QStringLiteral("-")};
  if (withAdmin) CheckNewUser(first);
  // A server address branches off before the file checks, so --force and --password follow the
  // server rules.
  if (IsServerUri(file)) return CreateDbOnServer(file, p, first, console);
  // Runs before any question, so a refusal here asks for nothing.
  CheckCanCreate(file, p.Flag(QStringLiteral("--force")));

  // OptionOrAsk takes --password when it is present and otherwise calls the lambda; an empty
  // answer means the file gets no password.
  const QString password = OptionOrAsk(console, p, QStringLiteral("--password"), [&console] {
    return AskNewPassword(console, QStringLiteral("Senha do banco de dados (vazia para nenhuma)"));
  });
  // Checked before the user's password is asked and before anything is created.
  CheckStorablePassword(password);
  if (withAdmin)
    first.password = AskNewPassword(console, QStringLiteral("Senha do usuário %1").arg(first.login));
  CreateDatabase(file, password, demo, p.Flag(QStringLiteral("--force")), withAdmin ? &first : nullptr);
  console.out << QStringLiteral("Banco de dados criado: %1%2\n")
                     .arg(QDir::toNativeSeparators(file),
                          demo ? QStringLiteral(" (com dados de demonstração)") : QString());
  if (withAdmin) console.out << QStringLiteral("Primeiro usuário: %1\n").arg(first.login);
  return kExitOk;
}

int SetPassword(const QStringList& words, Console& console) {
  const Parsed p = Parse(QStringLiteral("set-password"), words,
                         {1,
                          QStringLiteral("o arquivo do banco de dados"),
                          {QStringLiteral("--password"), QStringLiteral("--old")},
                          {}});
  const QString file = p.positional.at(0);
  // The current password is asked only when the file has one and it was not given.
  const QString current = OptionOrAsk(console, p, QStringLiteral("--old"), [&] {
    return HasPassword(file) ? AskPassword(console, QStringLiteral("Senha atual: ")) : QString();
  });
  const QString next = OptionOrAsk(console, p, QStringLiteral("--password"), [&console] {
    return AskNewPassword(console, QStringLiteral("Nova senha"));
  });
  // An empty new password removes the file's password, as the message below reports.
  ChangePassword(file, current, next);
  console.out << (next.isEmpty() ? QStringLiteral("Senha removida do banco de dados: %1\n")
                                 : QStringLiteral("Senha do banco de dados alterada: %1\n"))
                     .arg(QDir::toNativeSeparators(file));
  // ServerConfig.ini holds the database password, so after a change the tool prints the
  // write-config command that refreshes it.
  console.out << QStringLiteral(
                     "Atualize o ServerConfig.ini com: quorvel-admin write-config PASTA --db %1 --force\n")
                     .arg(QDir::toNativeSeparators(file));
  return kExitOk;
}

int WriteConfig(const QStringList& words, Console& console) {
  const Parsed p = Parse(QStringLiteral("write-config"), words,
                         {0,
                          QStringLiteral("a pasta do programa"),
                          {QStringLiteral("--db"), QStringLiteral("--password")},
                          {QStringLiteral("--force")},
                          1});
  // --db is required although the spec lists it among the options.
  if (!p.Has(QStringLiteral("--db")))
    throw EUsageError(QStringLiteral("Informe o banco de dados com --db ARQUIVO."));
  const QString database = p.Value(QStringLiteral("--db"));
  // Without a folder: the user's configuration folder, which the program reads too.
  const QString folder =
      p.positional.isEmpty() ? locations::MakeUserConfigFolder() : p.positional.constFirst();
  // Refuses when no folder could be determined, whether given or made.
  if (folder.isEmpty()) throw EUsageError(QStringLiteral("Falta a pasta do programa para write-config."));
  const bool server = IsServerUri(database);
  // The resolved path is used only to look for the file; WriteServerConfig still receives the text
  // as given. For example, dados/loja.db with the folder /opt/app is looked for at
  // /opt/app/dados/loja.db.
  const QString resolved = QDir::isAbsolutePath(database) ? database : QDir(folder).filePath(database);
  // For a server the password is asked through ServerPassword. For a file, --password is used if
  // present; otherwise the password is asked only when the resolved path is an existing file, and
  // is empty when it is not.
  const QString password =
      server ? ServerPassword(console, p) : OptionOrAsk(console, p, QStringLiteral("--password"), [&] {
        return QFileInfo(resolved).isFile() ? DatabasePasswordFor(resolved, console) : QString();
      });
  const QString written = WriteServerConfig(folder, database, password, p.Flag(QStringLiteral("--force")));
  console.out << QStringLiteral("Configuração gravada: %1\n").arg(QDir::toNativeSeparators(written));
  // A server with no stored password falls back to ~/.pgpass, so the tool says so.
  if (server && password.isEmpty())
    console.out << QStringLiteral(
        "Sem senha no ServerConfig.ini: o programa usa a do ~/.pgpass deste usuário.\n");
  // A relative file path is written anyway but warned about on the error stream, and the exit code
  // stays kExitOk.
  if (!server && QDir::isRelativePath(database))
    console.err << QStringLiteral(
                       "Aviso: o caminho %1 é relativo; o programa o procura a partir da sua pasta. "
                       "Prefira um caminho absoluto.\n")
                       .arg(database);
  return kExitOk;
}

// Each answer is one line, from the terminal or a pipe; nothing is written until all
// four are in.
int WriteEmpresaCommand(const QStringList& words, Console& console) {
  const Parsed p =
      Parse(QStringLiteral("write-empresa"), words, {1, QStringLiteral("a pasta do programa"), {}, {}});
  const auto ask = [&console](const QString& prompt) {
    // A Console without askLine behaves like input that has already ended.
    const std::optional<QString> answer = console.askLine ? console.askLine(prompt) : std::nullopt;
    if (!answer)
      throw EUsageError(QStringLiteral("A entrada terminou antes de todas as respostas; nada foi gravado."));
    // Answers are trimmed, so "  Oficina  " is stored as "Oficina" and a blank line as empty.
    return answer->trimmed();
  };
  Empresa empresa;
  empresa.nome = ask(QStringLiteral("Nome da empresa: "));
  empresa.endereco = ask(QStringLiteral("Endereço: "));
  empresa.telefone = ask(QStringLiteral("Telefone: "));
  empresa.cnpj = ask(QStringLiteral("CNPJ: "));
  // Reached only once all four answers are in; WriteEmpresa returns the path it wrote, which is
  // printed with native separators.
  const QString written = WriteEmpresa(p.positional.at(0), empresa);
  console.out << QStringLiteral("Dados da empresa gravados: %1\n").arg(QDir::toNativeSeparators(written));
  return kExitOk;
}

}  // namespace

// %1 is filled with the user configuration folder, and the user and backup sections are placed
// between write-config and write-empresa.
QString UsageText() {
  return QStringLiteral(
             "Uso: quorvel-admin COMANDO [opções]\n"
             "\n"
             "Comandos:\n"
             "  create-db ARQUIVO (--admin LOGIN [--nome NOME] | --demo) [--force]\n"
             "      Cria um banco de dados novo com as cinco tabelas do sistema e o primeiro\n"
             "      usuário (--admin) ou os dados de demonstração (--demo, com admin / senha).\n"
             "      Pergunta a senha do banco (vazia: sem senha) e a do primeiro usuário.\n"
             "  create-db postgresql://SERVIDOR:PORTA/BANCO?user=PAPEL (--admin LOGIN | --demo)\n"
             "      O mesmo num banco vazio de um servidor PostgreSQL. Pergunta a senha do\n"
             "      servidor (vazia: usa o ~/.pgpass).\n"
             "  migrate ARQUIVO postgresql://SERVIDOR:PORTA/BANCO?user=PAPEL\n"
             "      Copia as cinco tabelas do arquivo para um banco vazio do servidor, com os\n"
             "      mesmos códigos, e confere linhas e totais; qualquer diferença desfaz tudo.\n"
             "  set-password ARQUIVO\n"
             "      Troca a senha do banco (uma senha vazia a remove); pergunta a atual e a nova.\n"
             "  write-config [PASTA] --db (ARQUIVO | postgresql://...) [--force]\n"
             "      Grava PASTA/ServerConfig.ini (seção Conexao: CaminhoBD e PswDB embaralhada),\n"
             "      legível só pelo dono. Sem PASTA: %1\n"
             "      Pergunta a senha do banco, quando ele tem uma (do servidor: vazia usa o ~/.pgpass).\n")
             .arg(locations::UserConfigFolder()) +
         UserUsageText() + BackupUsageText() +
         QStringLiteral(
             "  write-empresa PASTA\n"
             "      Pergunta nome, endereço, telefone e CNPJ da loja (uma linha cada, do terminal\n"
             "      ou de um pipe) e os grava em PASTA/Config.ini, seção Empresa, para a OS impressa.\n"
             "  --help\n"
             "      Mostra esta ajuda.\n"
             "\n"
             "Senhas: cada pergunta lê uma linha. No terminal a senha não aparece e uma senha nova\n"
             "é pedida duas vezes; por um pipe, uma vez só (printf 'senha\\n' | quorvel-admin ...).\n"
             "As opções antigas --password e --old ainda funcionam, mas deixam a senha visível\n"
             "para outros usuários da máquina.\n"
             "Nenhum comando substitui um banco ou uma configuração existente sem --force.\n");
}

int Run(const QStringList& arguments, Console& console) {
  // With no arguments, usage goes to the error stream and the exit is kExitUsage.
  if (arguments.isEmpty()) {
    console.err << UsageText();
    console.err.flush();
    return kExitUsage;
  }
  const QString command = arguments.constFirst();
  const QStringList rest = arguments.mid(1);
  int code = kExitOk;
  try {
    // --help or -h anywhere in the arguments wins over the command, so "create-db x --help" prints
    // help and creates nothing.
    if (command == QStringLiteral("help") || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h")))
      console.out << UsageText();
    else if (command == QStringLiteral("create-db"))
      code = CreateDb(rest, console);
    else if (command == QStringLiteral("set-password"))
      code = SetPassword(rest, console);
    else if (command == QStringLiteral("write-config"))
      code = WriteConfig(rest, console);
    else if (command == QStringLiteral("migrate"))
      code = Migrate(rest, console);
    else if (command == QStringLiteral("write-empresa"))
      code = WriteEmpresaCommand(rest, console);
    else if (command == QStringLiteral("add-user"))
      code = AddUserCommand(rest, console);
    else if (command == QStringLiteral("list-users"))
      code = ListUsersCommand(rest, console);
    else if (command == QStringLiteral("set-user-password"))
      code = SetUserPasswordCommand(rest, console);
    else if (command == QStringLiteral("backup"))
      code = BackupCommand(rest, console);
    else if (command == QStringLiteral("restore"))
      code = RestoreCommand(rest, console);
    else
      throw EUsageError(QStringLiteral("Comando desconhecido: %1 (veja quorvel-admin --help)").arg(command));
  } catch (const EUsageError& e) {
    // Usage errors, such as an unknown command or input that ended early, exit with kExitUsage.
    console.err << QStringLiteral("Erro: ") << e.Message() << QStringLiteral("\n");
    code = kExitUsage;
  } catch (const Exception& e) {
    // Any other Exception from a handler, such as a refused name or a failed connection, exits
    // with kExitFailed.
    console.err << QStringLiteral("Erro: ") << e.Message() << QStringLiteral("\n");
    code = kExitFailed;
  }
  // Both streams are flushed on every path, so callers that capture them into strings see the full
  // text.
  console.out.flush();
  console.err.flush();
  return code;
}

}  // namespace admin
