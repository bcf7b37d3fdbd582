// The replayer under faults: the connection to the branch or to the central
// database cut before and after each of its commands, and the program killed
// at random points, each followed by a restart. The central database always
// ends equal to the branch: no journal row applied twice, none skipped.
#include "Replicacao.h"

#include "support/FaultProxy.h"
#include "support/Sql.h"
#include "support/TestDb.h"
#include "vouchers/Vouchers.h"

#include "db/Literals.h"
#include "screens/cash/Caixa.h"
#include "screens/pharmacy/Dispensa.h"
#include "screens/vouchers/DispAgenda.h"
#include "screens/vouchers/EmissaoFicha.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using db::Currency;
using namespace replicacao;

class TestReplicacaoFalhas : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> filialDb, centralDb;
    std::unique_ptr<db::Connection> filial, central;
    Journal diario;
    int ultimo = 0;

    // Restarted after the fault: runs to the end on fresh connections.
    void confereDepois(const QString& caso)
    {
        auto f = filialDb->connect();
        auto c = conectaCentral(*centralDb);
        replay::Settings s = ajustes(5);
        s.wait = true;      // the faulty run's session may still be ending
        const replay::Report r = replay::Replayer(*f, *c, s).run();
        QVERIFY2(r.outcome == replay::Outcome::Done, qPrintable(caso + QStringLiteral(": ") + r.message));
        QCOMPARE(r.lastId, ultimo);
        const QStringList d = diferencas(*filial, *central);
        QVERIFY2(d.isEmpty(), qPrintable(caso + QStringLiteral(": ") + d.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        filialDb = std::make_unique<TestDb>(QStringLiteral("replicacao_falhas_filial"));
        centralDb = std::make_unique<TestDb>(QStringLiteral("replicacao_falhas_central"));
        filialDb->runSql(QString::fromUtf8(Inicio));
        filial = filialDb->connect();
        central = centralDb->connect();
        replay::Replayer::createTables(*central);

        // A short day at the branch: cash opened, a voucher on credit and
        // instalments, a hand-out (the stock goes down: applied twice, it
        // would go down twice), a new slot, cash closed.
        filial->setHook(&diario);
        Caixa::AbreCaixa(*filial, 1, 5, Currency::fromCents(10000), QStringLiteral("ABERTURA"));
        Ficha::Voucher p = vouchers::voucher({1001});
        p.pagamentos = {{1, Currency::fromCents(4000)}, {3, Currency::fromCents(6000)}};
        QVERIFY(std::holds_alternative<EmissaoFicha::Emitida>(EmissaoFicha::Emite(*filial, p)));
        Dispensa::Lancamento l{1, 5, QStringLiteral("555000007001"), 7, 1, {}};
        Dispensa::Item m;
        m.medicamento = 1;
        m.quantidade = 3;
        m.custo = Currency::fromCents(12);
        m.valor = Currency::fromCents(50);
        l.itens << m;
        Dispensa::Lanca(*filial, l);
        DispAgenda::Parceiro par;
        par.parceiro = 10;
        DispAgenda::InsereAgenda(*filial, par, QDateTime(QDate(2031, 7, 1), QTime(14, 0)), 100);
        Caixa::FechaCaixa(*filial, 1, 5, 1, QStringLiteral("FECHADO"));
        filial->setHook(nullptr);
        ultimo = um(*filial, QStringLiteral("select max(id) from logsync where origem = -1")).toInt();
        QVERIFY(ultimo >= 10);
    }

    void cortes_data()
    {
        QTest::addColumn<bool>("naCentral");
        QTest::addColumn<bool>("depois");
        QTest::newRow("branch, before the command") << false << false;
        QTest::newRow("branch, after the command") << false << true;
        QTest::newRow("central, before the command") << true << false;
        QTest::newRow("central, after the command") << true << true;
    }
    void cortes()
    {
        QFETCH(bool, naCentral);
        QFETCH(bool, depois);
        FaultProxy proxy(naCentral ? *centralDb : *filialDb);
        int comandos = -1;
        for (int k = 1; comandos < 0 || k <= comandos; ++k) {
            reinicia(*central);
            auto f = naCentral ? filialDb->connect() : proxy.connect();
            auto c = naCentral ? conectaCentral(proxy) : conectaCentral(*centralDb);
            proxy.resetCount();
            if (comandos >= 0) depois ? proxy.cutAfter(k) : proxy.cutBefore(k);
            const replay::Report r = replay::Replayer(*f, *c, ajustes(5)).run();
            const QString caso = QStringLiteral("cut %1 command %2").arg(depois ? "after" : "before").arg(k);
            // A row applied twice would be refused (a duplicate key) or change the stock twice.
            QVERIFY2(r.outcome != replay::Outcome::Refused, qPrintable(caso + QStringLiteral(": ") + r.message));
            if (comandos < 0) {
                // The clean run: how many commands it sends.
                QCOMPARE(r.outcome, replay::Outcome::Done);
                comandos = proxy.commands();
                QVERIFY(comandos > 0);
                k = 0;
                continue;
            }
            QVERIFY2(proxy.fired(), qPrintable(caso));
            proxy.clear();
            f.reset();
            c.reset();
            confereDepois(caso);
            if (QTest::currentTestFailed()) return;
        }
        qInfo("%d commands, each one cut once", comandos);
    }

    // The program itself killed at random points, then started again.
    void morto()
    {
        // A longer journal, so that the kills fall in the middle of it: a
        // branch's availability entered in bulk, in one transaction.
        filial->setHook(&diario);
        filial->begin();
        for (int i = 0; i < 1500; ++i)
            filial->exec(QStringLiteral("insert into agenda (id, parceiro, medico, dthinicial, endereco, status) values (")
                         + QString::number(5000 + i) + QStringLiteral(", 10, 0, ")
                         + Q(QDateTime(QDate(2031, 9, 1), QTime(8, 0)).addSecs(600 * i)) + QStringLiteral(", 100, 1)"));
        filial->commit();
        filial->setHook(nullptr);
        ultimo = um(*filial, QStringLiteral("select max(id) from logsync where origem = -1")).toInt();
        reinicia(*central);
        const QStringList args{
            QStringLiteral("--filial"), QStringLiteral("FILIAL01"), QStringLiteral("--lote"), QStringLiteral("10"),
            QStringLiteral("--filial-host"), filialDb->hostName(), QStringLiteral("--filial-banco"), filialDb->name(),
            QStringLiteral("--filial-usuario"), filialDb->user(), QStringLiteral("--filial-senha"), filialDb->password(),
            QStringLiteral("--central-host"), centralDb->hostName(), QStringLiteral("--central-banco"), centralDb->name(),
            QStringLiteral("--central-usuario"), centralDb->user(), QStringLiteral("--central-senha"), centralDb->password(),
            QStringLiteral("--config"), QStringLiteral(CLINICA_SOURCE_DIR "/tests/sync/vazio.ini")};
        int noMeio = 0;
        for (int i = 0; i < 8; ++i) {
            reinicia(*central);
            QProcess p;
            p.start(QStringLiteral(CLINICA_SYNC_EXE), args);
            QVERIFY(p.waitForStarted());
            QThread::msleep(QRandomGenerator::global()->bounded(30, 300));
            p.kill();
            p.waitForFinished();
            const int marca = um(*central, QStringLiteral("select coalesce(max(ultimo), 0) from syncmarca")).toInt();
            if (marca > 0 && marca < ultimo) ++noMeio;

            QProcess de_novo;
            de_novo.start(QStringLiteral(CLINICA_SYNC_EXE), args);
            QVERIFY(de_novo.waitForFinished(240000));
            const QString saida = QString::fromUtf8(de_novo.readAllStandardError());
            QVERIFY2(de_novo.exitStatus() == QProcess::NormalExit && de_novo.exitCode() == 0, qPrintable(saida));
            QVERIFY2(saida.contains(QStringLiteral("marca na linha %1").arg(ultimo)), qPrintable(saida));
            QCOMPARE(um(*central, QStringLiteral("select ultimo from syncmarca")).toInt(), ultimo);
            const QStringList d = diferencas(*filial, *central);
            QVERIFY2(d.isEmpty(), qPrintable(d.join(QLatin1Char('\n'))));
        }
        // Where the kills fell depends on the machine's load; reported, not asserted.
        qInfo("killed in the middle of the journal in %d of 8 runs", noMeio);
    }
};

QTEST_GUILESS_MAIN(TestReplicacaoFalhas)
#include "tst_replicacao_falhas.moc"
