#pragma once
#include "db/RowSet.h"

#include <QList>
#include <QString>
#include <functional>

// The slot chooser of the screens that turn prepared work into a voucher (a
// quote, a clinic case), free of widgets: what it reads from its caller, the
// free-slot statement per caller and what it hands back.
namespace GerGuia {

// Which screen asked for a slot (dmCon->vOrigGerVoucher).
enum Origem {
    Orcamento = 0,          // the quote builder
    ClinicaMedica = 1,      // a medical clinic case
    ClinicaCirurgica = 2,   // a surgical clinic case
};

// The service a medical clinic case is billed under.
constexpr int ServicoClinicaMedica = 1154;

// A screen that asks for a slot. It clears vGerGuia, sets the data module's
// vOrigGerVoucher to its origin and shows fGerGuia modally; afterwards vGerGuia
// true means a slot was chosen and vIDAgenda holds it.
class Chamador {
public:
    virtual ~Chamador() = default;

    bool vGerGuia = false;
    int vIDAgenda = 0;

    // The row whose current values name the partner: "parceiro", "medico" and,
    // for a clinic case, "medico2" and (surgical) "servico".
    virtual const db::RowSet* linhaParceiro() const = 0;
    // The row whose "nome" and "telefone" availability entry shows.
    virtual const db::RowSet* linhaExibicao() const { return linhaParceiro(); }
    // The quote's service ids, one per line (repeats allowed).
    virtual QList<int> servicos() const { return {}; }
};

// Each caller names itself once, from its own source file.
bool DefineChamador(int origem, std::function<Chamador*()> chamador);
// The caller of that origin; nullptr for an origin nobody defined.
Chamador* ChamadorDe(int origem);

// What the slot list is filtered by.
struct Filtro {
    QList<int> servicos;
    int parceiro = 0, medico = 0, medico2 = 0;
};
// Read from the caller as its origin says; all empty when the row has no current row.
Filtro LeFiltro(int origem, const Chamador& chamador);

// The caller's free slots: active, starting now or later, no item of a voucher
// that is not cancelled on them, at any address of the partner whatever its
// company, of a partner that has an active price for one of the services; each slot once, soonest
// first. A quote matches the price's physician with the slot's; a clinic case
// takes the partner's price whatever its physician, and the slot's second
// physician must be the case's. An origin outside 0-2 adds no filter.
QString SqlAgenda(int origem, const Filtro& f);
// The list's row set: statement set and fields declared, not opened.
void PreparaAgenda(db::RowSet& rs, int origem, const Filtro& f);

// The availability-entry origin (vOrigAge) for a caller's origin; -1 for an
// origin outside 0-2 (vOrigAge is then left as it is).
int OrigemDispAgenda(int origem);

} // namespace GerGuia
