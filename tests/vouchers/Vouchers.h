#pragma once
// The vouchers the issue suites build, over their scenarios: company 1,
// user 5, client 7 (card 555000007001), partner 10 offering service 20
// (80,00 + 20,00) and, in the fuller scenario, service 21 (40,00 + 10,00);
// order 35 open and medical case 8 of client 7.
#include "db/Currency.h"
#include "screens/vouchers/EmissaoFicha.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vouchers {

// The tables an issue writes, logsync (the journal) last.
inline const char* const Tabelas[] = {"atendimento", "iatendimento", "fluxocaixa", "receber", "logsync"};

inline db::Currency reais(const char* texto)
{
    db::Currency c;
    if (!db::Currency::parse(QString::fromLatin1(texto), &c)) qFatal("bad amount %s", texto);
    return c;
}

inline Ficha::Item item(int agenda, int servico = 20)
{
    Ficha::Item it;
    it.agenda = agenda;
    it.parceiro = 10;
    it.servico = servico;
    it.valor = servico == 20 ? reais("80") : reais("40");
    it.comissao = servico == 20 ? reais("20") : reais("10");
    it.total = it.valor + it.comissao;
    return it;
}

// A voucher of client 7 by user 5 for the given slots of service 20, paid in cash.
inline Ficha::Voucher voucher(const QList<int>& agendas)
{
    Ficha::Voucher p;
    p.empresa = 1;
    p.usuario = 5;
    p.carteira = QStringLiteral("555000007001");
    p.cliente = 7;
    p.empcliente = 1;
    p.parceiro = 10;
    for (int a : agendas) {
        p.itens << item(a);
        p.valor += p.itens.last().valor;
        p.comissao += p.itens.last().comissao;
        p.total += p.itens.last().total;
    }
    p.pagamentos << Pagamento::Linha{1, p.total};
    return p;
}

// The same, completing order 35 and stamping medical case 8.
inline Ficha::Voucher voucherDoPedido(const QList<int>& agendas)
{
    Ficha::Voucher p = voucher(agendas);
    p.pedido = 35;
    p.cliTip = 1;
    p.cliEmp = 1;
    p.cliID = 8;
    return p;
}

} // namespace vouchers
