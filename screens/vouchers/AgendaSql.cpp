/*
 * Builds the scheduling chooser's statements as text, with each value quoted into it by Q, and
 * prepares row sets for them: every Prepara function closes the set, clears its parameters, sets
 * the statement and declares the fields, but opens nothing. Both forms of the partner ranking
 * share the same leading and trailing column text and differ only in how the last attendance is
 * computed and in their FROM clause; PreparaParceiros uses the form without the item join and then
 * sorts on the last attendance. Confirma checks that the current procedure, partner row and slot
 * belong together before handing back the choice with rounded money.
 */
#include "screens/vouchers/AgendaSql.h"

#include "core/uFuncoes.h"
#include "db/Literals.h"

namespace AgendaSql {

// The right join on pservico yields a row for every partner price, so services without any price
// never appear; price rows whose service is missing come back with a null se.id.
const QString SqlProcBase = QStringLiteral(
    "SELECT se.id, se.procedimento, se.descricao, es.nome as especialidade, ex.nome as exame FROM servico se "
    "left join especialidade es on se.especialidade = es.id and se.empresa = es.empresa left join exame ex on "
    "se.exame = ex.id and se.empresa = ex.empresa right join pservico ps on ps.servico = se.id ");

// The condition on id -1 gives the grid its columns while returning no rows as long as no service
// has that id.
QString SqlProcedimentosVazio()
{
    return SqlProcBase + QStringLiteral(" where se.id = -1 order by se.descricao ");
}

QString SqlProcedimentos(const QString& busca)
{
    // se.id is not null drops the price rows the right join left without a service; ps.status = 1
    // keeps only active prices.
    QString w = QStringLiteral(" where se.id is not null and ps.status = 1 ");
    if (!busca.trimmed().isEmpty()) {
        // The text is wrapped in percent signs and quoted once, then reused in every LIKE; e.g.
        // RAIO becomes '%RAIO%'. Only the emptiness test trims it, so the search itself uses the
        // text with its blanks.
        const QString p = Q(QLatin1Char('%') + busca + QLatin1Char('%'));
        w += QStringLiteral(" and (se.procedimento LIKE ") + p + QStringLiteral(" or se.descricao LIKE ") + p
            + QStringLiteral(" or es.nome LIKE ") + p + QStringLiteral(" or es.descricao LIKE ") + p
            + QStringLiteral(" or es.termos LIKE ") + p + QStringLiteral(" or ex.nome LIKE ") + p
            + QStringLiteral(" or ex.termos LIKE ") + p + QStringLiteral(") ");
    }
    // Grouping by service id collapses the several partner prices of one service into one row.
    return SqlProcBase + w + QStringLiteral(" group by se.id order by se.descricao ");
}

namespace {

// The columns both forms of the ranking return, up to the last attendance.
const QString kParceiroColunas = QStringLiteral(
    "SELECT pa.id as parceiro, ps.valor, ps.comissao, case ps.medico when 0 then pa.nome else "
    "concat(pa.nome,' - ',pm.nome) end as nome, ps.medico, ps.valor + ps.comissao as total, ");
// agdisponivel comes back as three blanks; no statement here computes it.
const QString kParceiroResto = QStringLiteral(
    " as ultatendimento, ps.servico, pa.fatendimento, pa.telefone, '   ' as agdisponivel ");

} // namespace

QString SqlParceirosJuncao(int empresa, int servico)
{
    // The maximum runs over every joined item of the partner and physician; cancelled vouchers
    // (status 3) fail the attendance join, so a row with only cancelled vouchers gets a null last
    // attendance and, as MySQL puts nulls first in ascending order, sorts before attended rows.
    return kParceiroColunas + QStringLiteral("max(at.dthcadastro)") + kParceiroResto
        + QStringLiteral(
              "FROM parceiro pa left join pservico ps on pa.id = ps.parceiro and ps.status = 1 left join pmedico "
              "pm on pa.id = pm.parceiro and ps.medico = pm.id left join pendereco pe on pa.id = pe.parceiro left "
              "join iatendimento ia on ia.parceiro = pa.id and ia.medico = ps.medico left join atendimento at on "
              "at.id = ia.atendimento and at.empresa = ia.empresa and at.empatendimento = ia.empatendimento and "
              "at.status <> 3 where ps.status = '1' and pe.empresa =")
        + Q(empresa) + QStringLiteral(" and ps.servico =") + Q(servico)
        + QStringLiteral(" group by pa.id, pm.id order by ultatendimento asc, pa.id asc;");
}

// The exists test settles a physician without items before the subquery runs, giving null;
// straight_join makes MySQL read the vouchers first in registration order. Unlike the joined form,
// this one also orders by physician id last.
QString SqlParceiros(int empresa, int servico)
{
    // The last attendance read backwards along the partner's vouchers by
    // registration time, stopping at the first live one with an item of this
    // physician: a voucher and its items are of one partner, so this is the
    // newest of the joined form without visiting every item of a busy partner.
    // A physician with no item at all is settled by the index alone.
    return kParceiroColunas
        + QStringLiteral(
              "(case when exists (select 1 from iatendimento ix where ix.parceiro = pa.id and ix.medico = "
              "ps.medico) then (select at.dthcadastro from atendimento at straight_join iatendimento ia on "
              "ia.atendimento = at.id and ia.empresa = at.empresa and ia.empatendimento = at.empatendimento "
              "where at.parceiro = pa.id and at.status <> 3 and ia.parceiro = pa.id and ia.medico = ps.medico "
              "order by at.dthcadastro desc limit 1) end)")
        + kParceiroResto
        + QStringLiteral(
              "FROM pservico ps join parceiro pa on pa.id = ps.parceiro left join pmedico pm on pa.id = "
              "pm.parceiro and ps.medico = pm.id where ps.status = 1 and ps.servico = ")
        + Q(servico)
        + QStringLiteral(" and exists (select 1 from pendereco pe where pe.parceiro = pa.id and pe.empresa = ")
        + Q(empresa)
        + QStringLiteral(") group by pa.id, pm.id order by ultatendimento asc, pa.id asc, ps.medico asc");
}

// The left joins find any item pointing at the slot; requiring iat.id to be null excludes it
// whatever its voucher's status. Grouping by slot id keeps one row per slot should the price or
// item joins repeat it. ndthinicial is the start already formatted as display text.
QString SqlAgenda(int servico, int parceiro, int medico)
{
    return QStringLiteral(
               "SELECT a.*, date_format(dthinicial,'%d/%m/%Y ás %H:%i') as ndthinicial, ps.valor, ps.comissao, "
               "pe.logradouro, pe.numero, pe.bairro, pe.cidade, pe.uf, pe.cep, pe.complemento, se.descricao, "
               "ps.valor, ps.comissao, ps.valor+ ps.comissao as total, se.id as idservico FROM agenda a left join "
               "pservico ps on a.parceiro = ps.parceiro and a.medico = ps.medico and ps.status = 1 left join "
               "servico se on ps.servico = se.id left join pendereco pe on a.endereco = pe.id left join "
               "iatendimento iat on iat.agenda = a.id left join atendimento ate on ate.id = iat.atendimento and "
               "ate.empresa = iat.empresa and ate.empatendimento = iat.empatendimento and ate.status <> '3' "
               "where (iat.id is null and ate.id is null) and dthinicial >= current_timestamp and a.status = '1' "
               "and ps.status = 1 and ps.servico =")
        + Q(servico) + QStringLiteral(" and a.parceiro =") + Q(parceiro) + QStringLiteral(" and a.medico =")
        + Q(medico) + QStringLiteral(" group by a.id order by a.dthinicial");
}

namespace {

// Closed before the statement changes; parameters are cleared because every value is written into
// the text.
void prepara(db::RowSet& rs, const QString& sql)
{
    rs.close();
    rs.clearParams();
    rs.setSql(sql);
}

} // namespace

void PreparaProcedimentos(db::RowSet& rs, const QString& sql)
{
    prepara(rs, sql);
    rs.addField(QStringLiteral("id"), db::FieldType::Integer, 0, true);
    rs.addField(QStringLiteral("procedimento"), db::FieldType::Text, 150);
    rs.addField(QStringLiteral("descricao"), db::FieldType::Text, 150);
    rs.addField(QStringLiteral("especialidade"), db::FieldType::Text, 100);
    rs.addField(QStringLiteral("exame"), db::FieldType::Text, 100);
}

// Declared in the order the two column texts return them, so the joined form can be run into a set
// declared by this alone.
void CamposParceiros(db::RowSet& rs)
{
    rs.addField(QStringLiteral("parceiro"), db::FieldType::Integer);
    rs.addField(QStringLiteral("valor"), db::FieldType::Currency);
    rs.addField(QStringLiteral("comissao"), db::FieldType::Currency);
    rs.addField(QStringLiteral("nome"), db::FieldType::Text, 120);
    rs.addField(QStringLiteral("medico"), db::FieldType::Integer);
    rs.addField(QStringLiteral("total"), db::FieldType::Currency);
    rs.addField(QStringLiteral("ultatendimento"), db::FieldType::DateTime);
    rs.addField(QStringLiteral("servico"), db::FieldType::Integer);
    rs.addField(QStringLiteral("fatendimento"), db::FieldType::Text, 80);
    rs.addField(QStringLiteral("telefone"), db::FieldType::Text, 80);
    rs.addField(QStringLiteral("agdisponivel"), db::FieldType::Text, 3);
}

void PreparaParceiros(db::RowSet& rs, int empresa, int servico)
{
    // The faster form is the one the screen runs; the joined form is only built for running on its
    // own.
    prepara(rs, SqlParceiros(empresa, servico));
    CamposParceiros(rs);
    // Kept in last-attendance order (a stable sort: ties keep the statement's order).
    rs.sortBy(QStringLiteral("ultatendimento"), true);
}

void PreparaAgenda(db::RowSet& rs, int servico, int parceiro, int medico)
{
    prepara(rs, SqlAgenda(servico, parceiro, medico));
    CamposAgenda(rs);
}

void CamposAgenda(db::RowSet& rs)
{
    rs.addField(QStringLiteral("id"), db::FieldType::Integer, 0, true);
    rs.addField(QStringLiteral("dthinicial"), db::FieldType::DateTime);
    rs.addField(QStringLiteral("ndthinicial"), db::FieldType::Text, 24);
    rs.addField(QStringLiteral("valor"), db::FieldType::Currency);
    rs.addField(QStringLiteral("comissao"), db::FieldType::Currency);
    rs.addField(QStringLiteral("total"), db::FieldType::Currency);
    rs.addField(QStringLiteral("descricao"), db::FieldType::Text, 150);
    rs.addField(QStringLiteral("idservico"), db::FieldType::Integer);
}

std::optional<Escolha> Confirma(const std::optional<Procedimento>& proc, const std::optional<Parceiro>& parc,
                                const std::optional<Horario>& hor)
{
    if (!proc || !parc || !hor) return std::nullopt;
    // A partner row left over from another procedure is refused: e.g. procedure 12 with a partner
    // row of service 7 gives nothing.
    if (parc->servico != proc->id) return std::nullopt;
    // The slot must be of the partner row's physician and service too: after
    // going back to another physician of the same partner (or another procedure)
    // the slot list still shows the earlier one's slots until it is entered again.
    if (hor->parceiro != parc->parceiro || hor->medico != parc->medico || hor->servico != parc->servico)
        return std::nullopt;
    Escolha e;
    e.agenda = hor->id;
    e.parceiro = hor->parceiro;
    // Taken from the partner row; the check above has made it equal to the slot's physician.
    e.medico = parc->medico;
    e.servico = hor->servico;
    // All three amounts are rounded here, so the chooser's caller gets cents even if the slot's
    // values hold more places.
    e.valor = Arredonda(hor->valor);
    e.comissao = Arredonda(hor->comissao);
    e.total = Arredonda(hor->total);
    return e;
}

} // namespace AgendaSql
