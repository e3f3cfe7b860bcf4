/*
 * Builds folder and file paths as text ending in '/', from the executable's folder, the XDG
 * base-directory variables and fixed system paths. ServerConfigCandidates fixes one search order,
 * and FoundServerConfig, IsPortable and MissingConfigMessage all walk it. IsPortable then chooses
 * the log folder. Apart from existence checks, only MakeUserConfigFolder touches the disk.
 */
#include "arquivos/Util/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"

namespace locations {

namespace {

const QString kApplicationFolder = QStringLiteral("quorvel/");

// $variable when it holds an absolute path (the base directory rules ignore others),
// else the home folder + fallback.
QString BaseFolder(const char* variable, const QString& fallback) {
  const QString value = qEnvironmentVariable(variable);
  // A relative or unset variable falls back to the home folder. With XDG_CONFIG_HOME unset,
  // UserConfigFolder gives ~/.config/quorvel/ under the home path.
  QString base = QDir::isAbsolutePath(value) ? value : QDir::homePath() + QLatin1Char('/') + fallback;
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base;
}

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString UserConfigFolder() {
  return BaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + kApplicationFolder;
}

QString SystemConfigFolder() {
  return QStringLiteral("/etc/") + kApplicationFolder;
}

QString UserStateFolder() {
  return BaseFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + kApplicationFolder;
}

QString UserDataFolder() {
  return BaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + kApplicationFolder;
}

QString ShareFolder() {
  // cleanPath resolves the '..' and drops the trailing slash, which WithSlash restores. An
  // executable folder of /usr/bin/ gives /usr/share/quorvel/.
  return WithSlash(QDir::cleanPath(rtl::ExecutableFolder() + QStringLiteral("../share/quorvel")));
}

QStringList ServerConfigCandidates() {
  const QString name = QString::fromLatin1(kServerConfigName);
  return {rtl::ExecutableFolder() + name, UserConfigFolder() + name, SystemConfigFolder() + name};
}

QString FoundServerConfig() {
  for (const QString& candidate : ServerConfigCandidates())
    if (QFileInfo(candidate).isFile()) return candidate;
  return QString();
}

bool IsPortable() {
  return QFileInfo(ServerConfigCandidates().constFirst()).isFile();
}

QString LogFolder() {
  return IsPortable() ? rtl::ExecutableFolder() + QStringLiteral("Logs/")
                      : UserStateFolder() + QStringLiteral("Logs/");
}

QString ResourceFile(const QString& name) {
  for (const QString& folder : {rtl::ExecutableFolder(), ShareFolder()})
    if (QFileInfo(folder + name).isFile()) return folder + name;
  return QString();
}

QString MissingConfigMessage() {
  QString tried;
  // Each tried path goes on its own indented line after a CR LF.
  for (const QString& candidate : ServerConfigCandidates()) tried += QStringLiteral("\r\n  ") + candidate;
  return QStringLiteral(
             "Configuração não encontrada: o arquivo %1 não está em nenhum destes lugares:%2\r\n"
             "Crie-o com: quorvel-admin write-config --db CAMINHO_DO_BANCO\r\n"
             "(grava em %3; veja man quorvel-admin)")
      .arg(QString::fromLatin1(kServerConfigName), tried, UserConfigFolder());
}

QString MakeUserConfigFolder() {
  const QString folder = UserConfigFolder();
  // Any mkpath failure is thrown with EACCES, whatever its actual cause.
  if (!QDir().mkpath(folder))
    throw EInOutError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder), EACCES);
  // Owner-only read, write and search (0700), applied after creation. Only the last folder gets
  // it; intermediate folders made by mkpath keep their default permissions.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return folder;
}

}  // namespace locations
