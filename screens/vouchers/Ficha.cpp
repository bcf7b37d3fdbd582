/*
 * Helpers for the voucher entry screen: what Enter in the card field does, the partner check on
 * added items, the items' totals, the SQL of the screen's lookups (client, partner, slots, plans,
 * order), reading one payment plan and whether it has instalments, and the field layouts of the
 * in-memory row sets. The Declara functions set up the header, items, slots, plans and
 * payment-line sets, linking items to slots and payment lines to plans by lookup fields.
 * PreencheNovoCabecalho and PreencheNovoItem give a new row its defaults, and EscreveItem then
 * copies an Item into the current items row.
 */
#include "screens/vouchers/Ficha.h"

#include "db/LookupField.h"
#include "db/Literals.h"
#include "db/Query.h"

namespace Ficha {

// EmissaoFicha's screen check returns this when any item's partner differs from the voucher's.
const QString MsgParceiroDiferente =
    QStringLiteral("Não é possível selecionar parceiros diferentes para o mesmo voucher.");

EnterCarteira AoEnterCarteira(const QString& texto)
{
    // Blank text means a search for the client; "  " trims to empty and gives BuscaCliente, while
    // any other text moves on.
    return texto.trimmed().isEmpty() ? EnterCarteira::BuscaCliente : EnterCarteira::Avanca;
}

bool MesmoParceiro(const QList<Item>& itens, int parceiro, int medico)
{
    // With no items yet any choice is accepted; otherwise only the last item is compared, and both
    // its partner and its physician must match.
    if (itens.isEmpty()) return true;
    const Item& atual = itens.last();
    return atual.parceiro == parceiro && atual.medico == medico;
}

Totais SomaItens(const QList<Item>& itens)
{
    Totais t;
    // Each of the three amounts is summed on its own; an empty list returns the Totais defaults.
    for (const Item& i : itens) {
        t.valor += i.valor;
        t.comissao += i.comissao;
        t.total += i.total;
    }
    return t;
}

// ---- statements

QString SqlCliente(const QString& carteira)
{
    // The card must match exactly; the left join keeps a client whose company row is missing, with
    // nomeempresa null.
    return QStringLiteral("SELECT cl.id,cl.empresa,cl.nome,cl.carteira, e.nome as nomeempresa FROM cliente cl "
                          "left join empresa e on cl.empresa = e.id where cl.carteira = ")
           + Q(carteira);
}

// The caller binds :medico, :medico2, :parceiro and :agenda. The name takes the first found of the
// partner's physician, the pmedico row of medico2, or the partner whose id is :medico, else the
// partner alone. The address is the slot's own, and the filter on ag.id yields no row when the
// slot is not this partner's.
const QString SqlParceiro = QStringLiteral(
    "SELECT case when pm.id is not null then concat(pa.nome,' - ',pm.nome) "
    "when pm2.id is not null then concat(pa.nome,' - ',pm2.nome) "
    "when pa2.id is not null then concat(pa.nome,' - ',pa2.nome) else pa.nome end as nome, "
    "concat(pe.logradouro,', Nº ',pe.numero,', ',pe.bairro,', ',pe.cidade,'-',pe.uf,' Ref.: ',complemento) as nendereco "
    "FROM parceiro pa left join agenda ag on pa.id = ag.parceiro "
    "left join pendereco pe on pa.id = pe.parceiro and ag.endereco = pe.id "
    "left join pmedico pm on pa.id = pm.parceiro and pm.id = :medico "
    "left join parceiro pa2 on pa2.id = :medico "
    "left join pmedico pm2 on pm2.id = :medico2 "
    "where pa.id = :parceiro and ag.id = :agenda");

// Only slots strictly after the server's current time.
const QString SqlAgenda = QStringLiteral(
    "SELECT id,dthinicial FROM agenda ag where ag.dthinicial > current_timestamp and ag.parceiro = :idparceiro");

const QString SqlPlanos = QStringLiteral("select * from planopag where empresa = :empresa order by id");

QString SqlPlano(int plano, int empresa)
{
    return QStringLiteral("select * from planopag where id = ") + Q(plano) + QStringLiteral(" and empresa = ")
           + Q(empresa);
}

QString SqlPlanoAPrazo(int plano, int empresa)
{
    // PlanoAPrazo reads a count above zero as a plan with instalments.
    return QStringLiteral("SELECT count(id) as total FROM pplanopag where plano = ") + QString::number(plano)
           + QStringLiteral(" and empresa = ") + Q(empresa);
}

QString SqlPedido(int pedido, int empresa)
{
    // The company goes to emppedido while empresa is fixed at 1, as in EmissaoFicha's order
    // update; total is the partner's service price plus commission.
    return QStringLiteral(
               "select p.id, p.empresa, p.agenda, p.parceiro, p.servico, p.status, cl.carteira, ps.valor, "
               "ps.comissao, ps.valor + ps.comissao as total from pedido p "
               "left join cliente cl on p.empcliente = cl.empresa and p.cliente = cl.id "
               "left join pservico ps on p.servico = ps.servico and p.parceiro = ps.parceiro where p.id = ")
           + Q(pedido) + QStringLiteral(" and p.empresa = 1 and p.emppedido = ") + Q(empresa);
}

Pagamento::Plano LePlano(db::Connection& conn, int plano, int empresa)
{
    Pagamento::Plano p;
    p.id = plano;
    db::Query q(conn);
    q.open(SqlPlano(plano, empresa));
    // An unknown plan comes back with only its id set.
    if (q.eof()) return p;
    p.nome = q.field(QStringLiteral("nome")).toString();
    const QVariant pct = q.field(QStringLiteral("acrescimop"));
    // A null percentage counts as zero.
    p.acrescimop = pct.isNull() ? 0 : pct.toDouble();
    const QVariant fixo = q.field(QStringLiteral("acrescimov"));
    // The fixed surcharge may already be a Currency; any other non-null number is converted from
    // double, and null keeps the default.
    if (fixo.metaType() == QMetaType::fromType<db::Currency>()) p.acrescimov = fixo.value<db::Currency>();
    else if (!fixo.isNull()) p.acrescimov = db::Currency::fromDouble(fixo.toDouble());
    return p;
}

bool PlanoAPrazo(db::Connection& conn, int plano, int empresa)
{
    db::Query q(conn);
    q.open(SqlPlanoAPrazo(plano, empresa));
    // An empty result counts as no instalments.
    return !q.eof() && q.field(QStringLiteral("total")).toLongLong() > 0;
}

// ---- the columns of the entry screen's lists


void DeclaraCabecalho(db::RowSet& cabecalho)
{
    using db::FieldType;
    cabecalho.addField(QStringLiteral("id"), FieldType::Integer, 0, true);
    cabecalho.addField(QStringLiteral("empresa"), FieldType::Integer, 0, true);
    for (const char* n : {"empatendimento", "cliente", "empcliente", "agenda", "parceiro", "servico", "status", "usucad"})
        cabecalho.addField(QString::fromLatin1(n), FieldType::Integer);
    for (const char* n : {"valor", "comissao", "total"}) cabecalho.addField(QString::fromLatin1(n), FieldType::Currency);
    cabecalho.addField(QStringLiteral("observacao"), FieldType::Memo);
    cabecalho.addField(QStringLiteral("codbarras"), FieldType::Text, 60);
    cabecalho.addField(QStringLiteral("dthcadastro"), FieldType::DateTime);
    db::FieldDef carteira;
    carteira.name = QStringLiteral("carteira");
    carteira.type = FieldType::Text;
    carteira.size = 60;
    // Not persistent: carteira is shown on the screen but is not a column written to atendimento.
    carteira.persistent = false;
    cabecalho.addField(carteira);
    cabecalho.setTable(QStringLiteral("atendimento"));
    // The id -1 opens the set with no rows, and the extra select column supplies carteira.
    cabecalho.setSql(QStringLiteral("select *, '00000000000000000000' as carteira from atendimento where id = -1"));
}

void DeclaraItens(db::RowSet& itens, db::RowSet* servicos, db::RowSet& agenda)
{
    using db::FieldType;
    for (const char* n : {"id", "atendimento", "empresa"}) itens.addField(QString::fromLatin1(n), FieldType::Integer, 0, true);
    for (const char* n : {"empatendimento", "agenda", "parceiro", "servico", "medico", "medico2"})
        itens.addField(QString::fromLatin1(n), FieldType::Integer);
    for (const char* n : {"valor", "comissao", "total"}) itens.addField(QString::fromLatin1(n), FieldType::Currency);
    // Without a services set, the items carry no procedure or description columns.
    if (servicos) {
        itens.addField(db::lookupField(QStringLiteral("procedimento"), FieldType::Text, servicos, QStringLiteral("servico"),
                                      QStringLiteral("procedimento")));
        itens.addField(db::lookupField(QStringLiteral("descricao"), FieldType::Text, servicos, QStringLiteral("servico"),
                                      QStringLiteral("descricao")));
    }
    // The slot's start time is looked up in the agenda set by the item's agenda id.
    itens.addField(db::lookupField(QStringLiteral("dthinicial"), FieldType::DateTime, &agenda, QStringLiteral("agenda"),
                                  QStringLiteral("dthinicial")));
    itens.setTable(QStringLiteral("iatendimento"));
    // Opens empty, giving the set iatendimento's columns.
    itens.setSql(QStringLiteral("select * from iatendimento where id = '-1'"));
}

void DeclaraAgenda(db::RowSet& agenda)
{
    agenda.addField(QStringLiteral("id"), db::FieldType::Integer, 0, true);
    agenda.addField(QStringLiteral("dthinicial"), db::FieldType::DateTime);
    agenda.setSql(SqlAgenda);
}

void DeclaraPlanos(db::RowSet& planos)
{
    planos.addField(QStringLiteral("id"), db::FieldType::Integer, 0, true);
    planos.addField(QStringLiteral("acrescimov"), db::FieldType::Currency);
    planos.setSql(SqlPlanos);
}

void DeclaraPagamentos(db::RowSet& linhas, db::RowSet& planos)
{
    linhas.addField(QStringLiteral("plano"), db::FieldType::Integer);
    linhas.addField(QStringLiteral("valor"), db::FieldType::Currency);
    linhas.addField(db::lookupField(QStringLiteral("nomeplano"), db::FieldType::Text, &planos, QStringLiteral("plano"),
                                    QStringLiteral("nome"), 60));
    linhas.addField(QStringLiteral("acrescimo"), db::FieldType::Currency);
}

void PreencheNovoCabecalho(db::RowSet& cabecalho)
{
    // A new header has no slot, partner or service and status 0; the three amounts then start as
    // zero currency.
    for (const char* n : {"total", "status", "agenda", "parceiro", "servico"})
        cabecalho.setValue(QString::fromLatin1(n), 0);
    cabecalho.setValue(QStringLiteral("valor"), db::Currency());
    cabecalho.setValue(QStringLiteral("comissao"), db::Currency());
    cabecalho.setValue(QStringLiteral("total"), db::Currency());
}

void PreencheNovoItem(db::RowSet& itens, int empresa)
{
    // One more than the largest id in the set, or 1 when it is empty: ids 1, 2 and 5 give 6.
    const QVariant maior = itens.max(QStringLiteral("id"));
    itens.setValue(QStringLiteral("id"), maior.isNull() ? 1 : maior.toInt() + 1);
    // The voucher has no id until it is issued, so the item points at -1.
    itens.setValue(QStringLiteral("atendimento"), -1);
    itens.setValue(QStringLiteral("empresa"), empresa);
    // The voucher's company equals the item's, as sqlItem writes it.
    itens.setValue(QStringLiteral("empatendimento"), empresa);
}

void EscreveItem(db::RowSet& itens, const Item& item)
{
    // The agenda and servico values written here drive the row's lookup columns.
    itens.setValue(QStringLiteral("agenda"), item.agenda);
    itens.setValue(QStringLiteral("parceiro"), item.parceiro);
    itens.setValue(QStringLiteral("servico"), item.servico);
    itens.setValue(QStringLiteral("valor"), item.valor);
    itens.setValue(QStringLiteral("comissao"), item.comissao);
    itens.setValue(QStringLiteral("total"), item.total);
    itens.setValue(QStringLiteral("medico"), item.medico);
    itens.setValue(QStringLiteral("medico2"), item.medico2);
}

} // namespace Ficha
