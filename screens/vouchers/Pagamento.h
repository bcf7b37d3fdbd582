#pragma once
#include "db/Currency.h"
#include "screens/base/Recusa.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The payment of a voucher, free of widgets and of the database: the surcharge
// of each payment plan, the amount due, the change and how concluding takes the
// change out of the cash line.
//
// A plan may carry a surcharge: a percentage of the amount and/or a fixed amount
// per line. Products and quotients are kept to four places as currency holds
// them; "cents" is the shared rounding (half away from zero) to two places.
// Plan 1 is the cash plan: change is only ever taken from a plan-1 line.
namespace Pagamento {

constexpr int PlanoDinheiro = 1;

struct Plano {
    int id = 0;
    QString nome;
    double acrescimop = 0;       // percentage, 0 = none
    db::Currency acrescimov;     // fixed amount per line, 0 = none
};

// An accepted payment line.
struct Linha {
    int plano = 0;
    db::Currency valor;          // change already deducted once concluded
    db::Currency acrescimo;
    QString nomeplano;           // shown only
};

// The plan's surcharge on an amount, to four places (not rounded to cents).
db::Currency Acrescimo(const Plano& plano, db::Currency valor);

// The amount due when the payment window opens with no line accepted yet:
// the total as it stands grossed up by the preselected plan, then the items'
// total plus that plan's surcharge on the grossed-up amount; both to cents.
db::Currency TotalInicial(db::Currency totalAtual, db::Currency totalItens, const Plano& plano);

// The surcharge a line of `valor` (already in cents) carries on a voucher whose
// items add up to `totalItens`: the surcharge on the line grossed up once, or
// the surcharge on the whole voucher grossed up once, whichever is smaller.
db::Currency AcrescimoLinha(const Plano& plano, db::Currency valor, db::Currency totalItens);

// A line as it is accepted: the value typed brought to cents and its surcharge.
Linha NovaLinha(const Plano& plano, db::Currency valorDigitado, db::Currency totalItens);

db::Currency SomaValor(const QList<Linha>& linhas);
db::Currency SomaAcrescimo(const QList<Linha>& linhas);

// The amount due with the lines accepted: the items' total plus their surcharges.
db::Currency Total(db::Currency totalItens, const QList<Linha>& linhas);

// The change due (received beyond the amount due); none when nothing is over.
std::optional<db::Currency> Troco(db::Currency recebido, db::Currency total);

// Where the cursor goes after a refusal: the plan box, the value box, the lines.
enum class Foco { Nenhum, Plano, Valor, Grade };
using Recusa = Tela::Recusa<Foco>;

// A line typed before it is added: a plan chosen (0: none), a value above zero.
std::optional<Recusa> VerificaLinha(int plano, db::Currency valor);

// What concluding the payment does.
struct Conclusao {
    std::optional<Recusa> recusa;   // none: accepted
    int linhaTroco = -1;         // the cash line the change comes out of; -1 none
    db::Currency valorTroco;     // that line's new value
};
// `planoDinheiroAPrazo` is asked only when change has to come out of a cash
// line: true when the cash plan has instalments (then the change cannot be
// taken from it).
Conclusao Conclui(const QList<Linha>& linhas, db::Currency total, const std::function<bool()>& planoDinheiroAPrazo);

} // namespace Pagamento
