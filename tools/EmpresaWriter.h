#pragma once

#include <QString>

// Config.ini, section "Empresa": the shop printed at the top of every service order.
namespace admin {

struct Empresa {
  QString nome;
  QString endereco;
  QString telefone;
  QString cnpj;
};

// Writes the four keys into folder's Config.ini, keeping everything else in it. The
// file is replaced at once: a reader sees the old file or the new one, never a part.
// Gives the path written.
QString WriteEmpresa(const QString& folder, const Empresa& empresa);

}  // namespace admin
