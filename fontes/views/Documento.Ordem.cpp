/*
 * Reads one service order from the database and turns it into a printable document in either the
 * A4 or the 80 mm roll layout. CarregarOrdemImpressa runs two queries, one for the order with its
 * client and users and one for its items, and fills a TOrdemImpressa. DocumentoOrdem then passes
 * that order to the helpers in the anonymous namespace. Cabecalho builds the page header, and
 * DadosDaOrdem, Itens and Totais append to one body in that fixed order. Each helper takes the
 * bobina flag and picks between a single stacked column for the roll and weighted side-by-side
 * cells for A4.
 */
#include "fontes/views/Documento.Ordem.h"

#include <cmath>
#include <memory>

#include "arquivos/Util/Constants.h"
#include "arquivos/Util/Util.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Fonts.h"

using report::TDocCell;
using report::TDocRow;
using report::TDocStyle;

namespace {

// Format for every money value and also for quantities, so a quantity of 3 prints with two
// decimals like a price.
const QString kValor = QStringLiteral(",0.00");

// The caller owns the returned data set, which is already open on the first record. The unique_ptr
// closes it when the caller's scope ends.
std::unique_ptr<TADODataSet> Consulta(TADOConnection* connection, const QString& sql) {
  auto dataSet = std::make_unique<TADODataSet>();
  dataSet->SetConnection(connection);
  dataSet->SetCommandText(sql);
  dataSet->Open();
  return dataSet;
}

QString Texto(const TDataSet& dataSet, const char* field) {
  return dataSet.FieldByName(QString::fromLatin1(field))->AsString();
}

// A null column reads as 0, so an item without a discount or an order without a total still prints
// a number.
double Valor(const TDataSet& dataSet, const char* field) {
  const TField* value = dataSet.FieldByName(QString::fromLatin1(field));
  return value->IsNull() ? 0 : value->AsFloat();
}

QString Dinheiro(double value) {
  return rtl::FormatFloat(kValor, value);
}

QString Data(bool tem, TDateTime value) {
  return tem ? rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value) : QStringLiteral("-");
}

// A blank or whitespace-only value prints "não informado", so an order whose client or user is
// missing still shows every label.
QString OuNaoInformado(const QString& text) {
  return text.trimmed().isEmpty() ? QStringLiteral("não informado") : text;
}

TDocRow Linha(std::vector<TDocCell> cells, TDocStyle style = TDocStyle::Normal) {
  TDocRow row;
  row.cells = std::move(cells);
  row.style = style;
  return row;
}

TDocCell Direita(const QString& text, double weight = 1) {
  return {text, weight, Qt::AlignRight};
}

// The shop and the order number, on top of every page of every copy.
std::vector<TDocRow> Cabecalho(const TOrdemImpressa& ordem, const TEmpresa& empresa, bool bobina) {
  // The id is padded to five digits, so order 42 reads "OS Nº 00042".
  const QString numero = QStringLiteral("OS Nº %1").arg(rtl::FormatFloat(QStringLiteral("00000"), ordem.id));
  std::vector<TDocRow> rows;
  // On the roll everything is centred, one item per line, and empty shop fields are skipped. The
  // title and the number rows are always added, so rows is never empty.
  if (bobina) {
    if (!empresa.nome.isEmpty())
      rows.push_back(Linha({{empresa.nome, 1, Qt::AlignHCenter}}, TDocStyle::Title));
    for (const QString& linha :
         {empresa.endereco,
          empresa.telefone.isEmpty() ? QString() : QStringLiteral("Telefone: ") + empresa.telefone,
          empresa.cnpj.isEmpty() ? QString() : QStringLiteral("CNPJ: ") + empresa.cnpj})
      if (!linha.isEmpty()) rows.push_back(Linha({{linha, 1, Qt::AlignHCenter}}));
    rows.push_back(Linha({{QStringLiteral("ORDEM DE SERVIÇO"), 1, Qt::AlignHCenter}}, TDocStyle::Bold));
    rows.push_back(Linha({{numero, 1, Qt::AlignHCenter}}, TDocStyle::Title));
  } else {
    // On A4 the shop name and the number share a row split 6:4. This row is added even when the
    // name is empty, so the number always shows and rows is never empty.
    rows.push_back(Linha({{empresa.nome, 6}, Direita(numero, 4)}, TDocStyle::Title));
    if (!empresa.endereco.isEmpty()) rows.push_back(Linha({{empresa.endereco}}));
    QStringList contato;
    if (!empresa.telefone.isEmpty()) contato << QStringLiteral("Telefone: ") + empresa.telefone;
    if (!empresa.cnpj.isEmpty()) contato << QStringLiteral("CNPJ: ") + empresa.cnpj;
    if (!contato.isEmpty()) rows.push_back(Linha({{contato.join(QStringLiteral("    "))}}));
  }
  // Safe to call back() because both branches above always add at least one row.
  rows.back().ruleBelow = true;
  return rows;
}

// This must be the first helper to fill the still-empty body, because front() below sets the space
// above the body's first row.
void DadosDaOrdem(std::vector<TDocRow>& body, const TOrdemImpressa& ordem, bool bobina) {
  const QString entrada = QStringLiteral("Entrada: ") + Data(ordem.temEntrada, ordem.entrada);
  const QString saida = QStringLiteral("Saída: ") + Data(ordem.temSaida, ordem.saida);
  const QString ativo =
      QStringLiteral("Ativo: ") + (ordem.ativo ? QStringLiteral("Sim") : QStringLiteral("Não"));
  const QString cliente = QStringLiteral("Cliente: ") + OuNaoInformado(ordem.cliente);
  const QString telefone = QStringLiteral("Telefone: ") + OuNaoInformado(ordem.telefone);
  const QString recebido = QStringLiteral("Recebido por: ") + OuNaoInformado(ordem.recebidoPor);
  const QString entregue = QStringLiteral("Entregue por: ") + OuNaoInformado(ordem.entreguePor);
  if (bobina) {
    for (const QString& linha : {entrada, saida, ativo, cliente, telefone, recebido, entregue})
      body.push_back(Linha({{linha}}));
  } else {
    // On A4 the nine labels are packed into three rows. The weights 1 : 1 : 0.6 keep "Ativo"
    // narrow at the right.
    body.push_back(Linha({{entrada}, {saida}, Direita(ativo, 0.6)}));
    body.push_back(Linha({{cliente, 1.6}, {telefone}}));
    body.push_back(Linha({{recebido}, {entregue}}));
  }
  body.front().spaceBeforeMm = 1;
  body.back().ruleBelow = true;
}

// Column titles of the items, in the body and again on a continued page.
TDocRow Titulos(bool bobina) {
  TDocRow row = bobina ? Linha({{QStringLiteral("Qtde x Vlr Unit."), 1.4},
                                Direita(QStringLiteral("Desconto")),
                                Direita(QStringLiteral("SubTotal"))},
                               TDocStyle::Bold)
                       : Linha({{QStringLiteral("Serviço"), 2.2},
                                {QStringLiteral("Descr. Produto"), 3.4},
                                Direita(QStringLiteral("Vlr Unit."), 1.2),
                                Direita(QStringLiteral("Qtde"), 0.9),
                                Direita(QStringLiteral("Desconto"), 1.1),
                                Direita(QStringLiteral("SubTotal"), 1.2)},
                               TDocStyle::Bold);
  row.shaded = true;
  return row;
}

void Itens(std::vector<TDocRow>& body, const TOrdemImpressa& ordem, bool bobina) {
  // The heading shows the item count, for example "Itens (3)". keepWithNext keeps it on the same
  // page as the column titles or the empty message.
  TDocRow titulo = Linha({{QStringLiteral("Itens (%1)").arg(ordem.itens.size())}}, TDocStyle::Bold);
  titulo.spaceBeforeMm = 2;
  titulo.keepWithNext = true;
  body.push_back(titulo);
  // With no items, the column titles are left out and a single message row is shown instead.
  if (ordem.itens.empty()) {
    body.push_back(Linha({{QStringLiteral("Nenhum item nesta ordem.")}}));
    return;
  }
  TDocRow titulos = Titulos(bobina);
  titulos.keepWithNext = true;
  body.push_back(titulos);
  for (const TItemImpresso& item : ordem.itens) {
    if (bobina) {
      // The roll joins service and product, e.g. "Troca" and "Tela" give "Troca - Tela". Only
      // "Tela" gives "Tela", and both empty give "-".
      QString nome = item.servico;
      if (!item.descricao.isEmpty())
        nome += (nome.isEmpty() ? QString() : QStringLiteral(" - ")) + item.descricao;
      TDocRow descricao = Linha({{nome.isEmpty() ? QStringLiteral("-") : nome}});
      // keepWithNext ties the name row to its value row so one item is never split across pages on
      // the roll.
      descricao.keepWithNext = true;
      descricao.titles = 0;
      body.push_back(descricao);
      TDocRow valores =
          Linha({{rtl::FormatFloat(kValor, item.qtde) + QStringLiteral(" x ") + Dinheiro(item.vlrUnit), 1.4},
                 Direita(Dinheiro(item.desconto)),
                 Direita(Dinheiro(item.subtotal))});
      valores.ruleBelow = true;
      valores.titles = 0;
      body.push_back(valores);
    } else {
      // On A4 each item is one row with the same six weights as Titulos.
      TDocRow row = Linha({{item.servico, 2.2},
                           {item.descricao, 3.4},
                           Direita(Dinheiro(item.vlrUnit), 1.2),
                           Direita(rtl::FormatFloat(kValor, item.qtde), 0.9),
                           Direita(Dinheiro(item.desconto), 1.1),
                           Direita(Dinheiro(item.subtotal), 1.2)});
      row.ruleBelow = true;
      row.titles = 0;
      body.push_back(row);
    }
  }
}

void Totais(std::vector<TDocRow>& body, const TOrdemImpressa& ordem, TDateTime impressoEm, bool bobina) {
  double soma = 0;
  // The sum is compared with the stored total only when there are items.
  for (const TItemImpresso& item : ordem.itens) soma += item.subtotal;
  // The total is typed by the operator; when the items say otherwise, both are shown.
  if (!ordem.itens.empty() && std::fabs(soma - ordem.vlrTotal) >= 0.005) {
    // For example, items adding to 150.00 against a stored 140.00 give a difference of 10, which
    // is at least 0.005, so "Total dos itens" is printed above the total. A difference below half
    // a cent is not shown.
    TDocRow itens = Linha({Direita(QStringLiteral("Total dos itens: ") + Dinheiro(soma))});
    itens.spaceBeforeMm = 1.5;
    itens.keepWithNext = true;
    body.push_back(itens);
  }
  TDocRow total =
      Linha({Direita(QStringLiteral("Valor Total: R$ ") + Dinheiro(ordem.vlrTotal))}, TDocStyle::Title);
  total.spaceBeforeMm = 1;
  // The total, the time of printing and the signature rows are chained by keepWithNext, so the
  // signatures never start a page on their own.
  total.keepWithNext = true;
  body.push_back(total);
  TDocRow impresso = Linha({{QStringLiteral("Impresso em ") +
                             rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), impressoEm)}},
                           TDocStyle::Small);
  impresso.keepWithNext = true;
  body.push_back(impresso);
  const QString cliente = QStringLiteral("Assinatura do cliente");
  const QString loja = QStringLiteral("Assinatura do estabelecimento");
  // The roll stacks the two signature lines, the second ending the chain. A4 puts both side by
  // side in one row.
  if (bobina) {
    TDocRow primeira = Linha({{cliente, 1, Qt::AlignHCenter}});
    primeira.signature = true;
    primeira.keepWithNext = true;
    body.push_back(primeira);
    TDocRow segunda = Linha({{loja, 1, Qt::AlignHCenter}});
    segunda.signature = true;
    body.push_back(segunda);
  } else {
    TDocRow assinaturas = Linha({{cliente, 1, Qt::AlignHCenter}, {loja, 1, Qt::AlignHCenter}});
    assinaturas.signature = true;
    body.push_back(assinaturas);
  }
}

}  // namespace

// Missing keys read as empty strings, and Cabecalho skips empty address, phone and CNPJ lines.
TEmpresa TEmpresa::DoConfig() {
  const QString ini = TUtil::IniFile();
  return {TUtil::ReadIni(ini, INI_SESSAO_EMPRESA, INI_EMPRESA_NOME, QString()),
          TUtil::ReadIni(ini, INI_SESSAO_EMPRESA, INI_EMPRESA_ENDERECO, QString()),
          TUtil::ReadIni(ini, INI_SESSAO_EMPRESA, INI_EMPRESA_TELEFONE, QString()),
          TUtil::ReadIni(ini, INI_SESSAO_EMPRESA, INI_EMPRESA_CNPJ, QString())};
}

QString NomeModeloOS(TModeloOS modelo) {
  return modelo == mo80mm ? QStringLiteral("80mm") : QStringLiteral("A4");
}

// The LEFT JOINs keep the order row even when its client or either user no longer exists. In that
// case those names come back empty and print as "não informado". os.user_recept_id gives
// "recebido" and os.user_id gives "entregue".
TOrdemImpressa CarregarOrdemImpressa(TADOConnection* connection, int id) {
  // The id is a whole number written into the text: nothing typed reaches the SQL.
  const QString chave = QString::number(id);
  const std::unique_ptr<TADODataSet> os = Consulta(
      connection,
      QStringLiteral("SELECT os.id, os.dt_entrada, os.dt_saida, os.vlr_total, os.status, c.nome AS cliente, "
                     "c.telefone AS telefone, ur.nome AS recebido, ue.nome AS entregue\r\n"
                     "FROM ((OrdensServico AS os LEFT JOIN Clientes AS c ON c.id = os.cliente_id) "
                     "LEFT JOIN Users AS ur ON ur.id = os.user_recept_id) "
                     "LEFT JOIN Users AS ue ON ue.id = os.user_id\r\nWHERE os.id = ") +
          chave);
  // No matching order raises with the id, before any field is read.
  if (os->RecordCount() == 0) throw Exception(QStringLiteral("Ordem de serviço %1 não encontrada.").arg(id));

  TOrdemImpressa ordem;
  ordem.id = id;
  ordem.cliente = Texto(*os, "cliente");
  ordem.telefone = Texto(*os, "telefone");
  ordem.recebidoPor = Texto(*os, "recebido");
  ordem.entreguePor = Texto(*os, "entregue");
  const TField* entrada = os->FieldByName(QStringLiteral("dt_entrada"));
  // The tem flags record whether a date is null, because 0 is stored only as a placeholder and
  // Data prints "-" in its place.
  ordem.temEntrada = !entrada->IsNull();
  ordem.entrada = ordem.temEntrada ? entrada->AsDateTime() : 0;
  const TField* saida = os->FieldByName(QStringLiteral("dt_saida"));
  ordem.temSaida = !saida->IsNull();
  ordem.saida = ordem.temSaida ? saida->AsDateTime() : 0;
  ordem.vlrTotal = Valor(*os, "vlr_total");
  const TField* status = os->FieldByName(QStringLiteral("status"));
  // A null status counts as not active.
  ordem.ativo = !status->IsNull() && status->AsBoolean();

  const std::unique_ptr<TADODataSet> itens =
      Consulta(connection,
               QStringLiteral("SELECT s.descricao AS servico, i.produto_descricao, i.item_vlr, i.item_qtde, "
                              "i.item_desconto, i.item_subtotal\r\n"
                              "FROM itens_os AS i LEFT JOIN Servicos AS s ON s.id = i.servico_id\r\n"
                              "WHERE i.os_id = ") +
                   chave + QStringLiteral(" ORDER BY i.id"));
  // Items keep their insertion order through ORDER BY i.id and are read from first to last into
  // ordem.itens.
  for (itens->First(); !itens->Eof(); itens->Next())
    ordem.itens.push_back({Texto(*itens, "servico"), Texto(*itens, "produto_descricao"),
                           Valor(*itens, "item_vlr"), Valor(*itens, "item_qtde"),
                           Valor(*itens, "item_desconto"), Valor(*itens, "item_subtotal")});
  return ordem;
}

report::TDocument DocumentoOrdem(const TOrdemImpressa& ordem, const TEmpresa& empresa, TDateTime impressoEm,
                                 TModeloOS modelo) {
  const bool bobina = modelo == mo80mm;
  report::TDocument document;
  document.font = ui::WindowFont();
  document.pointSize = bobina ? 8 : 8.5;
  document.header = Cabecalho(ordem, empresa, bobina);
  DadosDaOrdem(document.body, ordem, bobina);
  Itens(document.body, ordem, bobina);
  Totais(document.body, ordem, impressoEm, bobina);
  document.titles.push_back(Titulos(bobina));
  return document;
}
