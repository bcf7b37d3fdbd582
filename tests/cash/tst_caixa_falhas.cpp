// Opening and closing a cash period when the network fails at any point, and
// with several workstations opening and closing at once.
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/DbError.h"
#include "screens/cash/Caixa.h"

#include <QtTest>

using db::Currency;

class TestCaixaFalhas : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    int um(const QString& sql) { return conn->scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("cash_falhas"));
        conn = tdb->connect();
    }
    void init()
    {
        conn->exec(QStringLiteral("delete from caixas"));
        conn->exec(QStringLiteral("delete from fluxocaixa"));
        conn->exec(QStringLiteral("delete from logsync"));
    }

    // Opening: the period and its opening credit with their journal rows, or nothing.
    void abertura_corteEmCadaComando()
    {
        FaultProxy proxy(*tdb);
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            QStringLiteral("cash opening"), {QStringLiteral("caixas"), QStringLiteral("fluxocaixa")},
            [](db::Connection& c) { Caixa::AbreCaixa(c, 1, 7, Currency::fromRaw(1505000), QStringLiteral("ABERTURA D'ÁGUA")); },
            {}});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        QVERIFY(r.commands >= 5);
        QVERIFY(r.landed > 0);
        QVERIFY(r.notLanded > 0);
    }

    // Closing: the one update with its journal row, or nothing.
    void fechamento_corteEmCadaComando()
    {
        FaultProxy proxy(*tdb);
        const FaultReport r = cutAtEveryCommand(*tdb, proxy, {
            QStringLiteral("cash closing"), {QStringLiteral("caixas")},
            [](db::Connection& c) {
                if (Caixa::FechaCaixa(c, 1, 7, 1, QStringLiteral("SOBRA DE\n2,00")) != 1)
                    throw std::runtime_error("the period was not closed");
            },
            [](db::Connection& direct) {
                direct.exec(QStringLiteral("delete from caixas"));
                direct.exec(QStringLiteral("insert into caixas (id, empresa, usuario, dthabertura, status) "
                                           "values (1, 1, 7, current_timestamp, 0)"));
            }});
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.ok(), qPrintable(r.summary()));
        QVERIFY(r.landed > 0);
    }

    // Stations opening and closing periods back to back: every opening stored
    // once with its credit, every closing applied, the journal's ids without
    // a gap and in the order the periods were committed.
    void estacoesAbrindoEFechando()
    {
        const int estacoes = 8, cada = 15;
        const RaceReport r = race(*tdb, estacoes, cada, [](db::Connection& c, int s, int i) {
            const int caixa = Caixa::AbreCaixa(c, 1, 100 + s, Currency::fromRaw(10000 * (i + 1)), QStringLiteral("ABERTURA"));
            if (Caixa::FechaCaixa(c, 1, 100 + s, caixa, QStringLiteral("FECHADO")) != 1)
                throw db::DbError(0, QStringLiteral("closing changed no row"));
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0, qPrintable(r.summary()));
        const int n = estacoes * cada;
        QCOMPARE(um("select count(*) from caixas where empresa = 1 and status = 1"), n);
        QCOMPARE(um("select max(id) from caixas where empresa = 1"), n);
        QCOMPARE(um("select count(*) from fluxocaixa where empresa = 1 and tiplanc = 1"), n);
        QCOMPARE(um("select count(distinct caixa) from fluxocaixa where empresa = 1"), n);
        QCOMPARE(um("select count(*) from logsync where origem = -1"), 3 * n);
        QCOMPARE(journalGap(*conn), QString());
        // Period ids are handed out in commit order: so must their journal rows be.
        const QList<int> ids = journalInsertIds(*conn, QStringLiteral("caixas"));
        QCOMPARE(ids.size(), n);
        int anterior = 0, foraDeOrdem = 0;
        for (int id : ids) {
            if (id <= anterior) ++foraDeOrdem;
            anterior = id;
        }
        QCOMPARE(foraDeOrdem, 0);
    }

    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestCaixaFalhas)
#include "tst_caixa_falhas.moc"
