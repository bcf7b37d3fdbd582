#pragma once
#include "screens/base/Recusa.h"
#include "db/Connection.h"
#include "db/RowSet.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

// Availability entry's rules, free of widgets: where the partner comes from for
// each opener, the proposed time, the two refusals, the confirmation text and
// the insert of the new slot.
namespace DispAgenda {

// Which screen opened availability entry (dmCon->vOrigAge).
enum Origem {
    Agendamento = 0,      // the scheduling chooser
    Orcamento = 1,        // voucher generation for a quote
    ClinicaMedica = 2,    // voucher generation for a medical clinic case
    ClinicaCirurgica = 3, // voucher generation for a surgical clinic case
};

// Where an opener keeps the partner a slot is offered for, and how it is told
// that a slot was created. Each opener defines its own origin.
struct Fonte {
    // The row whose current values name the partner: "parceiro", "medico" and,
    // for the clinic origins, "medico2".
    std::function<const db::RowSet*()> linha;
    // The row whose "nome" and "telefone" are shown.
    std::function<const db::RowSet*()> exibicao;
    // Raises the opener's flag (its vAgenda).
    std::function<void()> avisa;
};
bool DefineFonte(int origem, Fonte fonte);

// The partner read from an origin's rows; all zero and blank for an origin
// outside 0-3, one nobody defined or rows without a current row.
struct Parceiro {
    int parceiro = 0, medico = 0, medico2 = 0;
    QString nome, telefone;
};
Parceiro LeParceiro(int origem);
// Tells the opener of that origin that a slot was created; false when none.
bool Avisa(int origem);

// The time proposed for a new slot: four hours after the server's time, as a
// time of day (it wraps past midnight onto the same date), whole minutes.
QTime HoraProposta(const QDateTime& agora);

enum class Campo { Nenhum, Data, Endereco };
using Recusa = Tela::Recusa<Campo>;
// The refusals, in order: a start not after the server's time, no address.
std::optional<Recusa> Verifica(const QDateTime& agora, const QDateTime& inicio, std::optional<int> endereco);

// "NOME, confirma o lançamento da agenda 13/12/2026 15:30 para o parceiro?"
QString TextoConfirmacao(const QString& usuario, const QDateTime& inicio,
                         const QLocale& locale = QLocale(QLocale::Portuguese, QLocale::Brazil));

// Every address of the partner, whatever company it is registered for, as
// one text each (id, nendereco).
QString SqlEnderecos(int parceiro);

// The insert of a new offered slot (status 1).
QString SqlInsereAgenda(int id, const Parceiro& p, const QDateTime& inicio, int endereco);
// Inserts it with the next id over the whole table, taking the id again when
// another station stored it first. Returns the id.
int InsereAgenda(db::Connection& conn, const Parceiro& p, const QDateTime& inicio, int endereco);

} // namespace DispAgenda
