#pragma once
#include "db/Connection.h"
#include "db/Currency.h"
#include "db/RowSet.h"
#include "screens/vouchers/Ficha.h"

#include <QList>
#include <QString>

// The quote builder's rules, free of widgets: the service ids as the statements
// take them, the partner statement with its sums for repeated services, and the
// voucher items a quote becomes at one partner.
namespace Orcamento {

// The quoted ids of the lines in their order, joined by commas ('12','7','12');
// empty when there are no lines.
QString Filtro(const QList<int>& servicos);

// The partner statement without its condition, for these lines: each service
// that occurs more than once is counted as often in "total" and "totalserv"
// (a CASE over the service), while "valor" and "comissao" count it once.
QString SqlMedicoBase(const QList<int>& servicos);
// The whole statement: one row per partner (and partner physician) with an
// active price for at least one of the services and an address of the company,
// counted once however many addresses it has there; the partner that has gone
// longest without a voucher that is not cancelled first (never attended first),
// then by partner and physician. No lines: no rows.
QString SqlMedicos(const QList<int>& servicos, int empresa);
void PreparaMedicos(db::RowSet& rs, const QList<int>& servicos, int empresa);

// A partner row that cannot serve every line of the quote.
bool Incompleto(int totalserv, int linhas);

// The single-service price of the partner physician's active link, at a partner
// with an address of the company.
QString SqlPreco(int empresa, int servico, int parceiro, int medico);

// One voucher item of the quote: every line on the same slot.
// The items of the quote at the partner physician, in line order; a line the
// partner does not offer is left out.
QList<Ficha::Item> Itens(db::Connection& conn, int empresa, const QList<int>& servicos, int parceiro, int medico,
                  int agenda);

} // namespace Orcamento
