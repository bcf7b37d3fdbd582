#pragma once
#include "screens/base/Recusa.h"
#include "db/Connection.h"
#include "db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The drawer counted when a register period closes, free of widgets.
//
// One line per payment plan: the cash plan (1) always, every other plan with
// takings in the period. What is expected comes from the period's entries as
// the daily summary computes it: for the cash plan the period's balance (the
// opening balance once, the credits, minus the debits); for any other plan the
// receivables of the vouchers the clerk issued since the opening. The clerk
// types what was counted; the difference is counted - expected (negative:
// short, positive: over). The counts are stored with the closing, in one
// transaction, in caixacontagem.
namespace db { class RowSet; }

namespace Contagem {

constexpr int PlanoDinheiro = 1;

struct Linha {
    int plano = 0;
    QString nome;
    db::Currency esperado;
    std::optional<db::Currency> contado;     // none until typed
    // counted - expected; zero while not counted.
    db::Currency diferenca() const { return contado ? *contado - esperado : db::Currency(); }
};

// The period being closed: the current period of the summary.
struct Periodo {
    int empresa = 0;
    int usuario = 0;
    int caixa = 0;
    QDateTime dthabertura;
};

// The lines to count, cash first, then the other plans by id. A company
// without a cash plan row still counts its cash, named "DINHEIRO".
QList<Linha> Esperado(db::Connection& conn, const Periodo& p);

// Sums over the lines (the counted ones for contado and diferenca).
db::Currency TotalEsperado(const QList<Linha>& linhas);
db::Currency TotalContado(const QList<Linha>& linhas);
db::Currency DiferencaTotal(const QList<Linha>& linhas);

// The tolerance as the configuration file gives it ([CAIXA] TOLERANCIA, an
// amount such as "5,00" or "5.00"): blank, unreadable or negative text gives
// the default of R$ 5,00.
extern const db::Currency ToleranciaPadrao;
db::Currency Tolerancia(const QString& textoConfigurado);
// Whether the total difference asks for a remark: beyond the tolerance either way.
bool ExigeObservacao(const QList<Linha>& linhas, db::Currency tolerancia);

// Why the closing cannot go on, and where the cursor goes: the count of a
// line (linha) or the remark.
enum class Campo { Nenhum, Contado, Observacao };
using Recusa = Tela::Recusa<Campo>;
// The checks before the closing's confirmation, in order: every line counted,
// no negative count, the remark when the difference is beyond the tolerance.
std::optional<Recusa> Verifica(const QList<Linha>& linhas, const QString& observacao, db::Currency tolerancia);

enum class Resultado {
    Fechado,          // the period closed with its counts
    JaFechado,        // the period was no longer open (another station closed it): nothing written
    EsperadoMudou,    // entries came in while counting: nothing written, count again
};

// Closes the period with its remark and stores the counted lines, all in one
// transaction: the period's row is changed first (which holds it), the
// expected amounts are read again under it and must be the ones the clerk
// counted against, then one row per line goes to caixacontagem with the
// closing's own time. Redone whole when it loses to another station.
Resultado Fecha(db::Connection& conn, const Periodo& p, const QList<Linha>& linhas, const QString& observacao);

// The insert of one counted line, as sent.
QString SqlInsereContagem(const Periodo& p, const Linha& l, const QDateTime& quando);

// The counts of a period, cash first: plano, nome, esperado, contado, diferenca.
QString SqlContagemDoCaixa(int empresa, int caixa);
// The same for the user's last closed period (the summary's "Último Caixa"),
// money fields declared as currency.
void PreparaUltContagem(db::RowSet& rs, int empresa, int usuario);

// ---------------------------------------------------------------- closed periods

// The company's periods closed from one day to another (both included), in
// closing order: id, operador, dthabertura, dthfechamento and the sums of their
// counts esperado, contado, diferenca (null for a period closed without a count).
void PreparaFechados(db::RowSet& rs, int empresa, const QDate& de, const QDate& ate);

struct Totais {
    int caixas = 0;
    int contados = 0;                 // periods with a count
    db::Currency esperado, contado, diferenca;
    db::Currency faltas, sobras;      // the short periods' differences (negative), the over ones'
};
Totais SomaFechados(const db::RowSet& rs);

} // namespace Contagem
