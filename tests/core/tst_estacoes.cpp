// Several workstations on one database: a burst of registrations refuses
// nothing and keeps the journal in commit order; a station whose network hangs
// in the middle of a save holds the others up for its session's idle limit
// only, and one whose network goes silent right after its COMMIT not at all.
#include "support/CadastroEmCarga.h"
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/DbError.h"
#include "screens/cash/Caixa.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <future>

class TestEstacoes : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    int um(const QString& sql) { return conn->scalar(sql).toInt(); }

    // Counts the journal turns that were not had (waited for too long) on a connection.
    static void contaTurnosPerdidos(db::Connection& c, std::atomic<int>& perdidos)
    {
        c.setObserver([&perdidos](const db::StatementEvent& ev) {
            if (!ev.ok && ev.sql.contains(QLatin1String("logsync_turno"))) ++perdidos;
        });
    }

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
    // opening. The server ends its session at its idle-transaction limit (5 s),
    // within the others' wait for their turn, so they take their turns and
    // save; the frozen station gives up after its read timeout, is told its
    // opening was not stored, and it was not.
    void estacaoCongelada()
    {
        FaultProxy proxy(*tdb);
        auto congelada = std::async(std::launch::async, [&]() -> QString {
            Station st(*tdb, &proxy);
            st.conn().close();
            st.conn().setParam(QStringLiteral("ReadTimeout"), QStringLiteral("8"));
            st.conn().open();
            // START TRANSACTION, the journal's turn, the next period id, the insert.
            proxy.freezeAfter(4);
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
        std::atomic<int> turnosPerdidos{0};
        for (int usuario : {51, 52}) {
            Station st(*tdb);
            contaTurnosPerdidos(st.conn(), turnosPerdidos);
            clock.restart();
            Caixa::AbreCaixa(st.conn(), 1, usuario, db::Currency::fromRaw(10000), QStringLiteral("VIZINHA"));
            esperas << clock.elapsed();
        }
        qInfo("the others waited %lld ms and %lld ms", esperas[0], esperas[1]);
        QCOMPARE(turnosPerdidos.load(), 0);

        QVERIFY(congelada.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        const QString dito = congelada.get();
        QVERIFY2(dito.startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")), qPrintable(dito));
        QCOMPARE(um("select count(*) from caixas where usuario = 50"), 0);
        QCOMPARE(um("select count(*) from caixas where usuario in (51, 52)"), 2);
        QCOMPARE(um("select count(*) from logsync where origem = -1"), 4);
        QCOMPARE(journalGap(*conn), QString());
    }

    // One station's network goes silent right after its COMMIT reached the
    // server: no reply, no close, its session stays open. The journal's turn
    // ended with its transaction, so seven stations racing meanwhile take
    // every turn (none waited out), refuse nothing and keep the journal whole;
    // once its network is back the silent station is told its client was saved.
    void estacaoMudaAposCommit()
    {
        FaultProxy proxy(*tdb);
        Station muda(*tdb, &proxy);
        muda.conn().close();
        muda.conn().setParam(QStringLiteral("ReadTimeout"), QStringLiteral("300"));   // it waits, it does not give up
        muda.conn().open();
        const qlonglong sessao = muda.conn().scalar(QStringLiteral("select connection_id()")).toLongLong();
        proxy.freezeAfterStatement("COMMIT");
        auto salvou = std::async(std::launch::async, [&]() -> QString {
            try {
                salvaClienteComoCadastro(muda.conn(), QStringLiteral("MUDA"));
                return QStringLiteral("saved");
            } catch (const db::DbError& e) {
                return e.userText();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(proxy.fired(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(um("select count(*) from cliente where nome = 'MUDA'"), 1, 30000);

        const int estacoes = 7, cada = 10;
        std::atomic<int> turnosPerdidos{0};
        const RaceReport r = race(*tdb, estacoes, cada, [&](db::Connection& c, int s, int i) {
            if (i == 0) contaTurnosPerdidos(c, turnosPerdidos);
            salvaClienteComoCadastro(c, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
        });
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(r.refused == 0, qPrintable(r.summary()));
        QCOMPARE(turnosPerdidos.load(), 0);
        // All along the silent station's session was there, idle after its commit.
        QCOMPARE(um(QStringLiteral("select count(*) from information_schema.processlist where id = %1").arg(sessao)), 1);
        QVERIFY(salvou.wait_for(std::chrono::seconds(0)) == std::future_status::timeout);

        const int n = estacoes * cada + 1;
        QCOMPARE(um("select count(*) from cliente"), n);
        QCOMPARE(um("select count(distinct nome) from cliente"), n);
        QCOMPARE(um("select count(*) from logsync where origem = -1"), 2 * n);
        QCOMPARE(journalGap(*conn), QString());

        proxy.thaw();
        QVERIFY(salvou.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
        QCOMPARE(salvou.get(), QStringLiteral("saved"));
        QCOMPARE(um("select count(*) from cliente where nome = 'MUDA'"), 1);
    }

    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestEstacoes)
#include "tst_estacoes.moc"
