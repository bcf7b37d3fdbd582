#pragma once
#include "db/Connection.h"
#include "db/Currency.h"
#include "db/RowSet.h"
#include "screens/vouchers/Pagamento.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The voucher being entered at the counter, free of widgets: the voucher as a
// plain value (the one value entry, payment and issue all take), the entry
// rules (card typing, one partner and physician per voucher), the statements
// the entry screen reads with and the columns of its lists.
namespace Ficha {

// One booked item: a service of the partner at one of its slots.
struct Item {
    int id = 0;                  // 1, 2, ... within the voucher
    int agenda = 0;
    int parceiro = 0;
    int medico = 0;              // 0: the partner itself attends
    int medico2 = 0;
    int servico = 0;
    db::Currency valor, comissao, total;
    QString procedimento, descricao;   // shown only
    QDateTime dthinicial;              // the slot's time, shown only
};

// The voucher as the screen holds it before it is written: what the payment
// window is opened with and what the issue writes.
struct Voucher {
    QString carteira;            // as typed (trimmed)
    int cliente = 0;             // the client found by the card; 0 when none
    int empcliente = 0;
    QString nomeCliente;
    int empresa = 0;             // the user's company (vEmpUser)
    int usuario = 0;             // vIdUser
    int parceiro = 0;
    db::Currency valor, comissao;
    db::Currency total;          // the items' total; with the surcharges once paid
    QString observacao;
    QList<Item> itens;
    QList<Pagamento::Linha> pagamentos;   // accepted lines, in list order
    int plano = Pagamento::PlanoDinheiro;  // the plan picked for the next line
    int pedido = 0;              // order it comes from (vIDPedido); 0 none
    int cliTip = 0;              // 0 none, 1 medical clinic case, 2 surgical clinic case
    int cliEmp = 0, cliID = 0;   // that case
};

// ---- entry rules

// Enter in the card box: a blank box opens the client search, anything else
// moves on to the scheduling button.
enum class EnterCarteira { BuscaCliente, Avanca };
EnterCarteira AoEnterCarteira(const QString& texto);

// All items of a voucher go to one partner and one physician: a new choice is
// refused when items exist and it differs from the current item.
bool MesmoParceiro(const QList<Item>& itens, int parceiro, int medico);
extern const QString MsgParceiroDiferente;

// Totals of the items (empty list: zero).
struct Totais { db::Currency valor, comissao, total; };
Totais SomaItens(const QList<Item>& itens);

// ---- statements

QString SqlCliente(const QString& carteira);
// The partner's display name and the slot's address; parameters :parceiro,
// :agenda, :medico, :medico2. The name is "partner - physician" when medico is
// a physician of the partner, else "partner - second physician" when medico2 is
// a physician, else "partner - other partner" when medico names another partner
// (clinic cases), else the partner alone.
extern const QString SqlParceiro;
// The partner's coming slots (parameter :idparceiro).
extern const QString SqlAgenda;
extern const QString SqlPlanos;       // parameter :empresa
QString SqlPlano(int plano, int empresa);
QString SqlPlanoAPrazo(int plano, int empresa);
QString SqlPedido(int pedido, int empresa);

// A plan as read by SqlPlano; a plan that is not found has no surcharge.
Pagamento::Plano LePlano(db::Connection& conn, int plano, int empresa);
// True when the plan has instalment rows (a credit plan).
bool PlanoAPrazo(db::Connection& conn, int plano, int empresa);

// ---- the columns of the entry screen's lists

// Header: a voucher row (key id + empresa) plus the card typed, never written.
void DeclaraCabecalho(db::RowSet& cabecalho);
// Items (key id + atendimento + empresa), with the service's code and
// description looked up in `servicos` (when given) and the slot's time in `agenda`.
void DeclaraItens(db::RowSet& itens, db::RowSet* servicos, db::RowSet& agenda);
// The partner's coming slots (SqlAgenda).
void DeclaraAgenda(db::RowSet& agenda);
// Payment plans (SqlPlanos).
void DeclaraPlanos(db::RowSet& planos);
// Payment lines, kept in memory: plan, amount, the plan's name looked up in
// `planos`, surcharge.
void DeclaraPagamentos(db::RowSet& linhas, db::RowSet& planos);

// A new header row: no partner, slot or service, nothing to pay.
void PreencheNovoCabecalho(db::RowSet& cabecalho);
// A new item: the next number, no voucher yet, the user's company.
void PreencheNovoItem(db::RowSet& itens, int empresa);
// Writes an item's booking and prices into the current row of `itens`.
void EscreveItem(db::RowSet& itens, const Item& item);

} // namespace Ficha
