#include "screens/quotes/Orcamento.h"

#include "core/uFuncoes.h"
#include "db/Literals.h"
#include "screens/vouchers/AgendaSql.h"

#include <QMap>
#include <QStringList>

namespace Orcamento {

QString Filtro(const QList<int>& servicos)
{
    QStringList ids;
    for (int s : servicos) ids << Q(s);
    return ids.join(QLatin1Char(','));
}

QString SqlMedicoBase(const QList<int>& servicos)
{
    // How often each service occurs, in the order of its first line.
    QList<int> ordem;
    QMap<int, int> vezes;
    for (int s : servicos) {
        if (!vezes.contains(s)) ordem << s;
        ++vezes[s];
    }
    QString totalCase, extraCase;
    for (int s : ordem) {
        const int m = vezes.value(s);
        if (m < 2) continue;
        totalCase += QStringLiteral("when %1 then (ps.valor + ps.comissao)*%2\r").arg(s).arg(m);
        extraCase += QStringLiteral("when %1 then %2\r").arg(s).arg(m - 1);
    }
    const QString total = totalCase.isEmpty()
        ? QStringLiteral(" sum(ps.valor) + sum(ps.comissao) ")
        : QStringLiteral(" sum(case ps.servico \r") + totalCase + QStringLiteral(" else ps.valor + ps.comissao end) ");
    const QString extra = extraCase.isEmpty()
        ? QString()
        : QStringLiteral(" sum(case ps.servico \r") + extraCase + QStringLiteral(" else 0 end) +");

    // The company's addresses are an existence test: joining them would repeat
    // every price once per address and multiply the sums. A free slot counts
    // at any address of the partner, as the slot chooser offers it: a future
    // slot that no live voucher of the physician holds. The slots are walked
    // from the newest back (the slot index in reverse) and the walk stops at
    // the first one that is free or already past, so it reads the future
    // slots at most, never the years of past ones; it found a free future
    // slot when the slot it stopped at is not past.
    return QStringLiteral(
               "SELECT pa.id as parceiro, sum(ps.valor) as valor, sum(ps.comissao) as comissao, case ps.medico "
               "when 0 then pa.nome else concat(pa.nome,' - ',pm.nome) end as nome, ps.medico, ")
        + total
        + QStringLiteral(
              " as total, (select at.dthcadastro from atendimento at where at.parceiro = pa.id and at.status <> 3 "
              "order by at.dthcadastro desc limit 1) as ultatendimento, ps.servico, pa.fatendimento, pa.telefone, "
              "case when (select age.dthinicial from agenda age where age.parceiro = pa.id and age.medico = ps.medico "
              "and (age.dthinicial < current_timestamp or (age.status = '1' and not exists (select 1 from iatendimento "
              "iat join atendimento t on t.id = iat.atendimento and t.empresa = iat.empresa and t.empatendimento = "
              "iat.empatendimento where iat.agenda = age.id and iat.parceiro = age.parceiro and iat.medico = ps.medico "
              "and t.status <> 3))) order by age.dthinicial desc limit 1) >= current_timestamp "
              "then 'SIM' else 'NÃO' end as agdisponivel, ")
        + extra
        + QStringLiteral(
              " count(ps.id) as totalserv FROM parceiro pa join pservico ps on pa.id = ps.parceiro and ps.status = 1 "
              "left join pmedico pm on pa.id = pm.parceiro and ps.medico = pm.id ");
}

QString SqlMedicos(const QList<int>& servicos, int empresa)
{
    const QString filtro = servicos.isEmpty() ? QStringLiteral("null") : Filtro(servicos);
    return SqlMedicoBase(servicos)
        + QStringLiteral(" where ps.status = '1' and exists (select 1 from pendereco pe where pe.parceiro = pa.id "
                         "and pe.empresa = ")
        + Q(empresa) + QStringLiteral(") and ps.servico in (") + filtro
        + QStringLiteral(") group by pa.id, pm.id order by ultatendimento asc, pa.id asc, ps.medico asc;");
}

void PreparaMedicos(db::RowSet& rs, const QList<int>& servicos, int empresa)
{
    rs.close();
    rs.clearParams();
    rs.setSql(SqlMedicos(servicos, empresa));
    AgendaSql::CamposParceiros(rs);
    rs.addField(QStringLiteral("totalserv"), db::FieldType::Integer);
}

bool Incompleto(int totalserv, int linhas) { return totalserv != linhas; }

QString SqlPreco(int empresa, int servico, int parceiro, int medico)
{
    return QStringLiteral(
               "SELECT pa.id as parceiro, ps.valor, ps.comissao, pa.nome, ps.valor + ps.comissao as total, "
               "ps.servico, pa.fatendimento, pa.telefone FROM parceiro pa join pservico ps on pa.id = ps.parceiro "
               "and ps.status = 1 where ps.status = '1' and exists (select 1 from pendereco pe where pe.parceiro = "
               "pa.id and pe.empresa = ")
        + Q(empresa) + QStringLiteral(") and ps.servico = ") + Q(servico) + QStringLiteral(" and pa.id = ")
        + Q(parceiro) + QStringLiteral(" and ps.medico = ") + Q(medico)
        + QStringLiteral(" order by ps.id limit 1");
}

QList<Ficha::Item> Itens(db::Connection& conn, int empresa, const QList<int>& servicos, int parceiro, int medico,
                  int agenda)
{
    QList<Ficha::Item> itens;
    for (int s : servicos) {
        db::RowSet preco(&conn);
        preco.open(SqlPreco(empresa, s, parceiro, medico));
        if (preco.isEmpty()) continue;
        Ficha::Item i;
        i.agenda = agenda;
        i.parceiro = parceiro;
        i.medico = medico;
        i.servico = s;
        i.valor = Arredonda(preco.asCurrency(QStringLiteral("valor")));
        i.comissao = Arredonda(preco.asCurrency(QStringLiteral("comissao")));
        i.total = Arredonda(preco.asCurrency(QStringLiteral("total")));
        itens << i;
    }
    return itens;
}

} // namespace Orcamento
