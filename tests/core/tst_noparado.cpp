// A cluster node leaving in the middle of a burst of registrations, shut down
// or cut off at once: the stations connected to it are told so in Portuguese,
// the stations on the other nodes go on without a refusal, no client is
// half-written, and the node rejoins with the same journal as the others.
// Runs only on the three-node cluster of scripts/test --galera.
#include "support/CadastroEmCarga.h"
#include "support/Stations.h"
#include "support/TestDb.h"

#include "db/DbError.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QtTest>

#include <array>
#include <atomic>
#include <future>

namespace {

constexpr int Estacoes = 8, Cada = 60;
// Stations go round the nodes: stations 2 and 5 work on the third node.
constexpr int NoParado = 3;
bool noNoParado(int estacao) { return estacao % 3 == NoParado - 1; }

// scripts/galera ACTION CLUSTER 3; the script's complaint when it fails.
QString galera(const QString& acao)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestDb::sourcePath(QStringLiteral("scripts/galera")),
            {acao, qEnvironmentVariable("CLINICA_TEST_CLUSTER"), QString::number(NoParado)});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("scripts/galera %1: %2").arg(acao, QString::fromLocal8Bit(p.readAll()));
    return {};
}

} // namespace

class TestNoParado : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;  // on the first node, never stopped

    int um(const QString& sql) { return conn->scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        if (TestDb::nodes().size() != 3 || qEnvironmentVariableIsEmpty("CLINICA_TEST_CLUSTER"))
            QSKIP("só no agrupamento de três servidores (scripts/test --galera)");
        tdb = std::make_unique<TestDb>(QStringLiteral("core_noparado"));
        conn = tdb->connect();
    }

    void noSaiNoMeioDaRajada_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::newRow("desligado") << QStringLiteral("stop");
        QTest::newRow("derrubado") << QStringLiteral("kill");
    }
    void noSaiNoMeioDaRajada()
    {
        QFETCH(QString, acao);
        for (const char* t : {"cliente", "cendereco", "logsync"})
            conn->exec(QStringLiteral("delete from ") + QLatin1String(t));

        std::array<std::atomic<int>, Estacoes> recusas{};
        std::atomic<int> naoConfirmadas{0};
        QMutex m;
        QStringList semExplicacao;  // refusals the clerk would read as the server's raw text
        auto corrida = std::async(std::launch::async, [&] {
            return race(*tdb, Estacoes, Cada, [&](db::Connection& c, int s, int i) {
                try {
                    salvaClienteComoCadastro(c, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
                } catch (const db::DbError& e) {
                    ++recusas[s];
                    if (e.code() == db::DbError::CommitUnknown) ++naoConfirmadas;
                    if (e.userText() == e.message()) {
                        QMutexLocker lock(&m);
                        semExplicacao << QStringLiteral("%1 %2").arg(e.code()).arg(e.message());
                    }
                    throw;
                }
            });
        });

        // The node leaves once its own stations are well under way.
        QTRY_VERIFY_WITH_TIMEOUT(um("select count(*) from cliente where nome like 'ESTACAO 2 %' "
                                    "or nome like 'ESTACAO 5 %'") >= 10, 60000);
        const QString parou = galera(acao);
        const RaceReport r = corrida.get();
        qInfo("%s", qPrintable(r.summary()));
        QVERIFY2(parou.isEmpty(), qPrintable(parou));

        int recusadasNoNo = 0;
        for (int s = 0; s < Estacoes; ++s) {
            if (noNoParado(s)) recusadasNoNo += recusas[s];
            else QVERIFY2(recusas[s] == 0, qPrintable(QStringLiteral("estação %1 num nó que ficou: ").arg(s) + r.summary()));
        }
        QVERIFY2(recusadasNoNo > 0, "the node left after its stations had finished: nothing was tried");
        QVERIFY2(semExplicacao.isEmpty(), qPrintable(semExplicacao.join('\n')));

        // Every client whole, none doubled; the saved ones all there, and of
        // those whose commit could not be confirmed, some may have landed.
        const int clientes = um("select count(*) from cliente");
        QCOMPARE(um("select count(*) from cendereco"), clientes);
        QCOMPARE(um("select count(distinct cliente) from cendereco"), clientes);
        QCOMPARE(um("select count(*) from cliente c where exists (select 1 from cendereco e where e.cliente = c.id)"),
                 clientes);
        QCOMPARE(um("select count(distinct carteira) from cliente"), clientes);
        QCOMPARE(um("select count(distinct nome) from cliente"), clientes);
        QVERIFY2(clientes >= r.saved && clientes <= r.saved + naoConfirmadas,
                 qPrintable(QStringLiteral("%1 clients stored, %2 saved, %3 unconfirmed")
                                .arg(clientes).arg(r.saved).arg(naoConfirmadas.load())));
        QCOMPARE(um("select count(*) from logsync where origem = -1"), 2 * clientes);

        // The node rejoins and holds the same journal as the others.
        QElapsedTimer volta;
        volta.start();
        const QString voltou = galera(QStringLiteral("start"));
        QVERIFY2(voltou.isEmpty(), qPrintable(voltou));
        qInfo("node %d %s: %d refused on it (%d unconfirmed); back and synced in %.1f s", NoParado,
              acao == QLatin1String("stop") ? "shut down" : "killed", recusadasNoNo, naoConfirmadas.load(),
              volta.elapsed() / 1000.0);
        QCOMPARE(journalGap(*conn), QString());

        // And a station on it saves again.
        Station depois(*tdb, nullptr, NoParado - 1);
        salvaClienteComoCadastro(depois.conn(), QStringLiteral("DEPOIS DA VOLTA"));
        QCOMPARE(um("select count(*) from cliente"), clientes + 1);
        QCOMPARE(journalGap(*conn), QString());
    }

    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TestNoParado)
#include "tst_noparado.moc"
