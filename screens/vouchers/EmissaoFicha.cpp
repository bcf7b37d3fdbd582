#include "screens/vouchers/EmissaoFicha.h"

#include "core/uFuncoes.h"
#include "db/DbError.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "screens/vouchers/Ficha.h"
#include "screens/vouchers/ImpressaoFicha.h"

#include <QMap>
#include <QStringList>
#include <algorithm>

namespace EmissaoFicha {

const QString MsgCliente = QStringLiteral("Informe o Cliente!");
const QString MsgClienteNaoLocalizado = QStringLiteral("Cliente não localizado!");
const QString MsgAgendamento = QStringLiteral("Informe o Agendamento!");
const QString MsgHorario =
    QStringLiteral("O horário escolhido não está mais disponível, selecione outro horário!");
const QString MsgCaixa = QStringLiteral("Abra o Caixa para prosseguir.");
const QString MsgPedidoFinalizado = QStringLiteral("Pedido finalizado não pode ser reaberto!");
const QString MsgCasoFaturado = QStringLiteral("Não é possível gerar o Voucher.");

namespace {


const QString Sep = QStringLiteral(", ");
constexpr int TamanhoCodBarras = 4;      // digits of a voucher's barcode at least

// Thrown inside the unit of work to leave it with a refusal; the transaction
// guard rolls back on the way out.
struct Parada {
    Recusa recusa;
};

std::optional<Recusa> verificaTela(const Ficha::Voucher& p)
{
    if (p.carteira.trimmed().isEmpty()) return Recusa{MsgCliente, Campo::Carteira};
    // A card that matched no client would issue a voucher to nobody.
    if (p.cliente == 0) return Recusa{MsgClienteNaoLocalizado, Campo::Carteira};
    if (p.itens.isEmpty()) return Recusa{MsgAgendamento, Campo::Agendamento};
    // A voucher goes to one partner; the lists and the ranking read a
    // voucher's partner as the partner of every item.
    for (const Ficha::Item& item : p.itens)
        if (item.parceiro != p.parceiro) return Recusa{Ficha::MsgParceiroDiferente, Campo::Itens};
    return std::nullopt;
}

std::optional<Recusa> verificaHorarios(db::Connection& conn, const Ficha::Voucher& p)
{
    if (conn.scalar(SqlHorariosOcupados(p.itens)).toLongLong() > 0) return Recusa{MsgHorario, Campo::Itens};
    return std::nullopt;
}

// The voucher's rows, each a statement the server keeps parsed for the session.
db::Parametrized sqlAtendimento(const Ficha::Voucher& p, const Emitida& e)
{
    return {QStringLiteral("INSERT INTO atendimento (`id`, `empresa`, `empatendimento`, `cliente`, `empcliente`, "
                           "`agenda`, `parceiro`, `servico`, `valor`, `comissao`, `total`, `observacao`, `status`, "
                           "`codbarras`, `dthcadastro`, `usucad`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            {Q(e.id), Q(p.empresa), Q(p.empresa), Q(p.cliente), Q(p.empcliente), Q(0), Q(p.parceiro), Q(0),
             Q(p.valor), Q(p.comissao), Q(p.total), Q(p.observacao), Q(0), Q(e.codbarras), Q(e.dthcadastro),
             Q(p.usuario)}};
}

db::Parametrized sqlFluxoCaixa(int id, const Ficha::Voucher& p, const Emitida& e, db::Currency valor)
{
    return {QStringLiteral("INSERT INTO fluxocaixa (`id`, `empresa`, `tpcaixa`, `caixa`, `dthlanc`, `lancamento`, "
                           "`historico`, `tipo`, `valor`, `tiplanc`) VALUES (?, ?, 1, ?, ?, ?, ?, 'C', ?, 0);"),
            {Q(id), Q(p.empresa), Q(e.caixa), Q(e.dthcadastro), Q(e.codbarras),
             Q(QStringLiteral("FICHA ") + e.codbarras), Q(valor)}};
}

db::Parametrized sqlReceber(int id, const Ficha::Voucher& p, const Emitida& e, int plano, int parcela,
                            const QString& vencimento, db::Currency valor)
{
    return {QStringLiteral("insert into receber (id,empresa,lancamento,empcliente,cliente,tipo,plano,dtlanc,dtvenc,"
                           "parcela,valor,recebido,historico) values (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0, ?);"),
            {Q(id), Q(p.empresa), Q(e.codbarras), Q(p.empcliente), Q(p.cliente), Q(plano), Q(e.dthcadastro),
             Q(vencimento), Q(parcela), Q(valor), Q(QStringLiteral("FICHA ") + e.codbarras)}};
}

QString sqlPedido(const Ficha::Voucher& p, const Emitida& e)
{
    return QStringLiteral("update pedido set token = ") + Q(QStringLiteral("TK-") + e.codbarras)
        + QStringLiteral(", payerid = ") + Q(p.usuario) + QStringLiteral(", idtransacao = ") + Q(p.empresa)
        + QStringLiteral(", totalpago = ") + Q(p.total) + QStringLiteral(", codbarras = ") + Q(e.codbarras)
        + QStringLiteral(", status = 1 where id = ") + Q(p.pedido) + QStringLiteral(" and empresa = 1 and emppedido = ")
        + Q(p.empresa);
}

QString tabelaCaso(const Ficha::Voucher& p)
{
    return p.cliTip == 1 ? QStringLiteral("climed") : QStringLiteral("clicir");
}

QString sqlCasoClinico(const Ficha::Voucher& p, const Emitida& e)
{
    return QStringLiteral("update ") + tabelaCaso(p) + QStringLiteral(" set codbarras = ") + Q(e.codbarras)
        + QStringLiteral(" where id = ") + Q(p.cliID) + QStringLiteral(" and empresa = ") + Q(p.cliEmp);
}

db::Parametrized sqlItem(int id, const Ficha::Voucher& p, const Emitida& e, const Ficha::Item& it)
{
    return {QStringLiteral("INSERT INTO iatendimento (`id`, `atendimento`, `empresa`, `empatendimento`, `agenda`, "
                           "`parceiro`, `servico`, `valor`, `comissao`, `total`, `medico`, `medico2`) VALUES (?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Q(id), Q(e.id), Q(p.empresa), Q(p.empresa), Q(it.agenda), Q(it.parceiro), Q(it.servico), Q(it.valor),
             Q(it.comissao), Q(it.total), Q(it.medico), Q(it.medico2)}};
}

// One run of the unit of work, inside the caller's transaction. The first run
// takes its id and the company's suffix as the barcode (direto): the barcode's
// key refuses it if another voucher holds it, and the unit is redone; a run
// done again takes GeraCodBarras, which reads until it finds one free.
Emitida emite(db::Connection& conn, const Ficha::Voucher& p, bool direto)
{
    db::Query q(conn);

    // The booked slots are locked until the end of the transaction by writing
    // them (changed and put back: on a cluster the lock holds on this server
    // only, and the write makes two servers booking the same slot conflict
    // when the second commits, so it is redone), then checked again: whoever
    // held them before us has committed or rolled back. In the same
    // exchange, what the unit reads: the slots' check, the cash period, the
    // server's time, the next ids and the plans' instalments; and the order
    // and the clinic case the voucher completes, locked.
    QList<int> planos;
    for (const Pagamento::Linha& linha : p.pagamentos) planos << linha.plano;
    const QString marca = MarcaAgenda(p.itens).in(conn);
    QStringList leituras{marca, marca,
                         LeituraEmissao(p.empresa, p.usuario, p.itens).in(conn), Parcelas(p.empresa, planos).in(conn)};
    if (p.pedido != 0)
        leituras << QStringLiteral("select status from pedido where id = ") + Q(p.pedido)
                        + QStringLiteral(" and empresa = 1 and emppedido = ") + Q(p.empresa)
                        + QStringLiteral(" for Update");
    if (p.cliTip == 1 || p.cliTip == 2)
        leituras << QStringLiteral("select codbarras from ") + tabelaCaso(p) + QStringLiteral(" where id = ")
                        + Q(p.cliID) + QStringLiteral(" and empresa = ") + Q(p.cliEmp) + QStringLiteral(" for Update");
    const auto lido = conn.execBatch(leituras);

    Emitida e;
    int proximoFluxo = 0, proximoReceber = 0;
    QMap<int, QList<std::pair<int, int>>> parcelasDoPlano;    // instalment row id, days
    bool caixaAberto = false;
    {
        db::ResultSet& rs = *lido[2];
        rs.next();     // one row
        // Only a slot some voucher points at can be held: then the full test.
        if (rs.value(0).toLongLong() > 0 && verificaHorarios(conn, p)) throw Parada{Recusa{MsgHorario, Campo::Itens}};
        caixaAberto = !rs.isNull(1);
        e.caixa = rs.value(1).toInt();
        e.dthcadastro = rs.value(2).toDateTime();
        e.id = rs.value(3).toInt();
        proximoFluxo = rs.value(4).toInt();
        proximoReceber = rs.value(5).toInt();
    }
    for (db::ResultSet& rs = *lido[3]; rs.next();)     // plano, id, intervalo
        parcelasDoPlano[rs.value(0).toInt()].append({rs.value(1).toInt(), rs.value(2).toInt()});
    size_t proximo = 4;
    // The order may have been finalized by another station since it was opened.
    if (p.pedido != 0) {
        db::ResultSet& rs = *lido[proximo++];
        if (rs.next() && rs.value(0).toInt() == 1) throw Parada{Recusa{MsgPedidoFinalizado, Campo::Nenhum}};
    }
    // A clinic case is billed once: a voucher completed for it meanwhile (the
    // same case generated twice, or at another station) leaves this one unissued.
    if (p.cliTip == 1 || p.cliTip == 2) {
        db::ResultSet& rs = *lido[proximo++];
        if (rs.next() && !rs.value(0).toString().trimmed().isEmpty())
            throw Parada{Recusa{MsgCasoFaturado, Campo::Nenhum}};
    }

    if (!caixaAberto) throw Parada{Recusa{MsgCaixa, Campo::Nenhum}};
    if (direto) e.codbarras = NumeroDireto(p.empresa, TamanhoCodBarras, e.id);
    if (e.codbarras.isEmpty()) e.codbarras = GeraCodBarras(p.empresa, q, TamanhoCodBarras, e.id, 0);

    // The writes go with COMMIT (and the journal's rows), in one exchange. Our
    // own rows are the only ones the ids move past in this transaction; another
    // station's row with the same id is a key clash, and the unit is redone.
    QStringList escritas{sqlAtendimento(p, e).in(conn)};
    for (const Pagamento::Linha& linha : p.pagamentos) {
        const QList<std::pair<int, int>> parcelas = parcelasDoPlano.value(linha.plano);
        if (parcelas.isEmpty()) {
            escritas << sqlFluxoCaixa(proximoFluxo++, p, e, linha.valor).in(conn);
            continue;
        }
        const QList<db::Currency> valores = DivideParcelas(linha.valor, parcelas.size());
        for (int i = 0; i < parcelas.size(); ++i)
            escritas << sqlReceber(proximoReceber++, p, e, linha.plano, parcelas[i].first,
                                   Vencimento(e.dthcadastro, parcelas[i].second), valores[i])
                            .in(conn);
    }
    if (p.pedido != 0) escritas << sqlPedido(p, e);
    if (p.cliTip == 1 || p.cliTip == 2) escritas << sqlCasoClinico(p, e);
    for (int i = 0; i < p.itens.size(); ++i) escritas << sqlItem(i + 1, p, e, p.itens[i]).in(conn);
    conn.execWithCommit(escritas);

    e.vWhe = ImpressaoFicha::Filtro(e.codbarras, p.cliente, p.empcliente);
    return e;
}

} // namespace

std::optional<Recusa> Verifica(db::Connection& conn, const Ficha::Voucher& p)
{
    if (auto r = verificaTela(p)) return r;
    if (auto r = verificaHorarios(conn, p)) return r;
    if (conn.scalar(SqlCaixaAberto(p.empresa, p.usuario)).toLongLong() == 0) return Recusa{MsgCaixa, Campo::Nenhum};
    return std::nullopt;
}

std::variant<Recusa, Emitida> Emite(db::Connection& conn, const Ficha::Voucher& p)
{
    if (auto r = verificaTela(p)) return *r;
    try {
        int vez = 0;
        return db::redoUnit(conn, [&] { return emite(conn, p, ++vez == 1); });
    } catch (const Parada& parada) {
        return parada.recusa;
    }
}

// ---------------------------------------------------------------- statements

QString SqlHorarioOcupado(const Ficha::Item& item)
{
    // A slot is one for every company: the item of any company's live voucher
    // holds it, whichever company the slot's address is registered for.
    return QStringLiteral(
               "select count(a.id) as total from agenda a left join pservico ps on a.parceiro = ps.parceiro and "
               "ps.status = 1 left join iatendimento ia on ia.agenda = a.id and ia.parceiro = a.parceiro left join "
               "atendimento at on at.id = ia.atendimento and at.empresa = ia.empresa and at.empatendimento = "
               "ia.empatendimento and at.status <> 3 where (ia.id is not null and at.id is not null) and dthinicial "
               ">= current_timestamp and a.status = '1' and ps.status = '1' and ps.servico = ")
        + Q(item.servico) + QStringLiteral(" and a.id = ") + Q(item.agenda) + QStringLiteral(" and a.medico = ")
        + Q(item.medico);
}

QString SqlHorariosOcupados(const QList<Ficha::Item>& itens)
{
    // The slots read once, by id, each joined to the items that hold it: a
    // slot is held under the conditions of SqlHorarioOcupado for its own item's
    // service and physician. In this order the partner's services are read only
    // for a slot some live voucher holds.
    if (itens.isEmpty()) return QStringLiteral("select 0 as total");
    QStringList ids, trios;
    for (const Ficha::Item& item : itens) {
        ids << Q(item.agenda);
        trios << QChar('(') + QStringList{Q(item.agenda), Q(item.servico), Q(item.medico)}.join(Sep) + QChar(')');
    }
    return QStringLiteral(
               "select straight_join count(a.id) as total from agenda a join iatendimento ia on ia.agenda = a.id and "
               "ia.parceiro = a.parceiro join atendimento at on at.id = ia.atendimento and at.empresa = ia.empresa and "
               "at.empatendimento = ia.empatendimento and at.status <> 3 join pservico ps on ps.parceiro = a.parceiro "
               "and ps.status = 1 where a.id in (")
        + ids.join(Sep) + QStringLiteral(") and (a.id, ps.servico, a.medico) in (") + trios.join(Sep)
        + QStringLiteral(") and a.dthinicial >= current_timestamp and a.status = '1'");
}

namespace {
// The booked slots' ids, each once, ascending (every station locks them in the same order).
QList<int> idsDistintos(const QList<Ficha::Item>& itens)
{
    QList<int> ids;
    for (const Ficha::Item& it : itens)
        if (!ids.contains(it.agenda)) ids.append(it.agenda);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// "(?, ?, ...)": n values.
QString marcas(qsizetype n)
{
    QString s = QStringLiteral("(");
    for (qsizetype i = 0; i < n; ++i) s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s + QChar(')');
}
} // namespace

db::Parametrized HorariosComFicha(const QList<Ficha::Item>& itens)
{
    // Every slot SqlHorariosOcupados finds held is among these: some voucher's
    // item points at it. Read from the items' slot index alone.
    db::Parametrized h;
    const QList<int> ids = idsDistintos(itens);
    if (ids.isEmpty()) {
        h.text = QStringLiteral("select 0 as total");
        return h;
    }
    h.text = QStringLiteral("select count(*) as total from iatendimento where agenda in ") + marcas(ids.size());
    for (int id : ids) h.values << Q(id);
    return h;
}

QString SqlHorariosComFicha(const QList<Ficha::Item>& itens)
{
    return HorariosComFicha(itens).plain();
}

QString SqlCaixaAberto(int empresa, int usuario)
{
    return QStringLiteral("select count(id) as total from caixas where empresa = ") + Q(empresa)
        + QStringLiteral(" and usuario = ") + Q(usuario) + QStringLiteral(" and status = 0 ");
}

db::Parametrized Caixa(int empresa, int usuario)
{
    return {QStringLiteral("select id from caixas where empresa = ? and usuario = ? and status = 0 "),
            {Q(empresa), Q(usuario)}};
}

QString SqlCaixa(int empresa, int usuario)
{
    return Caixa(empresa, usuario).plain();
}
db::Parametrized MarcaAgenda(const QList<Ficha::Item>& itens)
{
    // Locks the rows in id order. Run twice, the rows end as they were;
    // nothing for the journal either ("Update" is neither all lower nor all upper case).
    db::Parametrized m;
    const QList<int> ids = idsDistintos(itens);
    m.text = QStringLiteral("Update agenda set status = -status where id in ") + marcas(ids.size());
    for (int id : ids) m.values << Q(id);
    return m;
}

QString SqlMarcaAgenda(const QList<Ficha::Item>& itens)
{
    return MarcaAgenda(itens).plain();
}

db::Parametrized LeituraEmissao(int empresa, int usuario, const QList<Ficha::Item>& itens)
{
    const db::Parametrized ocupados = HorariosComFicha(itens), caixa = Caixa(empresa, usuario);
    auto proximo = [](const char* tabela) {
        return QChar('(') + db::nextIdSql(QLatin1String(tabela), QStringLiteral("id"), QStringLiteral("empresa=?"))
            + QChar(')');
    };
    // One row of values, each read by its own index.
    db::Parametrized l;
    l.text = QStringLiteral("select (") + ocupados.text + QStringLiteral(") as ocupados, (") + caixa.text
        + QStringLiteral(" limit 1) as caixa, current_timestamp as datahora, ") + proximo("atendimento")
        + QStringLiteral(" as atendimento, ") + proximo("fluxocaixa") + QStringLiteral(" as fluxocaixa, ")
        + proximo("receber") + QStringLiteral(" as receber");
    l.values = ocupados.values + caixa.values + QStringList{Q(empresa), Q(empresa), Q(empresa)};
    return l;
}

QString SqlLeituraEmissao(int empresa, int usuario, const QList<Ficha::Item>& itens)
{
    return LeituraEmissao(empresa, usuario, itens).plain();
}

db::Parametrized Parcelas(int empresa, const QList<int>& planos)
{
    db::Parametrized l;
    l.text = QStringLiteral("select plano, id, intervalo from pplanopag where empresa = ? and plano in ")
        + (planos.isEmpty() ? QStringLiteral("(NULL)") : marcas(planos.size()))
        + QStringLiteral(" order by plano, intervalo, id");
    l.values << Q(empresa);
    for (int plano : planos) l.values << Q(plano);
    return l;
}

QString SqlParcelas(int empresa, const QList<int>& planos)
{
    return Parcelas(empresa, planos).plain();
}

QList<db::Currency> DivideParcelas(db::Currency valor, int n)
{
    QList<db::Currency> partes;
    if (n <= 0) return partes;
    // Whole cents per part, truncated toward zero; what is left goes on the first.
    const qint64 centavo = db::Currency::Scale / 100;
    const qint64 parte = valor.raw() / n / centavo * centavo;
    partes.fill(db::Currency::fromRaw(parte), n);
    partes[0] = valor - db::Currency::fromRaw(parte) * (n - 1);
    return partes;
}

QString Vencimento(const QDateTime& dthcadastro, int intervalo)
{
    return db::dateText(dthcadastro.date().addDays(intervalo)) + QStringLiteral(" 23:59:59");
}

} // namespace EmissaoFicha
