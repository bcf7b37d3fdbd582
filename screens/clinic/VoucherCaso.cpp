/*
 * Checks and builds what is needed to bill a clinic case through one voucher, with no widget code.
 * Verifica refuses a case before a slot is chosen; Servico picks the service to bill, which
 * SqlParceiroServico uses to build the price query. Item turns the case and its item amounts into
 * a single voucher item through Divide, and Observacao writes the voucher's remarks. Nothing here
 * reads a database or keeps state between calls.
 */
#include "screens/clinic/VoucherCaso.h"

#include "core/uFuncoes.h"
#include "screens/vouchers/GerGuia.h"

namespace VoucherCaso {

namespace {

// A field counts as empty when it is null or converts to 0; QVariant::toInt also gives 0 when
// conversion fails, so non-numeric text is empty too.
bool vazio(const QVariant& v)
{
    return v.isNull() || v.toInt() == 0;
}

} // namespace

std::optional<CasoClinico::Recusa> Verifica(const CasoClinico::Tipo& t, const CasoClinico::Caso& c, int itens)
{
    using CasoClinico::Campo;
    using CasoClinico::Recusa;
    // The checks run in order and only the first failure is returned. Only the discharge date,
    // physician and procedure refusals name a field to focus.
    if (itens == 0) return Recusa{QStringLiteral("Não há Procedimentos para gerar o Voucher.")};
    if (c.total <= db::Currency()) return Recusa{QStringLiteral("Não há Valores para gerar o Voucher.")};
    // A null id means the case was never saved; a non-blank barcode means a voucher already
    // exists.
    if (c.id.isNull() || !c.codbarras.trimmed().isEmpty())
        return Recusa{QStringLiteral("Não é possível gerar o Voucher.")};
    if (!c.dtalta.isValid()) return Recusa{QStringLiteral("Informe a Data da Alta!"), Campo::DataAlta};
    if (vazio(c.medico)) return Recusa{QStringLiteral("Informe o médico responsável."), Campo::Medico};
    if (t.servicoNoCaso && vazio(c.servico))
        return Recusa{QStringLiteral("Informe o Procedimento!"), Campo::Procedimento};
    return std::nullopt;
}

int Servico(const CasoClinico::Tipo& t, const CasoClinico::Caso& c)
{
    return t.servicoNoCaso ? c.servico.toInt() : GerGuia::ServicoClinicaMedica;
}

QString SqlParceiroServico(const CasoClinico::Tipo& t, int empresa, int parceiro, int servico)
{
    // The surgical service goes in as a bare number; the medical one goes in quoted, with a
    // trailing space.
    const QString servicoTexto = t.servicoNoCaso ? QString::number(servico)
                                                 : QStringLiteral("'%1' ").arg(servico);
    return QStringLiteral("SELECT pa.id as parceiro, ps.valor, ps.comissao, pa.nome, ps.valor + ps.comissao as total, "
                          "ps.servico, pa.fatendimento, pa.telefone FROM parceiro pa left join pservico ps on pa.id = "
                          "ps.parceiro and ps.status = 1 left join pendereco pe on pa.id = pe.parceiro where ps.status = "
                          "'1' and pe.empresa = ")
        + QString::number(empresa) + QStringLiteral(" and ps.servico = ") + servicoTexto + QStringLiteral(" and pa.id = ")
        + QString::number(parceiro) + QStringLiteral(" group by pa.id order by pa.id; ");
}

Divisao Divide(const CasoClinico::Tipo& t, const QList<Parcela>& itens, db::Currency total)
{
    db::Currency parceiro, clinica;
    // Each amount goes to exactly one share. Example: tiposClinica {1}, items (type 0, 100.00) and
    // (type 1, 50.00) give partner 100.00 and clinic 50.00. The total is the case's own, not the
    // sum of the items.
    for (const Parcela& p : itens) (t.tiposClinica.contains(p.tipo) ? clinica : parceiro) += p.valor;
    return {Arredonda(parceiro), Arredonda(clinica), Arredonda(total)};
}

Ficha::Item Item(const CasoClinico::Tipo& t, const CasoClinico::Caso& c, int agenda, const QList<Parcela>& itens)
{
    const Divisao d = Divide(t, itens, c.total);
    Ficha::Item item;
    item.agenda = agenda;
    item.parceiro = c.parceiro.toInt();
    item.medico = c.medico.toInt();
    item.medico2 = c.medico2.toInt();
    item.servico = Servico(t, c);
    item.valor = d.valor;
    item.comissao = d.comissao;
    item.total = d.total;
    return item;
}

QString Observacao(const CasoClinico::Tipo& t, const QDateTime& dtint, const QDateTime& dtalta)
{
    using CasoClinico::DataComHora;
    return QStringLiteral("Data do Internamento: ") + DataComHora(dtint) + t.rotuloAltaObservacao
        + DataComHora(dtalta);
}

} // namespace VoucherCaso
