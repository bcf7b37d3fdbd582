/*
 * Keeps a registry of slot-asking screens keyed by origin, turns the current caller's partner row
 * into a filter, and builds from that filter the free-slot statement the chooser lists. A caller
 * registers a factory with DefineChamador, and ChamadorDe builds the caller from it on demand.
 * LeFiltro reads the filter from that caller, and SqlAgenda and PreparaAgenda take the filter. The
 * registry is the only shared state, so an origin must be registered before ChamadorDe is asked
 * for it.
 */
#include "screens/vouchers/GerGuia.h"

#include "db/Literals.h"
#include "screens/vouchers/AgendaSql.h"
#include "screens/vouchers/DispAgenda.h"

#include <QMap>
#include <QStringList>

namespace GerGuia {

namespace {

QMap<int, std::function<Chamador*()>>& chamadores()
{
    // A function-local static is built on first use, so the map exists even when DefineChamador
    // runs during another file's static initialisation.
    static QMap<int, std::function<Chamador*()>> c;
    return c;
}

bool origemValida(int origem) { return origem >= Orcamento && origem <= ClinicaCirurgica; }

} // namespace

bool DefineChamador(int origem, std::function<Chamador*()> chamador)
{
    // insert replaces any earlier factory for the same origin, so the last registration wins; the
    // origin is range-checked only in ChamadorDe.
    chamadores().insert(origem, std::move(chamador));
    return true;
}

Chamador* ChamadorDe(int origem)
{
    if (!origemValida(origem)) return nullptr;
    // value() yields an empty function for an unregistered origin, which tests false and gives
    // nullptr; otherwise the factory is called again on every request.
    const auto f = chamadores().value(origem);
    return f ? f() : nullptr;
}

Filtro LeFiltro(int origem, const Chamador& chamador)
{
    Filtro f;
    const db::RowSet* rs = chamador.linhaParceiro();
    // Partner, physician and second physician are read only when the row set is open and
    // positioned on a row; otherwise they stay 0, and a surgical case also gets no service.
    const bool linha = rs && rs->isActive() && rs->current() >= 0;
    switch (origem) {
    case Orcamento:
        f.servicos = chamador.servicos();
        break;
    case ClinicaMedica:
        f.servicos = {ServicoClinicaMedica};
        break;
    case ClinicaCirurgica:
        if (linha) f.servicos = {rs->asInt(QStringLiteral("servico"))};
        break;
    default:
        // An unknown origin returns the empty filter without reading the partner row.
        return f;
    }
    if (linha) {
        f.parceiro = rs->asInt(QStringLiteral("parceiro"));
        f.medico = rs->asInt(QStringLiteral("medico"));
        // A quote's slots are not filtered by a second physician, so medico2 stays 0 for it.
        if (origem != Orcamento) f.medico2 = rs->asInt(QStringLiteral("medico2"));
    }
    return f;
}

QString SqlAgenda(int origem, const Filtro& f)
{
    QString sql = QStringLiteral(
        "SELECT a.*, date_format(dthinicial,'%d/%m/%Y ás %H:%i') as ndthinicial, ps.valor, ps.comissao, "
        "pe.logradouro, pe.numero, pe.bairro, pe.cidade, pe.uf, pe.cep, pe.complemento, se.descricao, ps.valor, "
        "ps.comissao, ps.valor+ ps.comissao as total, se.id as idservico FROM agenda a left join pservico ps on "
        "a.parceiro = ps.parceiro ");
    if (origem == Orcamento) sql += QStringLiteral("and a.medico = ps.medico ");
    sql += QStringLiteral(
        "and ps.status = 1 left join servico se on ps.servico = se.id left join pendereco pe on a.endereco = pe.id "
        "left join iatendimento iat on iat.agenda = a.id left join atendimento ate on ate.id = iat.atendimento and "
        "ate.empresa = iat.empresa and ate.empatendimento = iat.empatendimento and ate.status <> '3' "
        "where (iat.id is null and ate.id is null) and dthinicial >= current_timestamp and a.status = '1' and "
        "ps.status = 1");

    QStringList servicos;
    for (int s : f.servicos) servicos << Q(s);
    // An empty service list becomes "in (null)", which never matches, so the statement still
    // parses and lists nothing; services 5 and 7 give "in (5,7)".
    const QString emServicos = servicos.isEmpty() ? QStringLiteral("null") : servicos.join(QLatin1Char(','));
    const QString parceiro = QStringLiteral(" and a.parceiro = ") + Q(f.parceiro) + QStringLiteral(" and a.medico = ")
        + Q(f.medico);
    switch (origem) {
    case Orcamento:
        sql += QStringLiteral(" and ps.servico in (") + emServicos + QLatin1Char(')') + parceiro;
        break;
    case ClinicaMedica:
    case ClinicaCirurgica:
        sql += QStringLiteral(" and ps.servico in (") + emServicos + QLatin1Char(')') + parceiro
            + QStringLiteral(" and a.medico2 = ") + Q(f.medico2);
        break;
    default:
        break;
    }
    // Grouping by a.id keeps one row per slot even when the partner has several matching prices.
    return sql + QStringLiteral(" group by a.id order by a.dthinicial, a.id");
}

void PreparaAgenda(db::RowSet& rs, int origem, const Filtro& f)
{
    // The set is closed before the statement is replaced, and the fields are declared last,
    // against the new statement.
    rs.close();
    rs.clearParams();
    rs.setSql(SqlAgenda(origem, f));
    AgendaSql::CamposAgenda(rs);
}

int OrigemDispAgenda(int origem)
{
    switch (origem) {
    case Orcamento: return DispAgenda::Orcamento;
    case ClinicaMedica: return DispAgenda::ClinicaMedica;
    case ClinicaCirurgica: return DispAgenda::ClinicaCirurgica;
    default: return -1;
    }
}

} // namespace GerGuia
