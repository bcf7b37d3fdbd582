// Several workstations on one database: a burst of registrations refuses
// nothing and keeps the journal in commit order; a station whose network hangs
// in the middle of a save holds the others up for seconds only.
#include "support/CadastroEmCarga.h"
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/DbError.h"
#include "screens/cash/Caixa.h"

#include <QElapsedTimer>
#include <QtTest>

#include <future>

class TestEstacoes : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    int um(const QString& sql) { return conn->scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>(QStringLiteral("core_estacoes"));
        conn = tdb->connect();
    }
    void init()
    {
        for (const char* t : {"cliente", "cendereco", "caixas", "fluxocaixa", "logsync"})
            conn->exec(QStringLiteral("delete from ") + QLatin1String(t));
    }

    // Eight stations registering clients back to back: none refused, none lost
    // or doubled, the journal's ids without a gap and in commit order.
    void rajadaDeCadastros()
    {
        const int estacoes = 8, cada = 20;
        const RaceReport r = race(*tdb, estacoes, cada, [](db::Connection& c, int s, int i) {
            salvaClienteComoCadastro(c, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0, qPrintable(r.summary()));
        const int n = estacoes * cada;
        QCOMPARE(um("select count(*) from cliente"), n);
        QCOMPARE(um("select count(distinct nome) from cliente"), n);
        QCOMPARE(um("select count(*) from cendereco"), n);
        QCOMPARE(um("select count(distinct carteira) from cliente"), n);
        QCOMPARE(um("select count(*) from logsync where origem = -1"), 2 * n);
        QCOMPARE(journalGap(*conn), QString());
        const QList<int> ids = journalInsertIds(*conn, QStringLiteral("cliente"));
        QCOMPARE(ids.size(), n);
        for (int i = 0; i < ids.size(); ++i) QCOMPARE(ids[i], i + 1);
    }

    // One station's network freezes after the first insert of its cash
    // opening. The server ends its idle session within seconds, so the others
    // wait that long and then save; the frozen station gives up after its read
    // timeout, is told its opening was not stored, and it was not.
    void estacaoCongelada()
    {
        FaultProxy proxy(*tdb);
        auto congelada = std::async(std::launch::async, [&]() -> QString {
            Station st(*tdb, &proxy);
            st.conn().close();
            st.conn().setParam(QStringLiteral("ReadTimeout"), QStringLiteral("8"));
            st.conn().open();
            // START TRANSACTION, the journal's turn, the next period id, the savepoint, the insert.
            proxy.freezeAfter(5);
            try {
                Caixa::AbreCaixa(st.conn(), 1, 50, db::Currency::fromRaw(10000), QStringLiteral("CONGELADA"));
                return QStringLiteral("saved");
            } catch (const db::DbError& e) {
                return e.userText();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(proxy.fired(), 5000);

        QElapsedTimer clock;
        clock.start();
        QList<qint64> esperas;
        for (int usuario : {51, 52}) {
            Station st(*tdb);
            clock.restart();
            Caixa::AbreCaixa(st.conn(), 1, usuario, db::Currency::fromRaw(10000), QStringLiteral("VIZINHA"));
            esperas << clock.elapsed();
        }
        qInfo("the others waited %lld ms and %lld ms", esperas[0], esperas[1]);
        QVERIFY2(esperas[0] < 8000, "the frozen station held the others too long");
        QVERIFY(esperas[1] < 1000);

        QVERIFY(congelada.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        const QString dito = congelada.get();
        QVERIFY2(dito.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")), qPrintable(dito));
        QCOMPARE(um("select count(*) from caixas where usuario = 50"), 0);
        QCOMPARE(um("select count(*) from caixas where usuario in (51, 52)"), 2);
        QCOMPARE(um("select count(*) from logsync where origem = -1"), 4);
        QCOMPARE(journalGap(*conn), QString());
    }

    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestEstacoes)
#include "tst_estacoes.moc"
