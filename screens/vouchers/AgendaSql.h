#pragma once
#include "db/Currency.h"
#include "db/RowSet.h"

#include <QString>
#include <optional>

// The scheduling chooser's rules, free of widgets: the procedure search, the
// partner ranking, the free-slot list and the check that the three chosen rows
// belong together. The statements are built as text with their values written
// in as quoted literals, so they can be run or timed on their own.
namespace AgendaSql {

// ---- procedures

// The base of the procedure list: services joined with their speciality and
// examination, right-joined with the partner prices.
extern const QString SqlProcBase;

// The empty list shown before any search.
QString SqlProcedimentosVazio();
// Services with at least one active partner price, whatever their company;
// when the text holds anything but blanks, only those whose code, description,
// speciality (name, description, terms) or examination (name, terms) contain
// it as typed. Ordered by description.
QString SqlProcedimentos(const QString& busca);

// ---- partner ranking

// One row per partner and physician (0: the partner itself) with an active
// price for the service and an address of the company; the partner that has
// gone longest without a referral first: rows never attended (no voucher that is
// not cancelled holds an item of that partner and physician, of any service or
// company), then the oldest last attendance, then the partner id, then the
// physician id.
//
// The straightforward form joins every item and every address of the partner
// before grouping; SqlParceiros gives the same rows in the same order with the
// address as an existence test and the last attendance as the newest live
// voucher of the partner holding an item of the physician, which the indexes
// answer without the join. Both assume what the price table holds: at most one
// active price per partner, service and physician, naming a physician of that
// partner (or 0); the fast form also assumes what voucher issue writes: a
// voucher's items are all of the voucher's partner.
QString SqlParceiros(int empresa, int servico);
QString SqlParceirosJuncao(int empresa, int servico);

// ---- free slots

// The active slots of the partner and physician that start at or after the
// server's current time, at any of the partner's addresses whatever company it
// is registered for, for which the partner has an active price for the service
// with that physician, and that no voucher item points to (cancelled vouchers'
// items still hold their slot). Soonest first, with the price (valor +
// comissao) and the address.
QString SqlAgenda(int servico, int parceiro, int medico);

// ---- row sets of the screen (statement set, fields declared; not opened)

void PreparaProcedimentos(db::RowSet& rs, const QString& sql);
void PreparaParceiros(db::RowSet& rs, int empresa, int servico);
void PreparaAgenda(db::RowSet& rs, int servico, int parceiro, int medico);
// The declared fields alone, for other statements of the same columns.
void CamposParceiros(db::RowSet& rs);
void CamposAgenda(db::RowSet& rs);

// ---- confirmation

// The current rows of the three lists, as far as there are any.
struct Procedimento { int id = 0; };
struct Parceiro { int parceiro = 0, medico = 0, servico = 0; };
struct Horario {
    int id = 0, parceiro = 0, medico = 0, servico = 0;
    db::Currency valor, comissao, total;
};

// What the chooser hands back.
struct Escolha {
    int agenda = -1, parceiro = -1, medico = -1, servico = -1;
    db::Currency valor, comissao, total;     // rounded to cents
};

// The choice, when the three rows belong together: the partner row is of the
// procedure, and the slot of that partner and physician for that procedure.
// Nothing when a list is empty or they no longer match.
std::optional<Escolha> Confirma(const std::optional<Procedimento>& proc, const std::optional<Parceiro>& parc,
                                const std::optional<Horario>& hor);

} // namespace AgendaSql
