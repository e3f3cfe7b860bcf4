/*
 * Updates the company section of a folder's Config.ini without a partial file ever taking its
 * name. The current file is copied byte for byte to a draft beside it, and the four keys are
 * written into the draft through TIniFile. The old permissions are carried over and the draft is
 * renamed over the file. Any failure after the copy removes the draft and rethrows.
 */
#include "tools/EmpresaWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>

#include "arquivos/Util/Constants.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFile.h"

namespace admin {

namespace {

const QString kFileName = QStringLiteral("Config.ini");

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // A missing Config.ini reads as empty, so the draft starts empty and a new file is made.
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()), EIO);
  return file.readAll();
}

}  // namespace

QString WriteEmpresa(const QString& folder, const Empresa& empresa) {
  // A name of only blanks counts as missing; the other three fields may be empty.
  if (empresa.nome.trimmed().isEmpty()) throw EConvertError(QStringLiteral("Informe o nome da empresa."));
  if (!QFileInfo(folder).isDir())
    throw EInOutError(QStringLiteral("A pasta não existe: %1").arg(folder), ENOENT);
  const QString path = QDir(folder).filePath(kFileName);

  // The four keys are set on a copy beside the file, which then takes its place.
  const QString draft = path + QStringLiteral(".novo");
  QFile::remove(draft);
  {
    QSaveFile copy(draft);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(ReadAll(path)) < 0 || !copy.commit())
      throw EInOutError(QStringLiteral("Não foi possível gravar em %1: %2").arg(folder, copy.errorString()),
                        EIO);
  }
  try {
    TIniFile ini(draft);
    ini.WriteString(INI_SESSAO_EMPRESA, INI_EMPRESA_NOME, empresa.nome);
    ini.WriteString(INI_SESSAO_EMPRESA, INI_EMPRESA_ENDERECO, empresa.endereco);
    ini.WriteString(INI_SESSAO_EMPRESA, INI_EMPRESA_TELEFONE, empresa.telefone);
    ini.WriteString(INI_SESSAO_EMPRESA, INI_EMPRESA_CNPJ, empresa.cnpj);
    // For a new file the draft keeps the permissions it was created with.
    if (QFile::exists(path)) QFile::setPermissions(draft, QFile::permissions(path));
    if (std::rename(QFile::encodeName(draft).constData(), QFile::encodeName(path).constData()) != 0)
      throw EInOutError(QStringLiteral("Não foi possível substituir %1").arg(path), errno);
  } catch (...) {
    QFile::remove(draft);
    throw;
  }
  return path;
}

}  // namespace admin
