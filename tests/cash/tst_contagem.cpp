// The drawer counted at closing, without widgets: what is expected per plan
// against a computation of its own from the entries, the checks before the
// confirmation, and the closing with its counts in one transaction (cut at
// every command, clerks closing at once).
#include "support/FaultProxy.h"
#include "support/Sql.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/DbError.h"
#include "db/Literals.h"
#include "screens/cash/Caixa.h"
#include "screens/cash/Contagem.h"

#include <QtTest>
#include <atomic>

using db::Currency;
using Contagem::Linha;

namespace {

// One fluxocaixa row of a case; grava numbers these rows 1, 2, … in list order.
struct Lancamento {
    int caixa;          // 3: the period counted; others belong to other periods
    char tipo;          // 'C' or 'D'
    qint64 centavos;
    int tiplanc = 0;    // 1: opening balance
};
// One atendimento row, plus one receber row per pair; minutos shifts dthcadastro from Abertura.
struct Voucher {
    int empresa, usucad;
    int minutos;        // after the opening (negative: before it)
    int status;
    QList<QPair<int, qint64>> receber;   // plan, cents (one instalment each)
};
// The whole database content for one test row; Q_DECLARE_METATYPE below lets it be a QTest data
// column.
struct Caso {
    QList<Lancamento> lancamentos;
    QList<Voucher> vouchers;
};

// The company, clerk and period every case is built around; periodo() passes them to Contagem.
const int Empresa = 1, Usuario = 5, Periodo = 3;
const QDateTime Abertura(QDate(2024, 3, 1), QTime(8, 0));
// initTestCase stores these plans for company 1 and for company 2; plan 1 is the cash plan, whose
// expected value comes from entries and not from receivables.
const QMap<int, QString> Planos{{1, "DINHEIRO"}, {2, "CARTÃO DE CRÉDITO"}, {3, "CARTÃO DE DÉBITO"}, {4, "CONVÊNIO"}};

// What is expected, computed from the case itself: the cash plan is the
// period's credits minus its debits (the opening balance being one credit);
// any other plan sums the receivables of this clerk's vouchers of this company
// registered at or after the opening; plans with nothing taken are left out.
QStringList esperadoIndependente(const Caso& c)
{
    // For movimentado: 15000 + 8050 + 1950 − 3000 = 22000 cents, i.e. 220,00.
    qint64 dinheiro = 0;
    for (const Lancamento& l : c.lancamentos)
        if (l.caixa == Periodo) dinheiro += l.tipo == 'C' ? l.centavos : -l.centavos;
    // QMap iterates in ascending plan id, so the test requires Esperado to list the other plans in
    // that order after cash.
    QMap<int, qint64> planos;
    for (const Voucher& v : c.vouchers)
        if (v.empresa == Empresa && v.usucad == Usuario && v.minutos >= 0)
            for (const auto& r : v.receber) planos[r.first] += r.second;
    // The cash line is always first and always present, even when the period has no entry at all.
    QStringList out{QStringLiteral("1|%1").arg(Currency::fromCents(dinheiro).format())};
    for (auto it = planos.cbegin(); it != planos.cend(); ++it)
        if (it.key() != 1 && it.value() != 0)
            out << QStringLiteral("%1|%2").arg(it.key()).arg(Currency::fromCents(it.value()).format());
    return out;
}

// Reduces Esperado's lines to "plan|expected" text so they compare directly with
// esperadoIndependente.
QStringList texto(const QList<Linha>& linhas)
{
    QStringList out;
    for (const Linha& l : linhas) out << QStringLiteral("%1|%2").arg(l.plano).arg(l.esperado.format());
    return out;
}

// Fills contado by position; a position beyond the list gets value(i)'s default 0, so a short list
// counts zero for the remaining lines.
QList<Linha> contadas(QList<Linha> linhas, const QList<qint64>& centavos)
{
    for (int i = 0; i < linhas.size(); ++i) linhas[i].contado = Currency::fromCents(centavos.value(i));
    return linhas;
}

} // namespace

Q_DECLARE_METATYPE(Caso)

class TestContagem : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    // Abertura here must be the same dthabertura that grava writes, or vouchers would fall on the
    // wrong side of the opening.
    Contagem::Periodo periodo() const { return {Empresa, Usuario, Periodo, Abertura}; }

    void limpa(db::Connection& c)
    {
        // planopag is not cleared, so the plans inserted in initTestCase stay across tests.
        for (const char* t : {"caixas", "fluxocaixa", "atendimento", "receber", "caixacontagem", "logsync"})
            c.exec(QStringLiteral("delete from ") + QString::fromLatin1(t));
    }

    // The case in the database: the period (open), its entries, the vouchers.
    void grava(db::Connection& c, const Caso& caso)
    {
        limpa(c);
        // The period is written open (status 0) at Abertura.
        c.exec(QStringLiteral("insert into caixas (id,empresa,usuario,dthabertura,status) values (%1,%2,%3,%4,0)")
                   .arg(Periodo).arg(Empresa).arg(Usuario).arg(Q(Abertura)));
        int id = 0;
        // Every entry is dated at the opening with lancamento 'L'; ids start at 1 for each case.
        for (const Lancamento& l : caso.lancamentos)
            c.exec(QStringLiteral("insert into fluxocaixa (id,empresa,tpcaixa,caixa,dthlanc,lancamento,tipo,valor,tiplanc) "
                                  "values (%1,%2,1,%3,%4,'L',%5,%6,%7)")
                       .arg(++id).arg(Empresa).arg(l.caixa).arg(Q(Abertura)).arg(Q(QString(QChar(l.tipo))))
                       .arg(Q(Currency::fromCents(l.centavos))).arg(l.tiplanc));
        int ate = 0, rec = 0;
        for (const Voucher& v : caso.vouchers) {
            // Bar code "9" plus the voucher number padded to five digits, e.g. "900001" for the
            // first; its receivables point to it through lancamento.
            const QString cod = QStringLiteral("9%1").arg(++ate, 5, 10, QChar('0'));
            c.exec(QStringLiteral("insert into atendimento (id,empresa,empatendimento,codbarras,dthcadastro,usucad,status) "
                                  "values (%1,%2,%2,%3,%4,%5,%6)")
                       .arg(ate).arg(v.empresa).arg(Q(cod)).arg(Q(Abertura.addSecs(60 * v.minutos)))
                       .arg(v.usucad).arg(v.status));
            for (const auto& r : v.receber)
                c.exec(QStringLiteral("insert into receber (id,empresa,lancamento,tipo,plano,valor) values (%1,%2,%3,0,%4,%5)")
                           .arg(++rec).arg(v.empresa).arg(Q(cod)).arg(r.first).arg(Q(Currency::fromCents(r.second))));
        }
    }

    Caso movimentado() const
    {
        // Float 150,00; cash 80,50 and 19,50; a 30,00 withdrawal; credit card
        // 200,00 in two instalments; debit card 45,10.
        return {{{Periodo, 'C', 15000, 1}, {Periodo, 'C', 8050}, {Periodo, 'C', 1950}, {Periodo, 'D', 3000}},
                {{Empresa, Usuario, 10, 0, {{2, 10000}, {2, 10000}}}, {Empresa, Usuario, 20, 0, {{3, 4510}}}}};
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("cash_contagem"));
        conn = tdb->connect();
        // One statement inserts each plan for company 1 and, through the literal 2, for company 2.
        for (auto it = Planos.cbegin(); it != Planos.cend(); ++it)
            conn->exec(QStringLiteral("insert into planopag (id,empresa,nome) values (%1,%2,%3), (%1,2,%3)")
                           .arg(it.key()).arg(Empresa).arg(Q(it.value())));
    }

    // ---------------------------------------------------------------- what is expected

    void esperado_data()
    {
        QTest::addColumn<Caso>("caso");
        const int E = Empresa, U = Usuario;
        QTest::newRow("so o saldo inicial") << Caso{{{Periodo, 'C', 10000, 1}}, {}};
        QTest::newRow("nenhum lancamento") << Caso{};
        QTest::newRow("saldo inicial zero, dinheiro e cartao")
            << Caso{{{Periodo, 'C', 0, 1}, {Periodo, 'C', 5000}}, {{E, U, 5, 0, {{2, 6000}, {2, 6000}}}}};
        QTest::newRow("saldo, dinheiro, cartoes e sangria") << movimentado();
        // Period 2's entries are ignored: cash = 2000 + 700 = 27,00, and plan 2 gets only the
        // 10,00 voucher registered at the opening minute.
        QTest::newRow("outros periodos, usuarios, empresas e horas")
            << Caso{{{Periodo, 'C', 2000, 1}, {2, 'C', 99900, 1}, {2, 'D', 500}, {Periodo, 'C', 700}},
                    {{E, U, 0, 0, {{2, 1000}}},          // at the opening minute: counted
                     {E, U, -1, 0, {{2, 77700}}},         // before the opening
                     {E, 6, 30, 0, {{2, 55500}}},         // another clerk
                     {2, U, 30, 0, {{3, 44400}}}}};       // another company
        QTest::newRow("voucher cancelado conta") << Caso{{{Periodo, 'C', 1000, 1}}, {{E, U, 5, 3, {{4, 2550}}}}};
        // Cash may come out negative: 1000 − 2500 gives −15,00.
        QTest::newRow("mais saidas que entradas") << Caso{{{Periodo, 'C', 1000, 1}, {Periodo, 'D', 2500}}, {}};
        // Cash 10 + 20 + 10 − 30 = 10 cents; plan 3 gets 1 + 2 + 333 = 336 cents, summed as
        // integers so no cent is lost.
        QTest::newRow("centavos somados exatos")
            << Caso{{{Periodo, 'C', 10, 1}, {Periodo, 'C', 20}, {Periodo, 'C', 10}, {Periodo, 'D', 30}},
                    {{E, U, 1, 0, {{3, 1}, {3, 2}}}, {E, U, 2, 0, {{3, 333}}}}};
        QTest::newRow("plano com soma zero fica fora")
            << Caso{{{Periodo, 'C', 500, 1}}, {{E, U, 1, 0, {{2, 1000}, {2, -1000}}}}};
    }
    void esperado()
    {
        QFETCH(Caso, caso);
        grava(*conn, caso);
        const QList<Linha> linhas = Contagem::Esperado(*conn, periodo());
        QCOMPARE(texto(linhas), esperadoIndependente(caso));
        for (const Linha& l : linhas) {
            // The name comes from planopag, and Esperado leaves contado empty.
            QCOMPARE(l.nome, Planos.value(l.plano));
            QVERIFY(!l.contado);
        }
    }

    // A company without a cash plan row still counts its drawer.
    void esperado_semPlanoDinheiro()
    {
        Caso c{{{Periodo, 'C', 4000, 1}, {Periodo, 'C', 1234}}, {}};
        grava(*conn, c);
        // Company 1's cash plan row is moved to company 9 and restored before the asserts, so a
        // failure cannot leave later tests without it; cash is still 4000 + 1234 = 52,34, with the
        // name DINHEIRO.
        conn->exec(QStringLiteral("update planopag set empresa = 9 where id = 1 and empresa = 1"));
        const QList<Linha> linhas = Contagem::Esperado(*conn, periodo());
        conn->exec(QStringLiteral("update planopag set empresa = 1 where id = 1 and empresa = 9"));
        QCOMPARE(texto(linhas), QStringList{"1|52,34"});
        QCOMPARE(linhas[0].nome, QStringLiteral("DINHEIRO"));
    }

    // ---------------------------------------------------------------- checks

    void verifica_data()
    {
        QTest::addColumn<QList<qint64>>("contado");    // -1: blank
        QTest::addColumn<QString>("observacao");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("linha");                // -1: the remark
        // Expected: cash 100,00, credit card 50,00; tolerance 5,00.
        QTest::newRow("igual") << QList<qint64>{10000, 5000} << "" << "" << 0;
        QTest::newRow("falta dentro da tolerancia") << QList<qint64>{9500, 5000} << "" << "" << 0;
        QTest::newRow("sobra dentro da tolerancia") << QList<qint64>{10000, 5500} << "" << "" << 0;
        QTest::newRow("falta e sobra se compensam") << QList<qint64>{5000, 10000} << "" << "" << 0;
        QTest::newRow("em branco") << QList<qint64>{10000, -1} << ""
                                   << "Informe o valor contado de CARTÃO DE CRÉDITO." << 1;
        QTest::newRow("primeiro em branco") << QList<qint64>{-1, -1} << "" << "Informe o valor contado de DINHEIRO."
                                            << 0;
        QTest::newRow("negativo") << QList<qint64>{-500, 5000} << ""
                                  << "O valor contado de DINHEIRO não pode ser negativo." << 0;
        QTest::newRow("falta alem da tolerancia")
            << QList<qint64>{9499, 5000} << "  "
            << "A diferença total de R$ 5,01 (falta) ultrapassa a tolerância de R$ 5,00.\n"
               "Informe o motivo nas observações." << -1;
        QTest::newRow("sobra alem da tolerancia")
            << QList<qint64>{10000, 6000} << ""
            << "A diferença total de R$ 10,00 (sobra) ultrapassa a tolerância de R$ 5,00.\n"
               "Informe o motivo nas observações." << -1;
        // 8000 + 5000 is 20,00 short, but it is accepted because a reason is given.
        QTest::newRow("alem da tolerancia com motivo") << QList<qint64>{8000, 5000} << "troco a mais" << "" << 0;
    }
    void verifica()
    {
        QFETCH(QList<qint64>, contado);
        QFETCH(QString, observacao);
        QFETCH(QString, mensagem);
        QFETCH(int, linha);
        // Cash expected 100,00 and credit card 50,00; contado stays empty unless the row's value
        // is not −1.
        QList<Linha> linhas{{1, "DINHEIRO", Currency::fromCents(10000), {}}, {2, "CARTÃO DE CRÉDITO", Currency::fromCents(5000), {}}};
        for (int i = 0; i < linhas.size(); ++i)
            if (contado[i] != -1) linhas[i].contado = Currency::fromCents(contado[i]);
        const auto r = Contagem::Verifica(linhas, observacao, Contagem::ToleranciaPadrao);
        // Verifica returns nothing when all is well; otherwise a message, the field to focus and
        // the line.
        QCOMPARE(r ? r->mensagem : QString(), mensagem);
        if (!r) return;
        // Focus on the remark exactly when linha is negative; otherwise the offending line index
        // must match.
        QCOMPARE(r->foco == Contagem::Campo::Observacao, linha < 0);
        if (linha >= 0) QCOMPARE(r->linha, linha);
    }

    void tolerancia_data()
    {
        QTest::addColumn<QString>("configurado");
        QTest::addColumn<qint64>("centavos");
        // An absent, negative or unreadable setting falls back to 5,00, while "0" is kept as zero;
        // "R$ 1.000,00" reads '.' as thousands and ',' as decimals, and "2.5" reads its lone '.'
        // as decimals.
        QTest::newRow("ausente") << "" << qint64(500);
        QTest::newRow("virgula") << "10,50" << qint64(1050);
        QTest::newRow("ponto") << "2.5" << qint64(250);
        QTest::newRow("milhar") << "R$ 1.000,00" << qint64(100000);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negativo") << "-3" << qint64(500);
        QTest::newRow("texto") << "cinco" << qint64(500);
    }
    void tolerancia()
    {
        QFETCH(QString, configurado);
        QFETCH(qint64, centavos);
        QCOMPARE(Contagem::Tolerancia(configurado), Currency::fromCents(centavos));
    }

    // ---------------------------------------------------------------- closing

    // The period closes and every counted line is stored with the closing's
    // time and who counted; the journal holds the update and the inserts.
    void fecha()
    {
        // Counted cash 215,00 against 220,00 expected gives −5,00; both cards are counted exactly
        // as expected.
        grava(*conn, movimentado());
        // Counting and closing go through the station's connection, and conn reads the results.
        Station st(*tdb);
        const QList<Linha> contagem = contadas(Contagem::Esperado(st.conn(), periodo()), {21500, 20000, 4510});
        QCOMPARE(Contagem::Fecha(st.conn(), periodo(), contagem, QStringLiteral("faltaram 50,00")),
                 Contagem::Resultado::Fechado);
        QCOMPARE(linhas(*conn, QStringLiteral("select status, observacao from caixas")),
                 QStringList{"1|faltaram 50,00"});
        // diferenca is contado − esperado (215 − 220 = −5), usucad is clerk 5, and dthcad equals
        // the period's dthfechamento.
        QCOMPARE(linhas(*conn, QStringLiteral(
                     "select ct.empresa, ct.caixa, ct.plano, ct.esperado, ct.contado, ct.diferenca, ct.usucad, "
                     "ct.dthcad = cx.dthfechamento from caixacontagem ct join caixas cx on cx.id = ct.caixa "
                     "and cx.empresa = ct.empresa order by ct.plano")),
                 QStringList({"1|3|1|220.0000|215.0000|-5.0000|5|1", "1|3|2|200.0000|200.0000|0.0000|5|1",
                              "1|3|3|45.1000|45.1000|0.0000|5|1"}));
        // Four journal rows in order: the period update first, then one insert per count line.
        QCOMPARE(linhas(*conn, QStringLiteral("select left(`sql`, 26) from logsync order by id")),
                 QStringList({"update caixas set status =", "insert into caixacontagem ",
                              "insert into caixacontagem ", "insert into caixacontagem "}));
        QCOMPARE(journalGap(*conn), QString());
        // What the clerk reads back: the counts of the period, cash first.
        QCOMPARE(linhas(*conn, Contagem::SqlContagemDoCaixa(Empresa, Periodo)).first(),
                 QStringLiteral("1|DINHEIRO|220.0000|215.0000|-5.0000"));
    }

    // Nothing is written when the period is no longer open, or when entries
    // came in after the clerk counted.
    void fecha_recusado_data()
    {
        // entretanto runs on conn after the clerk counted on the station and before Fecha.
        QTest::addColumn<QString>("entretanto");
        QTest::addColumn<int>("resultado");
        // Closed elsewhere or handed to another clerk gives JaFechado; a new cash entry, or a
        // receivable on plan 4 tied to voucher 900001, changes what is expected and gives
        // EsperadoMudou.
        QTest::newRow("fechado por outra estacao")
            << "update caixas set status = 1, observacao = 'OUTRA' where id = 3" << int(Contagem::Resultado::JaFechado);
        QTest::newRow("pagamento em dinheiro")
            << "insert into fluxocaixa (id,empresa,tpcaixa,caixa,tipo,valor) values (99,1,1,3,'C',10)"
            << int(Contagem::Resultado::EsperadoMudou);
        QTest::newRow("parcela de um plano novo")
            << "insert into receber (id,empresa,lancamento,tipo,plano,valor) values (99,1,'900001',0,4,10)"
            << int(Contagem::Resultado::EsperadoMudou);
        QTest::newRow("periodo de outro usuario")
            << "update caixas set usuario = 6 where id = 3" << int(Contagem::Resultado::JaFechado);
    }
    void fecha_recusado()
    {
        QFETCH(QString, entretanto);
        QFETCH(int, resultado);
        grava(*conn, movimentado());
        Station st(*tdb);
        const QList<Linha> contagem = contadas(Contagem::Esperado(st.conn(), periodo()), {22000, 20000, 4510});
        conn->exec(entretanto);
        // The snapshot is taken after the change, so the comparison shows that Fecha left caixas
        // exactly as it found it.
        const QStringList depois = linhas(*conn, QStringLiteral("select * from caixas"));
        QCOMPARE(int(Contagem::Fecha(st.conn(), periodo(), contagem, QStringLiteral("X"))), resultado);
        QCOMPARE(linhas(*conn, QStringLiteral("select * from caixas")), depois);
        QCOMPARE(conta(*conn, QStringLiteral("caixacontagem")), 0);
        QCOMPARE(conta(*conn, QStringLiteral("logsync")), 0);
    }

    // Cut at every command: the period stays open with no count row, or is
    // closed with all of them, each with its journal row.
    void fecha_corteEmCadaComando()
    {
        const Caso caso = movimentado();
        grava(*conn, caso);
        // Cash 210,00 against 220,00 and debit card 40,00 against 45,10 add up to 15,10 short,
        // matching the remark.
        const QList<Linha> contagem = contadas(Contagem::Esperado(*conn, periodo()), {21000, 20000, 4000});
        FaultProxy proxy(*tdb);
        // The first lambda closes the period and throws on any result but Fechado; the second
        // reopens it and clears the counts and the journal, so each cut starts from an open
        // period.
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            QStringLiteral("cash closing with its count"), {QStringLiteral("caixas"), QStringLiteral("caixacontagem")},
            [&](db::Connection& c) {
                if (Contagem::Fecha(c, periodo(), contagem, QStringLiteral("FALTA DE\n15,10")) != Contagem::Resultado::Fechado)
                    throw db::DbError(0, QStringLiteral("the period was not closed"));
            },
            [&](db::Connection& direct) {
                direct.exec(QStringLiteral("delete from caixacontagem"));
                direct.exec(QStringLiteral("update caixas set status = 0, dthfechamento = null, observacao = null"));
                direct.exec(QStringLiteral("delete from logsync"));
            }});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

    // Clerks closing their own periods at once: every period closed with its
    // count, nothing doubled, the journal without a gap.
    void estacoesFechando()
    {
        limpa(*conn);
        const int estacoes = 6, cada = 4;
        // Station s works as clerk 100+s, so periods never belong to two stations; each iteration
        // opens a period and at once counts and closes it.
        const RaceReport r = race(*tdb, estacoes, cada, [](db::Connection& c, int s, int i) {
            const int usuario = 100 + s;
            const Currency saldo = Currency::fromCents(1000 * (i + 1));
            const int caixa = Caixa::AbreCaixa(c, Empresa, usuario, saldo, QStringLiteral("SALDO INICIAL"));
            // The opening time is read back because Esperado needs it to pick up vouchers.
            const QDateTime abertura = c.scalar(QStringLiteral("select dthabertura from caixas where empresa = 1 and id = ")
                                                + Q(caixa)).toDateTime();
            const Contagem::Periodo p{Empresa, usuario, caixa, abertura};
            QList<Linha> linhas = Contagem::Esperado(c, p);
            // Only the opening balance was entered, so the single line must be cash equal to that
            // balance.
            if (linhas.size() != 1 || linhas[0].esperado != saldo) throw db::DbError(0, QStringLiteral("wrong expected cash"));
            linhas[0].contado = saldo - Currency::fromCents(s);     // station s is s cents short
            if (Contagem::Fecha(c, p, linhas, QStringLiteral("FECHADO")) != Contagem::Resultado::Fechado)
                throw db::DbError(0, QStringLiteral("closing refused"));
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0, qPrintable(r.summary()));
        const int n = estacoes * cada;
        QCOMPARE(um(*conn, QStringLiteral("select count(*) from caixas where status = 1")).toInt(), n);
        QCOMPARE(um(*conn, QStringLiteral("select count(*) from caixacontagem")).toInt(), n);
        // Station s is s cents short, so esperado − contado = s/100 = (usuario − 100)/100, e.g.
        // 0.03 for station 3.
        QCOMPARE(um(*conn, QStringLiteral("select count(*) from caixas cx join caixacontagem ct on ct.empresa = "
                                          "cx.empresa and ct.caixa = cx.id and ct.usucad = cx.usuario and ct.esperado "
                                          "- ct.contado = (cx.usuario - 100) / 100")).toInt(), n);
        // Four journal rows per iteration: two from the opening, then the period update and one
        // count insert from Fecha.
        QCOMPARE(um(*conn, QStringLiteral("select count(*) from logsync")).toInt(), 4 * n);
        QCOMPARE(journalGap(*conn), QString());
    }

    // One period closed from two stations at once: one closes it with its
    // count, the other finds it closed and writes nothing.
    void mesmoCaixaEmDuasEstacoes()
    {
        grava(*conn, movimentado());
        const QList<Linha> contagem = contadas(Contagem::Esperado(*conn, periodo()), {22000, 20000, 4510});
        // Counters shared by both racing stations, hence atomic.
        std::atomic<int> fechados{0}, jaFechados{0};
        const RaceReport r = race(*tdb, 2, 1, [&](db::Connection& c, int, int) {
            const auto res = Contagem::Fecha(c, periodo(), contagem, QString());
            if (res == Contagem::Resultado::Fechado) ++fechados;
            if (res == Contagem::Resultado::JaFechado) ++jaFechados;
        });
        QVERIFY2(r.refused == 0, qPrintable(r.summary()));
        QCOMPARE(fechados.load(), 1);
        QCOMPARE(jaFechados.load(), 1);
        // Three count lines and four journal rows are exactly one closing's writes: nothing is
        // doubled.
        QCOMPARE(conta(*conn, QStringLiteral("caixacontagem")), 3);
        QCOMPARE(conta(*conn, QStringLiteral("logsync")), 4);
    }

    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestContagem)
#include "tst_contagem.moc"
