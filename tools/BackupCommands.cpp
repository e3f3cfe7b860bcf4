/*
 * Carries out the backup and restore commands. Each parses its words with Parse and hands the
 * files to the db backup routines. The paths those routines give back are reported on console.out
 * with native separators. Failures propagate as exceptions to the caller.
 */
#include "tools/BackupCommands.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <charconv>

#include "arquivos/Util/FileLocations.h"
#include "platform/db/sqlite/DatabaseBackup.h"
#include "tools/CommandLine.h"

namespace admin {

namespace {

int KeepCount(const QString& text) {
  const QByteArray digits = text.toLatin1();
  int value = 0;
  // from_chars skips no blanks, so " 3" and "3x" fail the end check. "0" and "-2" fall below 1 and
  // "99999999999" overflows; each raises EUsageError.
  const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
  if (digits.isEmpty() || error != std::errc() || end != digits.constData() + digits.size() || value < 1)
    throw EUsageError(QStringLiteral("--keep exige um número inteiro a partir de 1, não \"%1\".").arg(text));
  return value;
}

}  // namespace

QString DefaultBackupFolder() {
  return locations::UserDataFolder() + QStringLiteral("copias/");
}

int BackupCommand(const QStringList& words, Console& console) {
  // One file is required and one folder may follow; --keep is the only option.
  const Parsed p =
      Parse(QStringLiteral("backup"), words,
            {1, QStringLiteral("o arquivo do banco de dados"), {QStringLiteral("--keep")}, {}, 1});
  const QString file = p.positional.at(0);
  // A keep of 0 means no pruning.
  const int keep = p.Has(QStringLiteral("--keep")) ? KeepCount(p.Value(QStringLiteral("--keep"))) : 0;
  QString folder = p.positional.size() > 1 ? p.positional.at(1) : QString();
  // An explicitly empty folder also takes the default. Only the default folder is created here and
  // limited to its owner; a folder given on the command line is used as it is.
  if (folder.isEmpty()) {
    folder = DefaultBackupFolder();
    if (!QDir().mkpath(folder))
      throw EInOutError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder), EACCES);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString copy = db::BackupToFolder(file, folder);
  console.out
      << QStringLiteral("Cópia de segurança gravada e verificada: %1\n").arg(QDir::toNativeSeparators(copy));
  // Pruning comes after the copy is written and reported, so a backup that throws removes nothing.
  if (keep > 0) {
    const QStringList removed = db::PruneBackups(file, folder, keep);
    for (const QString& old : removed)
      console.out << QStringLiteral("Cópia antiga apagada: %1\n").arg(QDir::toNativeSeparators(old));
  }
  return kExitOk;
}

int RestoreCommand(const QStringList& words, Console& console) {
  // Exactly two words: the copy, then the database file it replaces.
  const Parsed p = Parse(QStringLiteral("restore"), words,
                         {2, QStringLiteral("a cópia ou o arquivo do banco de dados"), {}, {}});
  QString aside;
  db::RestoreBackup(p.positional.at(0), p.positional.at(1), &aside);
  console.out << QStringLiteral("Banco de dados restaurado de %1\n")
                     .arg(QDir::toNativeSeparators(p.positional.at(0)));
  // The set-aside path is printed only when RestoreBackup filled it.
  if (!aside.isEmpty())
    console.out
        << QStringLiteral("O arquivo anterior foi guardado em %1\n").arg(QDir::toNativeSeparators(aside));
  return kExitOk;
}

QString BackupUsageText() {
  return QStringLiteral(
             "  backup ARQUIVO [PASTA] [--keep N]\n"
             "      Grava uma cópia verificada do banco, mesmo com o programa aberto, com a data e a\n"
             "      hora no nome. --keep N deixa só as N mais novas. Sem PASTA:\n"
             "      %1\n"
             "  restore CÓPIA ARQUIVO\n"
             "      Confere a cópia e a põe no lugar do banco; o arquivo atual é guardado ao lado.\n"
             "      Feche o programa antes.\n")
      .arg(DefaultBackupFolder());
}

}  // namespace admin
