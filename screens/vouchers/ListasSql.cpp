#include "screens/vouchers/ListasSql.h"

#include "db/Literals.h"

namespace ListasSql {

namespace {

// The columns of the reprint list over the item ia and its voucher a.
const QString ColunasFichas = QStringLiteral(
    "select cl.nome as nomecliente, cl.carteira, a.parceiro, case when ia.medico = 0 then pa.nome when ia.medico2 "
    "<> 0 then concat(pa.nome,' - ',pm2.nome) when not pm.nome is null then concat(pa.nome,' - ',pm.nome) "
    "when not pa2.nome is null then concat(pa.nome,' - ',pa2.nome) end as nomeparceiro, pa.telefone, "
    "pe.logradouro, pe.numero, pe.bairro, pe.cidade, pe.uf, pe.cep, pe.complemento, "
    "date_format(dthinicial,'%d/%m/%Y ás %H:%i') as ndthinicial, se.descricao, a.observacao, em.nome as "
    "nomeempresa, lo.nome as nomeemissor, a.codbarras, a.cliente, a.empcliente, a.status, "
    "concat(pe.logradouro,', Nº ',pe.numero,', ',pe.bairro,', ',pe.cidade,'-',pe.uf,' Ref.: ',"
    "pe.complemento) as nendereco ");

// What the item's columns join to.
const QString JuncoesItem = QStringLiteral(
    "left join cliente cl on a.cliente = cl.id and a.empcliente = cl.empresa left join parceiro pa on "
    "ia.parceiro = pa.id left join agenda ag on ia.agenda = ag.id and ia.parceiro = ag.parceiro left join "
    "pendereco pe on ag.endereco = pe.id and ia.parceiro = pe.parceiro left join servico se on ia.servico = "
    "se.id left join empresa em on a.empresa = em.id left join login lo on a.usucad = lo.id left join pmedico pm "
    "on ia.parceiro = pm.parceiro and ia.medico = pm.id left join parceiro pa2 on ia.medico = pa2.id left join "
    "pmedico pm2 on ia.medico2 = pm2.id ");

const QString OrdemFichas = QStringLiteral(" group by a.id, a.empresa, a.codbarras order by a.dthcadastro desc");

// A voucher's items: ia (or the alias given) belongs to voucher a.
QString doVoucher(const QString& item)
{
    return item + QStringLiteral(".atendimento = a.id and ") + item + QStringLiteral(".empresa = a.empresa and ")
        + item + QStringLiteral(".empatendimento = a.empatendimento");
}

QString junta(const QStringList& condicoes, const QString& primeira)
{
    QString s;
    for (int i = 0; i < condicoes.size(); ++i)
        s += (i == 0 ? primeira : QStringLiteral(" and ")) + condicoes[i];
    return s;
}

} // namespace

QStringList condicoesCliente(const QString& nome, const QString& cpf, const QString& carteira, int sexo)
{
    QStringList c;
    if (!nome.trimmed().isEmpty()) c << QStringLiteral("cl.nome") + db::likeContains(nome);
    if (!cpf.trimmed().isEmpty()) c << QStringLiteral("cl.cpf") + db::likeBeginsWith(cpf);
    if (!carteira.trimmed().isEmpty()) {
        QString semBrancos = carteira;
        semBrancos.remove(QLatin1Char(' '));
        c << QStringLiteral("cl.carteira = ") + Q(semBrancos);
    }
    if (sexo == 1) c << QStringLiteral("cl.sexo = ") + Q(QStringLiteral("F"));
    else if (sexo == 2) c << QStringLiteral("cl.sexo = ") + Q(QStringLiteral("M"));
    return c;
}

// ---------------------------------------------------------------- reprint

QString fichasBase()
{
    return ColunasFichas
        + QStringLiteral("from iatendimento ia left join atendimento a on a.id = ia.atendimento and a.empresa = "
                         "ia.empresa and a.empatendimento = ia.empatendimento ")
        + JuncoesItem;
}

QString fichasAberturaAgrupada()
{
    return fichasBase() + OrdemFichas + QStringLiteral(" limit 30");
}

QString fichasAbertura()
{
    // The newest vouchers that have items (the grouped list starts from the
    // items), read backwards along the registration-time index; then the
    // item with the lowest number of each, which the grouping shows. The test
    // for an item is a scalar look-up per voucher: written as "exists", the
    // server may turn it into a table of every voucher that has items, read
    // whole before the first 30 are taken (a plan chosen at some sizes only);
    // and the registration-time index is named for the order, else a small
    // table is read whole and sorted, testing every voucher.
    return ColunasFichas
        + QStringLiteral("from (select * from atendimento a force index for order by (ix_atendimento_dthcadastro) "
                         "where (select 1 from iatendimento i0 where ")
        + doVoucher(QStringLiteral("i0"))
        + QStringLiteral(" limit 1) is not null order by a.dthcadastro desc limit 30) a join iatendimento ia on ")
        + doVoucher(QStringLiteral("ia"))
        + QStringLiteral(" and ia.id = (select min(i1.id) from iatendimento i1 where ") + doVoucher(QStringLiteral("i1"))
        + QStringLiteral(") ") + JuncoesItem + QStringLiteral("order by a.dthcadastro desc");
}

QString fichasCondicao(const QString& nome, const QString& cpf, const QString& carteira, int sexo)
{
    return junta(condicoesCliente(nome, cpf, carteira, sexo), QStringLiteral(" where "));
}

QString fichasPesquisa(const QString& vWhe)
{
    return fichasBase() + vWhe + OrdemFichas;
}

// ---------------------------------------------------------------- orders

QString pedidosBase()
{
    return QStringLiteral(
        "select cl.nome as nomecliente, cl.carteira, pa.nome as nomeparceiro, pa.telefone, "
        "date_format(p.dthinicial,'%d/%m/%Y ás %H:%i') as ndthinicial, concat(pe.logradouro,', Nº ',pe.numero,"
        "', ',pe.bairro,', ',pe.cidade,'-',pe.uf,' Ref.: ',pe.complemento) as nendereco, se.descricao, "
        "p.observacao, p.id, p.empresa, p.emppedido from pedido p left join cliente cl on p.empcliente = "
        "cl.empresa and p.cliente = cl.id left join parceiro pa on p.parceiro = pa.id left join pendereco pe on "
        "p.endereco = pe.id and p.parceiro = pe.parceiro left join servico se on p.servico = se.id ");
}

QString pedidosAbertura()
{
    return pedidosBase() + QStringLiteral(" where p.id = -1");
}

QString pedidosCondicao(int empresa, const QString& nome, const QString& cpf, const QString& carteira, int sexo)
{
    QString s = QStringLiteral(" where status = 0 and emppedido = ") + Q(empresa);
    for (const QString& c : condicoesCliente(nome, cpf, carteira, sexo)) s += QStringLiteral(" and ") + c;
    return s;
}

QString pedidosPesquisa(const QString& filtro)
{
    return pedidosBase() + filtro + QStringLiteral(" order by p.dthcadastro desc ");
}

} // namespace ListasSql
