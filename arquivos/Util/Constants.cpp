/*
 * Defines the section and key names declared in the header. Each is built once at static
 * initialisation, so every reader and writer of the ini files uses the same spelling.
 */
#include "arquivos/Util/Constants.h"

const QString INI_SESSAO_CONEXAO = QStringLiteral("Conexao");
const QString INI_BD = QStringLiteral("CaminhoBD");
const QString INI_PSWDB = QStringLiteral("PswDB");

// Keys of the printer section. MargemVazio treats the margins as unset when any of the four margin
// keys is empty.
const QString INI_PDV_IMPRESSORA = QStringLiteral("Impressora");
const QString INI_PDV_CHAVE_MARGEMESQU = QStringLiteral("MargemEsqu");
const QString INI_PDV_CHAVE_MARGEMDIRE = QStringLiteral("MargemDire");
const QString INI_PDV_CHAVE_MARGEMSUPE = QStringLiteral("MargemSupe");
const QString INI_PDV_CHAVE_MARGEMINFE = QStringLiteral("MargemInfe");
const QString INI_PDV_CHAVE_MODELOOS = QStringLiteral("ModeloOS");

const QString INI_SESSAO_EMPRESA = QStringLiteral("Empresa");
const QString INI_EMPRESA_NOME = QStringLiteral("Nome");
const QString INI_EMPRESA_ENDERECO = QStringLiteral("Endereco");
const QString INI_EMPRESA_TELEFONE = QStringLiteral("Telefone");
const QString INI_EMPRESA_CNPJ = QStringLiteral("CNPJ");
