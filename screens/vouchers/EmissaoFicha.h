#pragma once
#include "db/Connection.h"
#include "db/Currency.h"
#include "screens/base/Recusa.h"
#include "screens/vouchers/Ficha.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// Issuing a referral voucher, free of widgets: the checks made before the
// payment screen opens, and the writes made once the payment is concluded.
//
// The writes are one unit of work: the voucher (atendimento) with its id,
// barcode and the server's time, one cash-register credit (fluxocaixa) per
// payment line on a plan without instalments, the receivables (receber) of the
// lines on credit plans, the order or clinic-case link and the items
// (iatendimento). They are written in one transaction that first locks the
// booked slots and checks them again, so two counters completing vouchers for
// the same slot cannot both win, and a failure leaves nothing behind. Every
// statement passes the connection's hook, so the journal records each write in
// the same transaction, once.
namespace EmissaoFicha {

// Where the window puts the cursor after a refusal.
enum class Campo { Nenhum, Carteira, Agendamento, Itens };

// A refusal: the message shown and where the cursor goes; nothing was written.
using Recusa = Tela::Recusa<Campo>;

// What was issued.
struct Emitida {
    int id = 0;
    QString codbarras;
    QDateTime dthcadastro;
    int caixa = 0;                 // the register period the cash went to
    QString vWhe;                  // the report filter of the printouts
};

// The messages.
extern const QString MsgCliente;       // "Informe o Cliente!"
extern const QString MsgClienteNaoLocalizado;   // a card typed that found no client
extern const QString MsgAgendamento;   // "Informe o Agendamento!"
extern const QString MsgHorario;       // the slot was taken meanwhile
extern const QString MsgCaixa;         // "Abra o Caixa para prosseguir."
extern const QString MsgPedidoFinalizado;
extern const QString MsgCasoFaturado;     // the clinic case already has its voucher

// The checks before the payment, in this order: a card typed, a client found
// for it, the items, every slot still free, an open cash register of the user. The first that fails is
// returned.
std::optional<Recusa> Verifica(db::Connection& conn, const Ficha::Voucher& v);

// Writes the voucher. Inside the transaction the slots are locked and checked
// again, the cash register, the order and the clinic case (when there is one)
// are read again (a case whose voucher exists already refuses); a
// refusal there returns a Recusa with nothing written. A key taken by another
// station, or a deadlock, redoes the whole unit (a bounded number of times);
// any other database error is thrown after everything was rolled back.
std::variant<Recusa, Emitida> Emite(db::Connection& conn, const Ficha::Voucher& v);


// ---- the pieces, exposed for the tests and the benchmark

// count > 0: a voucher that is not cancelled, of any company, holds the slot.
QString SqlHorarioOcupado(const Ficha::Item& item);
// count > 0: one of the items' slots is held.
QString SqlHorariosOcupados(const QList<Ficha::Item>& itens);
// count > 0: a voucher has an item on one of the items' slots (so whenever
// SqlHorariosOcupados counts more than 0, and more often).
QString SqlHorariosComFicha(const QList<Ficha::Item>& itens);
db::Parametrized HorariosComFicha(const QList<Ficha::Item>& itens);
QString SqlCaixaAberto(int empresa, int usuario);   // "select count(id) as total ..."
QString SqlCaixa(int empresa, int usuario);         // "select id from caixas ..."
db::Parametrized Caixa(int empresa, int usuario);
// Changes the booked slot rows' status sign (twice: back as they were),
// locking them in id order.
QString SqlMarcaAgenda(const QList<Ficha::Item>& itens);
db::Parametrized MarcaAgenda(const QList<Ficha::Item>& itens);
// What the issue reads once the slots are held, in one row: whether a voucher
// points at one of the items' slots (ocupados, as SqlHorariosComFicha), the
// open cash period (caixa, NULL when none), the server's time (datahora) and
// the next ids of atendimento, fluxocaixa and receber.
QString SqlLeituraEmissao(int empresa, int usuario, const QList<Ficha::Item>& itens);
db::Parametrized LeituraEmissao(int empresa, int usuario, const QList<Ficha::Item>& itens);
// The plans' instalments: plano, id, intervalo; plan by plan, earliest due date first.
QString SqlParcelas(int empresa, const QList<int>& planos);
db::Parametrized Parcelas(int empresa, const QList<int>& planos);

// The amount of a payment line split over n instalments to the cent: equal
// parts, the remainder on the first; the parts add up exactly to the amount.
QList<db::Currency> DivideParcelas(db::Currency valor, int n);
// "yyyy-MM-dd 23:59:59", intervalo days after the voucher's date.
QString Vencimento(const QDateTime& dthcadastro, int intervalo);

} // namespace EmissaoFicha
