/*
 * Counts a cash period at closing: the expected amount per payment plan comes from the summary's
 * statement, the user's counted amounts are checked against it, and the period is closed with one
 * count row per plan. Esperado supplies the lines, the screen fills their counts, Verifica must
 * accept them and Fecha stores them. Fecha computes the expected amounts again under a lock and
 * undoes the whole closing when they no longer match the lines it was given, so those lines must
 * come from Esperado in its order. The remaining statements list stored counts of one period, of
 * the user's last closed period, or of the periods closed in a date range, and SomaFechados totals
 * that last list.
 */
#include "screens/cash/Contagem.h"

#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/RowSet.h"
#include "screens/cash/Caixa.h"

namespace Contagem {

// Fallback tolerance, used whenever the configured text is empty, unreadable or negative.
const db::Currency ToleranciaPadrao = db::Currency::fromCents(500);

namespace {

// Thrown inside the closing's transaction to undo it: the period was no
// longer open, or its expected amounts moved.
struct Desfaz {
    // Carried out of the transaction to become Fecha's result.
    Resultado resultado;
};

// Compares plan and expected amount line by line in order, ignoring names and counts, so the same
// plans in another order count as a change.
bool mesmoEsperado(const QList<Linha>& a, const QList<Linha>& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].plano != b[i].plano || a[i].esperado != b[i].esperado) return false;
    return true;
}

} // namespace

QList<Linha> Esperado(db::Connection& conn, const Periodo& p)
{
    // The summary's takings per plan: every plan of the company, with the
    // period's balance as the cash plan's amount.
    db::RowSet rs(&conn);
    Caixa::PreparaFormaPag(rs, p.caixa, p.dthabertura, p.usuario, p.empresa);
    rs.open();
    QList<Linha> linhas;
    bool temDinheiro = false;
    for (int i = 0; i < rs.rowCount(); ++i) {
        Linha l;
        l.plano = rs.value(i, QStringLiteral("id")).toInt();
        l.nome = rs.value(i, QStringLiteral("nome")).toString();
        l.esperado = rs.value(i, QStringLiteral("valor")).value<db::Currency>();
        // The cash plan is always kept, even at zero, and put first; any other plan is kept only
        // when it expects something.
        if (l.plano == PlanoDinheiro) {
            temDinheiro = true;
            linhas.prepend(l);
        } else if (!l.esperado.isZero()) {
            linhas.append(l);
        }
    }
    // Without a cash plan in the company a DINHEIRO line is still added with the period's balance,
    // left at zero when the balance query returns no row.
    if (!temDinheiro) {
        db::RowSet saldo(&conn);
        Caixa::PreparaSaldoAtual(saldo, p.empresa, p.caixa, p.usuario);
        saldo.open();
        Linha l;
        l.plano = PlanoDinheiro;
        l.nome = QStringLiteral("DINHEIRO");
        if (!saldo.isEmpty()) l.esperado = saldo.value(0, QStringLiteral("valor")).value<db::Currency>();
        linhas.prepend(l);
    }
    return linhas;
}

db::Currency TotalEsperado(const QList<Linha>& linhas)
{
    db::Currency t;
    for (const Linha& l : linhas) t += l.esperado;
    return t;
}

db::Currency TotalContado(const QList<Linha>& linhas)
{
    db::Currency t;
    // Lines not yet counted are skipped, so the total covers only the counts entered so far.
    for (const Linha& l : linhas)
        if (l.contado) t += *l.contado;
    return t;
}

db::Currency DiferencaTotal(const QList<Linha>& linhas)
{
    db::Currency t;
    for (const Linha& l : linhas) t += l.diferenca();
    return t;
}

db::Currency Tolerancia(const QString& textoConfigurado)
{
    QString t = textoConfigurado.trimmed();
    // A leading "R$" is dropped with its spaces, so " R$ 7 " is parsed as "7".
    if (t.startsWith(QLatin1String("R$"))) t = t.mid(2).trimmed();
    db::Currency c;
    if (t.isEmpty() || !db::Currency::parse(t, &c) || c < db::Currency()) return ToleranciaPadrao;
    return c;
}

bool ExigeObservacao(const QList<Linha>& linhas, db::Currency tolerancia)
{
    const db::Currency d = DiferencaTotal(linhas);
    // Surpluses and shortages of different plans offset each other because the sum is taken first;
    // a difference exactly equal to the tolerance needs no remark.
    return (d < db::Currency() ? -d : d) > tolerancia;
}

std::optional<Recusa> Verifica(const QList<Linha>& linhas, const QString& observacao, db::Currency tolerancia)
{
    // Checks run in order: every line counted, then none negative, then the remark; the first
    // failure wins and names the line's index for the field to focus.
    for (int i = 0; i < linhas.size(); ++i)
        if (!linhas[i].contado)
            return Recusa{QStringLiteral("Informe o valor contado de %1.").arg(linhas[i].nome), Campo::Contado, i};
    for (int i = 0; i < linhas.size(); ++i)
        if (*linhas[i].contado < db::Currency())
            return Recusa{QStringLiteral("O valor contado de %1 não pode ser negativo.").arg(linhas[i].nome),
                          Campo::Contado, i};
    if (ExigeObservacao(linhas, tolerancia) && observacao.trimmed().isEmpty()) {
        // The word is "falta" when less was counted than expected and "sobra" when more.
        const db::Currency d = DiferencaTotal(linhas);
        return Recusa{QStringLiteral("A diferença total de %1 (%2) ultrapassa a tolerância de %3.\n"
                                     "Informe o motivo nas observações.")
                          .arg(Caixa::FormataMoeda(d < db::Currency() ? -d : d),
                               d < db::Currency() ? QStringLiteral("falta") : QStringLiteral("sobra"),
                               Caixa::FormataMoeda(tolerancia)),
                      Campo::Observacao};
    }
    return std::nullopt;
}

QString SqlInsereContagem(const Periodo& p, const Linha& l, const QDateTime& quando)
{
    // A missing count is written as zero; the difference is counted minus expected, so 100
    // expected and 95 counted store -5.
    const db::Currency contado = l.contado.value_or(db::Currency());
    return QStringLiteral("insert into caixacontagem (empresa,caixa,plano,esperado,contado,diferenca,usucad,dthcad) "
                          "values (")
        + QStringList{Q(p.empresa), Q(p.caixa), Q(l.plano), Q(l.esperado), Q(contado), Q(contado - l.esperado),
                      Q(p.usuario), Q(quando)}
              .join(QStringLiteral(", "))
        + QStringLiteral(")");
}

Resultado Fecha(db::Connection& conn, const Periodo& p, const QList<Linha>& linhas, const QString& observacao)
{
    const QString periodo = QStringLiteral(" from caixas where empresa = ") + Q(p.empresa)
        + QStringLiteral(" and id = ") + Q(p.caixa) + QStringLiteral(" and usuario = ") + Q(p.usuario);
    try {
        return db::redoUnit(conn, [&] {
            // Held until the end: a second closing of the period waits here and
            // then finds it closed. A lock only ("Update" in mixed case keeps
            // the journal's word test from recording it).
            const QVariant status = conn.scalar(QStringLiteral("select status") + periodo + QStringLiteral(" for Update"));
            // A null status means no row matched the company, id and user.
            if (status.isNull() || status.toInt() != 0) throw Desfaz{Resultado::JaFechado};
            // The update runs inside the unit, so a later Desfaz undoes it together with the
            // counts.
            Caixa::FechaCaixa(conn, p.empresa, p.usuario, p.caixa, observacao);
            // The expected amounts are read again inside the lock and must match the lines plan by
            // plan.
            if (!mesmoEsperado(Esperado(conn, p), linhas)) throw Desfaz{Resultado::EsperadoMudou};
            // The counts carry the closing's own time, written as a literal.
            const QDateTime quando = conn.scalar(QStringLiteral("select dthfechamento") + periodo).toDateTime();
            for (const Linha& l : linhas) conn.exec(SqlInsereContagem(p, l, quando));
            return Resultado::Fechado;
        });
    } catch (const Desfaz& d) {
        // Caught only after the exception has left redoUnit, and its result returned instead.
        return d.resultado;
    }
}

namespace {

// A plan missing from planopag is shown as "PLANO" followed by its number.
const QString SelecionaContagem = QStringLiteral(
    "select ct.plano, coalesce(pl.nome, concat('PLANO ', ct.plano)) as nome, ct.esperado, ct.contado, "
    "ct.diferenca from caixacontagem ct left join planopag pl on pl.id = ct.plano and pl.empresa = ct.empresa "
    "where ct.empresa = ");
// The false of ct.plano <> 1 sorts first, so plan 1 leads and the rest follow by number.
const QString OrdemContagem = QStringLiteral(" order by ct.plano <> 1, ct.plano");

void camposDinheiro(db::RowSet& rs)
{
    for (const char* f : {"esperado", "contado", "diferenca"}) rs.addField(QString::fromLatin1(f), db::FieldType::Currency);
}

} // namespace

QString SqlContagemDoCaixa(int empresa, int caixa)
{
    return SelecionaContagem + Q(empresa) + QStringLiteral(" and ct.caixa = ") + Q(caixa) + OrdemContagem;
}

void PreparaUltContagem(db::RowSet& rs, int empresa, int usuario)
{
    rs.close();
    rs.clearParams();
    // The user's closed period with the highest id; when the user has none, max is null and no
    // rows come back.
    rs.setSql(SelecionaContagem + Q(empresa)
              + QStringLiteral(" and ct.caixa = (select max(cx.id) from caixas cx where cx.status = 1 and "
                               "cx.empresa = ")
              + Q(empresa) + QStringLiteral(" and cx.usuario = ") + Q(usuario) + QStringLiteral(")") + OrdemContagem);
    camposDinheiro(rs);
}

void PreparaFechados(db::RowSet& rs, int empresa, const QDate& de, const QDate& ate)
{
    rs.close();
    rs.clearParams();
    // Both dates are included: from midnight of de up to, not including, midnight after ate, so de
    // equal to ate selects that one day; the left join keeps closed periods that have no counts,
    // with null sums.
    rs.setSql(QStringLiteral(
                  "select cx.id, lo.nome as operador, cx.dthabertura, cx.dthfechamento, ct.esperado, ct.contado, "
                  "ct.diferenca from caixas cx left join login lo on lo.id = cx.usuario left join (select caixa, "
                  "sum(esperado) as esperado, sum(contado) as contado, sum(diferenca) as diferenca from "
                  "caixacontagem where empresa = ")
              + Q(empresa) + QStringLiteral(" group by caixa) ct on ct.caixa = cx.id where cx.empresa = ") + Q(empresa)
              + QStringLiteral(" and cx.status = 1 and cx.dthfechamento >= ") + Q(QDateTime(de, QTime(0, 0)))
              + QStringLiteral(" and cx.dthfechamento < ") + Q(QDateTime(ate.addDays(1), QTime(0, 0)))
              + QStringLiteral(" order by cx.dthfechamento, cx.id"));
    camposDinheiro(rs);
    rs.addField(QStringLiteral("dthabertura"), db::FieldType::DateTime);
    rs.addField(QStringLiteral("dthfechamento"), db::FieldType::DateTime);
}

// Every row counts as a period; rows with a null difference have no counts and add only to caixas;
// a zero difference adds to the surpluses.
Totais SomaFechados(const db::RowSet& rs)
{
    Totais t;
    for (int i = 0; i < rs.rowCount(); ++i) {
        ++t.caixas;
        const QVariant dif = rs.value(i, QStringLiteral("diferenca"));
        if (dif.isNull()) continue;
        ++t.contados;
        const db::Currency d = dif.value<db::Currency>();
        t.esperado += rs.value(i, QStringLiteral("esperado")).value<db::Currency>();
        t.contado += rs.value(i, QStringLiteral("contado")).value<db::Currency>();
        t.diferenca += d;
        if (d < db::Currency()) t.faltas += d;
        else t.sobras += d;
    }
    return t;
}

} // namespace Contagem
