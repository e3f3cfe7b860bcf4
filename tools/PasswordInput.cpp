#include "tools/PasswordInput.h"

namespace admin {

QString AskPassword(Console& console, const QString& prompt) {
  // A console without askSecret is treated like input that has ended.
  const std::optional<QString> answer = console.askSecret ? console.askSecret(prompt) : std::nullopt;
  if (!answer) throw EUsageError(QStringLiteral("Senha não informada (a entrada terminou)."));
  return *answer;
}

QString AskNewPassword(Console& console, const QString& what) {
  const QString first = AskPassword(console, QStringLiteral("%1: ").arg(what));
  // From a pipe only one line is read, so a script can supply a new password on a single line.
  if (!console.terminal) return first;
  // The first letter of what is lowered for the second prompt: "Nova senha" asks "Nova senha: "
  // and then "Repita a nova senha: ".
  const QString second =
      AskPassword(console, QStringLiteral("Repita a %1: ").arg(what.left(1).toLower() + what.mid(1)));
  if (first != second) throw EUsageError(QStringLiteral("As senhas digitadas não conferem."));
  return first;
}

void WarnPasswordOnCommandLine(Console& console, const QString& option) {
  console.err
      << QStringLiteral(
             "Aviso: a senha dada em %1 fica visível para outros usuários desta máquina (lista de "
             "processos) e no histórico do shell. Prefira digitá-la quando perguntada ou enviá-la pela "
             "entrada padrão.\n")
             .arg(option);
}

}  // namespace admin
