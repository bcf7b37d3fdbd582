/*
 * Computes plan surcharges, the amount due and change for a voucher, and decides how concluding
 * takes the change out of a cash line. Acrescimo is the base that the other surcharge calculations
 * build on. NovaLinha prices a line through AcrescimoLinha, Total adds the accepted lines'
 * surcharges to the items, and Conclui checks the lines against that total. The functions keep no
 * state and work only on the values passed in.
 */
#include "screens/vouchers/Pagamento.h"

namespace Pagamento {

using db::Currency;

Currency Acrescimo(const Plano& plano, Currency valor)
{
    Currency s;
    if (plano.acrescimop != 0)
        s = valor * Currency::fromDouble(plano.acrescimop) / Currency::fromRaw(100 * Currency::Scale);
    if (!plano.acrescimov.isZero()) s += plano.acrescimov;
    return s;
}

Currency TotalInicial(Currency totalAtual, Currency totalItens, const Plano& plano)
{
    // Example at 10% with a current total and items of 100.00: bruto is 110.00, and the result is
    // 100.00 + 11.00 = 111.00.
    const Currency bruto = (totalAtual + Acrescimo(plano, totalAtual)).rounded(-2);
    return (totalItens + Acrescimo(plano, bruto)).rounded(-2);
}

Currency AcrescimoLinha(const Plano& plano, Currency valor, Currency totalItens)
{
    const Currency a1 = Acrescimo(plano, valor).rounded(-2);
    // Example at 10%, a line of 50.00 and items of 100.00: a1 is 5.00, naLinha is 5.50, d is
    // 10.00, noVoucher is 11.00, and 5.50 is returned.
    const Currency naLinha = Acrescimo(plano, a1 + valor).rounded(-2);
    const Currency d = Acrescimo(plano, totalItens).rounded(-2);
    const Currency noVoucher = Acrescimo(plano, d + totalItens).rounded(-2);
    return noVoucher >= naLinha ? naLinha : noVoucher;
}

Linha NovaLinha(const Plano& plano, Currency valorDigitado, Currency totalItens)
{
    Linha l;
    l.plano = plano.id;
    l.nomeplano = plano.nome;
    l.valor = valorDigitado.rounded(-2);
    l.acrescimo = AcrescimoLinha(plano, l.valor, totalItens);
    return l;
}

Currency SomaValor(const QList<Linha>& linhas)
{
    Currency s;
    for (const Linha& l : linhas) s += l.valor;
    return s;
}

Currency SomaAcrescimo(const QList<Linha>& linhas)
{
    Currency s;
    for (const Linha& l : linhas) s += l.acrescimo;
    return s;
}

Currency Total(Currency totalItens, const QList<Linha>& linhas)
{
    return totalItens + SomaAcrescimo(linhas);
}

std::optional<Currency> Troco(Currency recebido, Currency total)
{
    // An exact payment gives no change, just as an underpayment does.
    if (recebido > total) return recebido - total;
    return std::nullopt;
}

std::optional<Recusa> VerificaLinha(int plano, Currency valor)
{
    if (plano == 0) return Recusa{QStringLiteral("Informe a Forma de Pagamento!"), Foco::Plano};
    if (valor <= Currency()) return Recusa{QStringLiteral("Valor não pode ser menor ou igual a zero!"), Foco::Valor};
    return std::nullopt;
}

Conclusao Conclui(const QList<Linha>& linhas, Currency total, const std::function<bool()>& planoDinheiroAPrazo)
{
    Conclusao c;
    if (linhas.isEmpty()) {
        c.recusa = Recusa{QStringLiteral("Informe a forma de pagamento!"), Foco::Plano};
        return c;
    }
    const Currency recebido = SomaValor(linhas);
    if (recebido < total) {
        c.recusa = Recusa{QStringLiteral("Valor Recebido não pode ser inferior ao valor total!"), Foco::Grade};
        return c;
    }
    const auto troco = Troco(recebido, total);
    // With no change due, the payment is accepted and no line is altered.
    if (!troco) return c;
    // Only the first cash line matters: every path through a cash line returns.
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        if (l.plano != PlanoDinheiro) continue;
        if (planoDinheiroAPrazo && planoDinheiroAPrazo()) {
            c.recusa = Recusa{QStringLiteral("Plano ") + l.nomeplano
                              + QStringLiteral(" Está configurado como a prazo, não podendo descontar o troco.")};
            return c;
        }
        // A cash line of 50.00 with change of 20.00 becomes 30.00; a line of 20.00 or less cannot
        // absorb the change and is refused.
        const Currency resta = l.valor - *troco;
        if (resta <= Currency()) {
            c.recusa = Recusa{QStringLiteral("O Valor do plano ") + l.nomeplano
                              + QStringLiteral(" não é suficiente para o troco!")};
            return c;
        }
        c.linhaTroco = i;
        c.valorTroco = resta;
        return c;
    }
    return c;   // no cash line: the lines stay as entered
}

} // namespace Pagamento
