#include "tools/CommandLine.h"

namespace admin {

// Options are recognised anywhere among the words. A value option takes the next word whatever it
// is, so "--keep --force" gives --keep the value "--force". A repeated flag is ignored and a
// repeated value option refused. A single-dash word counts as positional.
Parsed Parse(const QString& command, const QStringList& words, const CommandShape& shape) {
  Parsed parsed;
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& word = words.at(i);
    if (shape.valueOptions.contains(word)) {
      if (i + 1 >= words.size()) throw EUsageError(QStringLiteral("A opção %1 exige um valor.").arg(word));
      if (parsed.values.contains(word))
        throw EUsageError(QStringLiteral("A opção %1 foi dada duas vezes.").arg(word));
      parsed.values.insert(word, words.at(++i));
    } else if (shape.flagOptions.contains(word)) {
      parsed.flags.insert(word);
    } else if (word.startsWith(QStringLiteral("--"))) {
      throw EUsageError(QStringLiteral("Opção desconhecida para %1: %2").arg(command, word));
    } else {
      parsed.positional << word;
    }
  }
  if (parsed.positional.size() < shape.positional)
    throw EUsageError(QStringLiteral("Falta %1 para %2.").arg(shape.positionalName, command));
  // The extra word reported is the last positional one.
  if (parsed.positional.size() > shape.positional + shape.optionalPositional)
    throw EUsageError(QStringLiteral("Argumento a mais para %1: %2").arg(command, parsed.positional.last()));
  // A required word given as an empty string counts as missing, as if it were absent.
  for (qsizetype i = 0; i < shape.positional; ++i)
    if (parsed.positional.at(i).isEmpty())
      throw EUsageError(QStringLiteral("Falta %1 para %2.").arg(shape.positionalName, command));
  return parsed;
}

}  // namespace admin
