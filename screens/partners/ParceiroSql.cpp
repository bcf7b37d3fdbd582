/*
 * Assembles the partner list's SQL from fixed fragments. base filters by company, condicao adds
 * the optional search and ordem the sort, and lista joins the three in that order. The company
 * number goes in as a plain integer, and the search text goes through db::likeContains. juncao
 * yields the same columns through outer joins and grouping, and colunas maps them to grid headings
 * and widths.
 */
#include "screens/partners/ParceiroSql.h"

#include "db/Literals.h"

namespace ParceiroSql {

QString base(int empresa)
{
    // The physician left join gives one row per physician: a partner with three physicians yields
    // three rows, and one with none yields a single row with the bare name. The exists test keeps
    // only partners with a status-1 service of that company.
    return QStringLiteral(
               "SELECT p.id,case when pm.id is null then p.nome else concat(p.nome,' - ',pm.nome) end as nome, "
               "p.telefone,p.fatendimento, coalesce(pm.especialidade, p.especialidade) as especialidade "
               "FROM parceiro p left join pmedico pm on p.id = pm.parceiro "
               "where exists (select 1 from pservico ps join servico se on ps.servico = se.id "
               "where ps.parceiro = p.id and ps.status = 1 and se.empresa = ")
           + QString::number(empresa) + QStringLiteral(")");
}

QString condicao(const QString& busca)
{
    const QString t = busca.trimmed();
    // Whitespace-only input yields an empty string, so lista is then base plus ordem.
    if (t.isEmpty()) return {};
    const QString like = db::likeContains(t);
    // One pattern is tested on four columns: both specialities separately, not the coalesced one.
    return QStringLiteral(" and (p.nome") + like + QStringLiteral(" or p.especialidade") + like
           + QStringLiteral(" or pm.especialidade") + like + QStringLiteral(" or pm.nome") + like
           + QStringLiteral(") ");
}

QString ordem()
{
    // p.id and pm.id after the name keep partners that share a name in a fixed order.
    return QStringLiteral(" order by p.nome, p.id, pm.id");
}

QString lista(int empresa, const QString& busca)
{
    return base(empresa) + condicao(busca) + ordem();
}

QString juncao(int empresa, const QString& busca)
{
    // The status and company tests sit in the where clause over left joins, so partners without a
    // matching service drop out here too. Grouping by p.id, pm.id collapses the repeats that each
    // extra price adds.
    return QStringLiteral(
               "SELECT p.id,case when pm.id is null then p.nome else concat(p.nome,' - ',pm.nome) end as nome, "
               "p.telefone,p.fatendimento, coalesce(pm.especialidade, p.especialidade) as especialidade "
               "FROM parceiro p left join pmedico pm on p.id = pm.parceiro "
               "left join pservico ps on p.id = ps.parceiro left join servico se on ps.servico = se.id "
               "where ps.status = 1 and se.empresa = ")
           + QString::number(empresa) + condicao(busca) + QStringLiteral(" group by p.id, pm.id order by p.nome");
}

QVector<ui::GridColumn> colunas()
{
    // The field names must match the aliases that base produces.
    return {
        ui::GridColumn(QStringLiteral("Parceiro"), QStringLiteral("nome"), true, 370),
        ui::GridColumn(QStringLiteral("Telefone"), QStringLiteral("telefone"), true, 225),
        ui::GridColumn(QStringLiteral("Atendimento"), QStringLiteral("fatendimento"), true, 390),
        ui::GridColumn(QStringLiteral("Especialidade"), QStringLiteral("especialidade"), true, 235),
    };
}

} // namespace ParceiroSql
