// An upgrade step cut before and after each of its commands, then run again,
// ends as an uncut run does.
#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "support/FaultProxy.h"
#include "support/Stations.h"
#include "support/TestDb.h"
#include "support/UpgradeDb.h"

#include <QtTest>

class TestUpgradeCut : public QObject {
    Q_OBJECT

private slots:
    void cutAtEveryCommand();
};

// The step that renumbers, cut before and after each of its commands, then run
// again: the same tables and rows as an uncut run (the numbers drawn at random
// apart), each collision settled once, the journal without a gap.
void TestUpgradeCut::cutAtEveryCommand()
{
    TestDb tpl(QStringLiteral("upgrade_tpl"));
    makeStarting(tpl);
    {
        auto t = tpl.connect();
        upgrade(*t, 1);
        // One collision for each way of settling one is enough here: a card, a
        // barcode with rows following it, a prescription with its lines.
        t->exec(QStringLiteral("update cliente set carteira = '300001001' where id = 3 and empresa = 1"));
        t->exec(QStringLiteral("delete from finternamento where empresa = 2"));
    }
    TestDb tdb(QStringLiteral("upgrade_cut"));
    makeStarting(tdb);
    auto direct = tdb.connect();
    upgrade(*direct, 1);
    const QStringList touched{"cliente", "orcamento", "atendimento", "receber", "fluxocaixa", "climed", "clicir",
                              "pedido", "finternamento", "pmedica", "itpmedica", "logsync", "schema_upgrade"};
    // Back to the template's rows, without the step's keys.
    auto reset = [&] {
        for (const char* k : {"cliente.ux_cliente_carteira", "atendimento.ux_atendimento_codbarras",
                              "finternamento.ux_finternamento_id", "pmedica.ux_pmedica_id"}) {
            const QString key = QString::fromLatin1(k);
            direct->exec(QStringLiteral("alter table `%1` drop key if exists `%2`").arg(key.section('.', 0, 0), key.section('.', 1)));
        }
        for (const QString& t : touched) {
            direct->exec(QStringLiteral("delete from `%1`").arg(t));
            direct->exec(QStringLiteral("insert into `%1` select * from `%2`.`%1`").arg(t, tpl.name()));
        }
    };
    // Drawn numbers differ from run to run: compared by whether they changed.
    const QStringList drawn{"carteira", "codbarras", "lancamento", "historico", "token", "sql", "dth", "applied"};
    auto state = [&] {
        QStringList out = definition(*direct);
        out += lines(*direct, QStringLiteral("select step from schema_upgrade"));
        for (const QString& t : touched) {
            auto cols = lines(*direct, QStringLiteral("select column_name from information_schema.columns where "
                                                      "table_schema = database() and table_name = '%1'").arg(t));
            if (t == QLatin1String("schema_upgrade") || t == QLatin1String("logsync")) continue;
            QStringList kept;
            for (const QString& col : cols) {
                const QString n = QLatin1Char('`') + col + QLatin1Char('`');
                kept << (drawn.contains(col) ? QStringLiteral("coalesce(%1 in (select %1 from `%2`.`%3`), 'null')")
                                                   .arg(n, tpl.name(), t)
                                             : n);
            }
            out += lines(*direct, QStringLiteral("select '%1', %2 from `%1` x").arg(t, kept.join(QStringLiteral(", "))));
        }
        out << QStringLiteral("journal rows: %1").arg(direct->scalar(QStringLiteral("select count(*) from logsync")).toInt());
        return out;
    };

    FaultProxy proxy(tdb);
    reset();
    auto clean = proxy.connect();
    proxy.resetCount();
    upgrade(*clean, 2);
    const int commands = proxy.commands();
    clean.reset();
    const QStringList expected = state();
    QVERIFY(commands > 10);
    qInfo("the step sends %d commands: %d cut runs", commands, 2 * commands);

    for (int k = 1; k <= commands; ++k) {
        for (const bool after : {false, true}) {
            reset();
            {
                auto c = proxy.connect();
                if (after) proxy.cutAfter(k); else proxy.cutBefore(k);
                try {
                    upgrade(*c, 2);
                } catch (const db::DbError&) {
                }
                proxy.clear();
            }
            upgrade(*direct, 2, 60);
            const QString diff = differences(expected, state());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("cut %1 command %2:\n%3")
                                                    .arg(after ? "after" : "before").arg(k).arg(diff)));
            QVERIFY(journalGap(*direct).isEmpty());
        }
    }
}

QTEST_GUILESS_MAIN(TestUpgradeCut)
#include "tst_upgradecut.moc"
