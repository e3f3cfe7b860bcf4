#include "tools/ServerConfigWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "platform/rtl/Exceptions.h"
#include "tools/AdminDatabase.h"
#include "tools/PgConnection.h"
#include "tools/PostgresAdmin.h"

namespace admin {

namespace {

const QString kFileName = QStringLiteral("ServerConfig.ini");

[[noreturn]] void Fail(const QString& what, const QString& path, int error) {
  throw EInOutError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))),
                    error);
}

// The place of the file, which must not be a symbolic link: writing through one would
// put the scrambled password wherever it points.
void CheckTarget(const QString& path, bool replace) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    if (errno == ENOENT) return;
    Fail(QStringLiteral("Não foi possível examinar"), path, errno);
  }
  if (S_ISLNK(st.st_mode))
    throw EInOutError(QStringLiteral("%1 é um link simbólico; por segurança ele não é seguido. Apague o link "
                                     "ou grave a configuração em outra pasta.")
                          .arg(path),
                      ELOOP);
  if (!S_ISREG(st.st_mode))
    throw EInOutError(QStringLiteral("O caminho não é um arquivo: %1").arg(path), EISDIR);
  if (!replace)
    throw EInOutError(QStringLiteral("O arquivo já existe: %1 (use --force para substituí-lo)").arg(path),
                      EEXIST);
}

// The keys of the file being replaced, read without following a link; one that cannot
// be read is not replaced, or its other keys would be lost.
QByteArray CurrentContent(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    Fail(QStringLiteral("Não foi possível ler"), path, errno);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    Fail(QStringLiteral("Não foi possível ler"), path, EIO);
  }
  return file.readAll();
}

// Moves the finished file into place in one step: readers see the old file or the new
// one, never half of it. Without replace a file that appeared meanwhile is kept.
void MoveIntoPlace(const QString& building, const QString& path, bool replace) {
  const QByteArray from = QFile::encodeName(building);
  const QByteArray to = QFile::encodeName(path);
  if (replace) {
    if (::rename(from.constData(), to.constData()) != 0)
      Fail(QStringLiteral("Não foi possível gravar"), path, errno);
    return;
  }
  if (::link(from.constData(), to.constData()) != 0) {
    const int error = errno;
    if (error == EEXIST)
      throw EInOutError(QStringLiteral("O arquivo já existe: %1 (use --force para substituí-lo)").arg(path),
                        error);
    Fail(QStringLiteral("Não foi possível gravar"), path, error);
  }
  ::unlink(from.constData());
}

void SyncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

QString WriteServerConfig(const QString& folder, const QString& databasePath, const QString& password,
                          bool replace) {
  if (databasePath.isEmpty())
    throw EConvertError(QStringLiteral("Informe o banco de dados com --db ARQUIVO."));
  CheckStorablePassword(password);
  if (!QFileInfo(folder).isDir())
    throw EInOutError(QStringLiteral("A pasta não existe: %1").arg(folder), ENOENT);

  if (IsServerUri(databasePath)) {
    // The server must take the login now: a PC set up wrong is found here, not at the counter.
    RequireServerDatabase(databasePath, password);
  } else {
    // The program takes a relative path from its own folder, which is where this file goes.
    const QString database =
        QDir::isAbsolutePath(databasePath) ? databasePath : QDir(folder).filePath(databasePath);
    if (!AcceptsPassword(database, password))
      throw EDatabaseError(QStringLiteral("A senha informada não abre o banco de dados %1").arg(database));
  }

  const QString path = QDir(folder).filePath(kFileName);
  CheckTarget(path, replace);

  // Made beside the target, readable by its owner only from its creation on.
  QTemporaryFile scratch(path + QStringLiteral(".novo-XXXXXX"));
  if (!scratch.open()) Fail(QStringLiteral("Não foi possível criar um arquivo em"), folder, errno);
  if (::fchmod(scratch.handle(), S_IRUSR | S_IWUSR) != 0)
    Fail(QStringLiteral("Não foi possível restringir o acesso a"), scratch.fileName(), errno);
  if (replace) scratch.write(CurrentContent(path));
  scratch.close();
  const QString building = scratch.fileName();
  TUtil::WriteIni(building, INI_SESSAO_CONEXAO, INI_BD, databasePath);
  TUtil::WriteIni(building, INI_SESSAO_CONEXAO, INI_PSWDB, TUtil::Criptografar(password));
  ::chmod(QFile::encodeName(building).constData(), S_IRUSR | S_IWUSR);
  SyncFile(building);
  MoveIntoPlace(building, path, replace);
  scratch.setAutoRemove(false);  // its name is the configuration's now
  return path;
}

}  // namespace admin
