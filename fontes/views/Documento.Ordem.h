#pragma once

#include <QString>
#include <vector>

#include "platform/report/DocumentLayout.h"
#include "platform/rtl/DateTime.h"

class TADOConnection;

// The service order as it is printed for the customer: what is read for it and the
// document made of it, in either layout.

struct TItemImpresso {
  QString servico;
  QString descricao;
  double vlrUnit = 0;
  double qtde = 0;
  double desconto = 0;
  double subtotal = 0;
};

struct TOrdemImpressa {
  int id = 0;
  QString cliente;
  QString telefone;
  QString recebidoPor;
  QString entreguePor;
  bool temEntrada = false;
  TDateTime entrada = 0;
  bool temSaida = false;
  TDateTime saida = 0;
  double vlrTotal = 0;
  bool ativo = false;
  std::vector<TItemImpresso> itens;
};

// The shop at the top of the order: Config.ini, section "Empresa".
struct TEmpresa {
  QString nome;
  QString endereco;
  QString telefone;
  QString cnpj;

  static TEmpresa DoConfig();
};

enum TModeloOS { moA4, mo80mm };

// "A4" or "80mm", as PDV.ini keeps the choice.
QString NomeModeloOS(TModeloOS modelo);

// The order with its client, users and items as stored; raises when there is none.
TOrdemImpressa CarregarOrdemImpressa(TADOConnection* connection, int id);

// The printed order: the shop and the order number on top of every page, then the
// order's data, its items, the totals, the time of printing and the signature lines.
report::TDocument DocumentoOrdem(const TOrdemImpressa& ordem, const TEmpresa& empresa, TDateTime impressoEm,
                                 TModeloOS modelo);
