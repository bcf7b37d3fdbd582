/*
 * Builds the statements and row-set setups of the daily cash summary, opens and closes a cash
 * period, and formats money for display. The summary's statements are kept as constant texts with
 * :parameters; each Prepara function resets a row set through prepara, sets one statement,
 * declares its typed fields and binds its values, so callers only open it. Opening runs both
 * inserts inside db::redoUnit, and the lambda reads the server's time and both next ids itself, so
 * a repeated attempt takes them all again. Closing and the period lookups build literal SQL
 * through Q instead of parameters.
 */
#include "screens/cash/Caixa.h"

#include "core/uFuncoes.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "db/TextSize.h"
#include "db/Transaction.h"
#include "report/ReportVariables.h"

namespace Caixa {

// Every entry of one period's cash (tpcaixa 1), in booking-time order.
const QString SqlFluxoCaixa = QStringLiteral(
    "select * from fluxocaixa where empresa = :empresa and caixa = :caixa and tpcaixa = 1 order by "
    "dthlanc");

// Vouchers the user registered since the opening, except status 3; the grouping by voucher gives
// one row per voucher even when several of its items join a partner.
const QString SqlMovimento = QStringLiteral(
    "select ate.codbarras, ate.total, cl.nome, cl.carteira, pa.nome as nomeparceiro from atendimento "
    "ate left join cliente cl on ate.empcliente = cl.empresa and ate.cliente = cl.id left join "
    "iatendimento ia on ate.id = ia.atendimento and ate.empresa = ia.empresa and ate.empatendimento = "
    "ia.empatendimento left join parceiro pa on ia.parceiro = pa.id where ate.dthcadastro >= "
    ":dthabertura and ate.empresa = :empresa and ate.usucad = :usuario and ate.status <> 3 group by "
    "ate.id, ate.empresa, ate.codbarras");

// The receivables of the period's vouchers are summed once, grouped by plan,
// and joined to the plans: the same rows as a sum per plan, without reading the
// period's vouchers again for every plan.
const QString SqlFormaPag = QStringLiteral(
    "select pl.id, pl.nome, case when pl.id = 1 then ( coalesce((select sum(flc.valor) as totalc from "
    "fluxocaixa flc where flc.empresa = pl.empresa and flc.caixa = :caixac and flc.tpcaixa = 1 and "
    "flc.tipo = 'C'),0)- coalesce((select sum(fld.valor) as totald from fluxocaixa fld where "
    "fld.empresa = pl.empresa and fld.caixa = :caixad and fld.tpcaixa = 1 and fld.tipo = 'D'),0)) "
    "else coalesce(rec.totalr,0) end as valor from planopag pl left join (select rec.plano, "
    "sum(rec.valor) as totalr from atendimento ate join receber rec on ate.empresa = rec.empresa and "
    "ate.codbarras = rec.lancamento and rec.tipo = 0 where ate.dthcadastro >= :dthabertura and "
    "ate.empresa = :empresa and ate.usucad = :usuario group by rec.plano) rec on rec.plano = pl.id "
    "where pl.empresa = :empresa order by pl.id");

// As in SqlFormaPag, plan 1 is not summed from receivables: its amount is the period's credits
// minus debits, so the cash plan shows the drawer's balance, opening credit included.
const QString SqlFormaPagPorPlano = QStringLiteral(
    "select pl.id, pl.nome, case when pl.id = 1 then ( coalesce((select sum(flc.valor) as totalc from "
    "fluxocaixa flc where flc.empresa = pl.empresa and flc.caixa = :caixac and flc.tpcaixa = 1 and "
    "flc.tipo = 'C'),0)- coalesce((select sum(fld.valor) as totald from fluxocaixa fld where "
    "fld.empresa = pl.empresa and fld.caixa = :caixad and fld.tpcaixa = 1 and fld.tipo = 'D'),0)) "
    "else coalesce((select sum(rec.valor) as totalr from atendimento ate left join receber rec on "
    "ate.empresa = rec.empresa and ate.codbarras = rec.lancamento and rec.tipo = 0 where "
    "ate.dthcadastro >= :dthabertura and ate.empresa = pl.empresa and ate.usucad = :usuario and "
    "rec.plano = pl.id),0) end as valor from planopag pl where pl.empresa = :empresa");

// Coalesce counts a side with no entries as zero, so a period with no entries gives 0; the usuario
// condition yields no row at all when the period is another user's.
const QString SqlSaldoAtual = QStringLiteral(
    "select (coalesce((select sum(flc.valor) as totalc from fluxocaixa flc where flc.empresa = "
    "cx.empresa and flc.caixa = cx.id and flc.tpcaixa = 1 and flc.tipo = 'C'),0)- coalesce((select "
    "sum(fld.valor) as totald from fluxocaixa fld where fld.empresa = cx.empresa and fld.caixa = "
    "cx.id and fld.tpcaixa = 1 and fld.tipo = 'D'),0)) as valor from caixas cx where cx.empresa = "
    ":empresa and cx.id = :caixa and cx.usuario = :usuario");

// The user's closed period with the highest id; saldoinicial is the first opening credit by entry
// id and is null when the period has none.
const QString SqlUltCaixa = QStringLiteral(
    "SELECT cx.dthabertura, cx.dthfechamento, (select fli.valor from fluxocaixa fli where fli.empresa "
    "= cx.empresa and fli.caixa = cx.id and fli.tpcaixa = 1 and fli.tipo = 'C' and fli.tiplanc = 1 "
    "order by fli.id limit 1) as saldoinicial, (coalesce((select sum(flc.valor) as totalc from "
    "fluxocaixa flc where flc.empresa = cx.empresa and flc.caixa = cx.id and flc.tpcaixa = 1 and "
    "flc.tipo = 'C'),0)- coalesce((select sum(fld.valor) as totald from fluxocaixa fld where "
    "fld.empresa = cx.empresa and fld.caixa = cx.id and fld.tpcaixa = 1 and fld.tipo = 'D'),0)) as "
    "saldofinal FROM caixas cx where cx.status = 1 and cx.empresa = :empresa and cx.usuario = "
    ":usuario order by cx.id desc limit 1");

namespace {

// Size 0 is passed for the types that take no length.
db::FieldDef campo(const char* nome, db::FieldType tipo, int tamanho = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(nome);
    f.type = tipo;
    f.size = tamanho;
    return f;
}

// Closed before the statement changes, and the old bindings dropped, so a row set reused for
// another statement keeps none of the previous parameters.
void prepara(db::RowSet& rs, const QString& sql)
{
    rs.close();
    rs.setSql(sql);
    rs.clearParams();
}

} // namespace

// Ordering by id makes the first row the oldest open period when the user has several.
QString SqlCaixaAtual(int usuario, int empresa)
{
    return QStringLiteral("select * from caixas where usuario = ") + Q(usuario)
        + QStringLiteral(" and empresa = ") + Q(empresa) + QStringLiteral(" and status = 0 order by id");
}

void PreparaFluxoCaixa(db::RowSet& rs, int empresa, int caixa)
{
    prepara(rs, SqlFluxoCaixa);
    // Only the money and time columns are declared; the rest come as the row set reads them.
    rs.addField(campo("valor", db::FieldType::Currency));
    rs.addField(campo("dthlanc", db::FieldType::DateTime));
    rs.setParam(QStringLiteral("empresa"), empresa);
    rs.setParam(QStringLiteral("caixa"), caixa);
}

void PreparaMovimento(db::RowSet& rs, const QDateTime& dthabertura, int empresa, int usuario)
{
    prepara(rs, SqlMovimento);
    rs.addField(campo("total", db::FieldType::Currency));
    rs.setParam(QStringLiteral("dthabertura"), dthabertura);
    rs.setParam(QStringLiteral("empresa"), empresa);
    rs.setParam(QStringLiteral("usuario"), usuario);
}

void PreparaFormaPag(db::RowSet& rs, int caixa, const QDateTime& dthabertura, int usuario, int empresa)
{
    prepara(rs, SqlFormaPag);
    rs.addField(campo("id", db::FieldType::Integer));
    rs.addField(campo("nome", db::FieldType::Text, 60));
    rs.addField(campo("valor", db::FieldType::Currency));
    // The period id appears in two subqueries under two names, so it is bound once per name with
    // the same value.
    rs.setParam(QStringLiteral("caixac"), caixa);
    rs.setParam(QStringLiteral("caixad"), caixa);
    rs.setParam(QStringLiteral("dthabertura"), dthabertura);
    rs.setParam(QStringLiteral("usuario"), usuario);
    rs.setParam(QStringLiteral("empresa"), empresa);
}

void PreparaSaldoAtual(db::RowSet& rs, int empresa, int caixa, int usuario)
{
    prepara(rs, SqlSaldoAtual);
    rs.addField(campo("valor", db::FieldType::Currency));
    rs.setParam(QStringLiteral("empresa"), empresa);
    rs.setParam(QStringLiteral("caixa"), caixa);
    rs.setParam(QStringLiteral("usuario"), usuario);
}

void PreparaUltCaixa(db::RowSet& rs, int empresa, int usuario)
{
    prepara(rs, SqlUltCaixa);
    rs.addField(campo("dthabertura", db::FieldType::DateTime));
    rs.addField(campo("dthfechamento", db::FieldType::DateTime));
    rs.addField(campo("saldoinicial", db::FieldType::Currency));
    rs.addField(campo("saldofinal", db::FieldType::Currency));
    rs.setParam(QStringLiteral("empresa"), empresa);
    rs.setParam(QStringLiteral("usuario"), usuario);
}

// ---------------------------------------------------------------- opening and closing

QString SqlInsereCaixa(int id, int empresa, int usuario, const QDateTime& agora)
{
    // Status 0 marks the period open; the time is passed in so the opening credit carries exactly
    // the same value.
    return QStringLiteral("insert into caixas (id,empresa,usuario,dthabertura,status) values (") + Q(id)
        + QStringLiteral(", ") + Q(empresa) + QStringLiteral(", ") + Q(usuario)
        + QStringLiteral(", ") + Q(agora) + QStringLiteral(", 0);");
}

// A credit ('C') with tiplanc 1, the row SqlUltCaixa reads as the opening balance; lancamento is
// "CX-" and the period id, so period 42 gives "CX-42".
QString SqlInsereSaldoInicial(int id, int empresa, int caixa, const QString& descricao, db::Currency valor,
                              const QDateTime& agora)
{
    // The amount goes in as text with "." and no grouping ("150.5", "150").
    return QStringLiteral("INSERT INTO `fluxocaixa` (`id`,`empresa`,`tpcaixa`,`caixa`,`dthlanc`,`lancamento`,"
                          "`historico`,`tipo`,`valor`,`tiplanc`) VALUES (")
        + Q(id) + QStringLiteral(", ") + Q(empresa) + QStringLiteral(",1,") + Q(caixa)
        + QStringLiteral(", ") + Q(agora) + QStringLiteral(",") + Q(QStringLiteral("CX-") + QString::number(caixa))
        + QStringLiteral(", ") + Q(descricao) + QStringLiteral(",'C',") + Q(valor.toSql())
        + QStringLiteral(",1);");
}

int AbreCaixa(db::Connection& conn, int empresa, int usuario, db::Currency valor, const QString& descricao)
{
    db::Query q(conn);
    // ProximoId looks only at the company's rows, so both ids are numbered per company.
    const QString condicao = QStringLiteral("empresa=") + Q(empresa);
    // Checked against the 50-character column before any statement is sent.
    db::checkTextsFit({{QStringLiteral("Descrição"), descricao, 50}});     // fluxocaixa.historico
    // Both rows or neither; the period is opened again from the start when
    // another station took one of its ids meanwhile.
    return db::redoUnit(conn, [&] {
        // Read inside the unit so each attempt takes the server's time again, and both rows share
        // it.
        const QDateTime agora = HoraServidor(conn);
        // The entry id is taken only after the period row is stored; a repeated attempt takes both
        // ids again.
        const int caixa = ProximoId(QStringLiteral("caixas"), QStringLiteral("id"), q, condicao);
        conn.exec(SqlInsereCaixa(caixa, empresa, usuario, agora));
        const int id = ProximoId(QStringLiteral("fluxocaixa"), QStringLiteral("id"), q, condicao);
        conn.exec(SqlInsereSaldoInicial(id, empresa, caixa, descricao, valor, agora));
        return caixa;
    });
}

QString SqlFechaCaixa(int empresa, int usuario, int caixa, const QString& observacao, const QDateTime& agora)
{
    // Line breaks are normalized in two passes: CR LF first becomes LF so existing pairs are not
    // doubled, then every LF becomes CR LF, so "a\r\nb\nc" ends as "a\r\nb\r\nc".
    QString texto = observacao;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QChar('\n'), QStringLiteral("\r\n"));
    // The user's id is part of the condition, so a period of another user is left unchanged and
    // the update reports no rows.
    return QStringLiteral("update caixas set status = 1, dthfechamento = ") + Q(agora) + QStringLiteral(", observacao = ")
        + Q(texto) + QStringLiteral(" where empresa = ") + Q(empresa) + QStringLiteral(" and id = ")
        + Q(caixa) + QStringLiteral(" and usuario = ") + Q(usuario);
}

quint64 FechaCaixa(db::Connection& conn, int empresa, int usuario, int caixa, const QString& observacao)
{
    // The server's time is read first and written into the update as a literal.
    return conn.exec(SqlFechaCaixa(empresa, usuario, caixa, observacao, HoraServidor(conn)));
}

// ---------------------------------------------------------------- report and display

QVariant VariavelRelatorio(const QString& nome, const db::Connection& conn, int empresa, int usuario)
{
    // The shared report variables are asked with a condition that selects the user's periods with
    // status 1 in the company.
    return report::VariavelComum(nome, conn,
                                 QStringLiteral(" where cx.status = 1 and cx.empresa = ") + Q(empresa)
                                     + QStringLiteral(" and cx.usuario = ") + Q(usuario));
}

QString FormataMoeda(db::Currency valor)
{
    // Rounded to cents first; a negative amount gets the minus before the currency sign and the
    // absolute value is formatted.
    const db::Currency c = valor.rounded(-2);
    if (c < db::Currency()) return QStringLiteral("-R$ ") + (-c).format();
    return QStringLiteral("R$ ") + c.format();
}

QString FormataMoeda(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid()) return {};
    if (valor.userType() == qMetaTypeId<db::Currency>()) return FormataMoeda(valor.value<db::Currency>());
    db::Currency c;
    if (db::Currency::parse(valor.toString(), &c)) return FormataMoeda(c);
    return FormataMoeda(db::Currency::fromDouble(valor.toDouble()));
}

} // namespace Caixa
