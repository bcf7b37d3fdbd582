#pragma once
#include "screens/clinic/CasoClinico.h"
#include "screens/vouchers/Ficha.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Billing a clinic case through one referral voucher, free of widgets: the
// checks before a slot is chosen, the partner's price check, the voucher item
// that carries the whole case (its total split between the partner's share and
// the clinic's by item type) and the voucher's remarks.
namespace VoucherCaso {

// The checks, in order: items, a total above zero, a saved case without a
// voucher, the discharge date, the responsible physician and (surgical) the
// procedure.
std::optional<CasoClinico::Recusa> Verifica(const CasoClinico::Tipo& t, const CasoClinico::Caso& c, int itens);

// The service the voucher bills: the medical clinic's fixed one, or the
// surgical case's procedure.
int Servico(const CasoClinico::Tipo& t, const CasoClinico::Caso& c);

// Whether the clinic partner sells that service at the company: one row or more.
QString SqlParceiroServico(const CasoClinico::Tipo& t, int empresa, int parceiro, int servico);

// Each item's amount counts in exactly one share; the shares and the case's
// total are brought to whole cents.
struct Divisao {
    db::Currency valor;      // the partner's share
    db::Currency comissao;   // the clinic's share
    db::Currency total;
};
struct Parcela {
    int tipo = 0;
    db::Currency valor;
};
Divisao Divide(const CasoClinico::Tipo& t, const QList<Parcela>& itens, db::Currency total);

// The one voucher item that carries the whole case, booked at the slot chosen:
// the clinic partner, the case's physicians, the service billed and the split.
Ficha::Item Item(const CasoClinico::Tipo& t, const CasoClinico::Caso& c, int agenda, const QList<Parcela>& itens);

// "Data do Internamento: 10/12/2026 - Data da Alta: 12/12/2026 14:30:00": a
// time only where the stored one is not midnight.
QString Observacao(const CasoClinico::Tipo& t, const QDateTime& dtint, const QDateTime& dtalta);

} // namespace VoucherCaso
