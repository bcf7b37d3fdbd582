// Upgrading a branch's database from the tables it starts with
// (tests/upgrade/starting-schema.sql, rows in starting-rows.sql) to what
// db/schema.sql makes: the same tables, columns, types, indexes and keys, every
// row kept (the renumbered ones as the report says), a second run changes
// nothing, and stations keep saving while it runs (tst_upgradecut: a step cut
// at any command).
//
// When db/schema.sql gains a table, a column or an index without an upgrade
// step for it, sameAsSchema fails and lists it.
#include "core/Journal.h"
#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Literals.h"
#include "screens/cash/Caixa.h"
#include "support/CadastroEmCarga.h"
#include "support/Stations.h"
#include "support/TestDb.h"
#include "support/UpgradeDb.h"

#include <QSet>
#include <QtTest>
#include <thread>

namespace {

using SchemaUpgrade::Change;

struct Table {
    QStringList columns;
    QList<QStringList> rows;   // each row's column texts, sorted
    bool operator==(const Table&) const = default;
};
using Rows = QMap<QString, Table>;

Rows rowsOf(db::Connection& c, const QStringList& skipTables = {})
{
    Rows out;
    auto t = c.select(QStringLiteral("select table_name from information_schema.tables where table_schema = database()"));
    QStringList tables;
    while (t->next()) tables << t->value(0).toString();
    for (const QString& table : tables) {
        if (skipTables.contains(table)) continue;
        auto rs = c.select(QStringLiteral("select * from `%1`").arg(table));
        Table& t = out[table];
        for (const auto& f : rs->fields()) t.columns << f.name;
        while (rs->next()) {
            QStringList v;
            for (int i = 0; i < rs->fieldCount(); ++i) v << (rs->isNull(i) ? QStringLiteral("\\N") : QString::fromUtf8(rs->data(i), int(rs->size(i))));
            t.rows << v;
        }
        std::sort(t.rows.begin(), t.rows.end());
    }
    return out;
}

// Every row before is there after, unchanged, or with a value the report
// gives as renumbered (in place of the old value, or inside a text that
// carried it: "FICHA <barcode>"). Returns the rows not accounted for.
QStringList rowsNotKept(const Rows& before, const Rows& after, const QList<Change>& changes)
{
    QStringList problems;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString& table = it.key();
        QList<QStringList> left = after.value(table).rows;
        // The journal gains the rows of the changes; the other tables keep their count.
        if (left.size() != it.value().rows.size() && table != QLatin1String("logsync"))
            problems << QStringLiteral("%1: %2 rows, %3 before").arg(table).arg(left.size()).arg(it.value().rows.size());
        const QStringList& columns = it.value().columns;
        for (const QStringList& row : it.value().rows) {
            auto same = std::find(left.begin(), left.end(), row);
            if (same == left.end()) {
                same = std::find_if(left.begin(), left.end(), [&](const QStringList& r) {
                    return std::any_of(changes.cbegin(), changes.cend(), [&](const Change& c) {
                        if (c.newValue.isEmpty()) return false;
                        // The renumbered column of the row itself, or a row that followed it.
                        QStringList back = r;
                        for (int i = 0; i < back.size(); ++i) {
                            QString& v = back[i];
                            if (c.table == table && columns[i] != c.column) continue;
                            if (v == c.newValue) v = c.oldValue;
                            else if (c.table != table && (v.endsWith(' ' + c.newValue) || v.endsWith('-' + c.newValue)))
                                v = v.chopped(c.newValue.size()) + c.oldValue;
                        }
                        return back == row;
                    });
                });
            }
            if (same == left.end()) problems << QStringLiteral("%1 lost: %2").arg(table, row.join(QLatin1Char('|')));
            else left.erase(same);
        }
    }
    return problems;
}

const Change* changeOf(const QList<Change>& changes, const QString& table, const QString& empresa, const QString& old)
{
    for (const Change& c : changes)
        if (c.table == table && c.empresa == empresa && c.oldValue == old && !c.newValue.isEmpty()) return &c;
    return nullptr;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void stepsRecordedBySchema();
    void sameAsSchema();
    void loginCheck();
    void centralDuplicateStops();
    void oneUpgradeAtATime();
    void stationsKeepSaving();
};

// A database made from db/schema.sql has every step; a step file without its
// row there would make every fresh installation refuse its clerks.
void TestUpgrade::stepsRecordedBySchema()
{
    TestDb tdb(QStringLiteral("upgrade_steps"));
    auto c = tdb.connect();
    QStringList known;
    for (const auto& s : SchemaUpgrade::steps()) known << QStringLiteral("%1|%2").arg(s.number).arg(s.name);
    known.sort();
    QCOMPARE(lines(*c, QStringLiteral("select step, name from schema_upgrade")), known);
    QVERIFY(SchemaUpgrade::missingSteps(*c).isEmpty());
}

void TestUpgrade::sameAsSchema()
{
    TestDb reference(QStringLiteral("upgrade_ref"));
    TestDb tdb(QStringLiteral("upgrade_same"));
    makeStarting(tdb);
    auto ref = reference.connect();
    auto c = tdb.connect();
    const Rows before = rowsOf(*c);

    QStringList progress;
    SchemaUpgrade::Options o;
    o.progress = [&](const QString& l) { progress << l; };
    SchemaUpgrade::Result r;
    SchemaUpgrade::run(*c, o, r);
    QCOMPARE(r.applied.size(), SchemaUpgrade::steps().size());
    QVERIFY2(progress.filter(QStringLiteral("atendimento: ")).size() >= 2, qPrintable(progress.join('\n')));

    const QString diff = differences(definition(*ref), definition(*c));
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("the upgraded database differs from db/schema.sql (a change "
                                                       "without an upgrade step?):\n") + diff));

    // What collided, and how each was settled.
    const auto& ch = r.changes;
    const Change* card = changeOf(ch, QStringLiteral("cliente"), QStringLiteral("2"), QStringLiteral("100001001"));
    QVERIFY(card);
    QVERIFY(card->note.contains(QStringLiteral("1 orçamento")));
    QVERIFY(changeOf(ch, QStringLiteral("cliente"), QStringLiteral("1"), QString()));   // the second client without a card
    QCOMPARE(c->scalar(QStringLiteral("select nome from cliente where carteira = '100001001'")).toString(), QStringLiteral("ANA"));
    QCOMPARE(c->scalar(QStringLiteral("select carteira from cliente where id = 3 and empresa = 1")).toString().size(), 15);
    QCOMPARE(c->scalar(QStringLiteral("select carteira from cliente where id = 2 and empresa = 1")).toString(), QString());

    const Change* barcode = changeOf(ch, QStringLiteral("atendimento"), QStringLiteral("1234"), QStringLiteral("11234"));
    QVERIFY(barcode);
    const QString fresh = barcode->newValue;
    for (const char* sql : {"select count(*) from receber where empresa = 1234 and lancamento = %1 and historico = concat('FICHA ', %1)",
                            "select count(*) from fluxocaixa where empresa = 1234 and lancamento = %1",
                            "select count(*) from climed where empresa = 1234 and codbarras = %1",
                            "select count(*) from pedido where emppedido = 1234 and codbarras = %1 and token = concat('TK-', %1)"})
        QVERIFY2(c->scalar(QString::fromLatin1(sql).arg(Q(fresh))).toInt() == 1, sql);
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from receber where lancamento = '11234'")).toInt(), 1);

    QVERIFY(changeOf(ch, QStringLiteral("finternamento"), QStringLiteral("2"), QStringLiteral("5")));
    const Change* prescription = changeOf(ch, QStringLiteral("pmedica"), QStringLiteral("2"), QStringLiteral("7"));
    QVERIFY(prescription);
    QCOMPARE(prescription->newValue, QStringLiteral("9"));
    QCOMPARE(lines(*c, QStringLiteral("select id, empresa, pmedica from itpmedica")),
             (QStringList{"1|1|7", "1|2|9", "2|2|9"}));
    QCOMPARE(lines(*c, QStringLiteral("select id, dthinicial from agenda")),
             (QStringList{"10|2020-06-01T10:00:00.000", "8|2020-06-01T08:00:00.000", "9|2020-06-01T09:00:00.000"}));
    QVERIFY(changeOf(ch, QStringLiteral("receber"), QStringLiteral("1"), QStringLiteral("3")));
    QVERIFY(changeOf(ch, QStringLiteral("fluxocaixa"), QStringLiteral("1"), QStringLiteral("2")));
    QCOMPARE(ch.size(), 8);
    QCOMPARE(SchemaUpgrade::reportText(ch).count(QLatin1Char('\n')), 9);

    // Every row kept; every change journaled (an update per row changed, the
    // rows that followed a renumbered one in the same statement's transaction).
    const Rows after = rowsOf(*c);
    const QStringList lost = rowsNotKept(before, after, ch);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join('\n')));
    QVERIFY(journalGap(*c).isEmpty());
    const int journaled = c->scalar(QStringLiteral("select count(*) from logsync where id > 2")).toInt();
    QVERIFY2(journaled >= ch.size(), qPrintable(QString::number(journaled)));
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from logsync where id > 2 and `sql` not like 'update %'")).toInt(), 0);

    // A second run changes nothing.
    const auto again = upgrade(*c);
    QVERIFY(again.applied.isEmpty());
    QVERIFY(again.changes.isEmpty());
    QCOMPARE(rowsOf(*c), after);
}

void TestUpgrade::loginCheck()
{
    TestDb tdb(QStringLiteral("upgrade_login"));
    auto c = tdb.connect();
    // A newer version's extra step is accepted.
    c->exec(QStringLiteral("insert into schema_upgrade (step, name) values (9999, '9999-mais-nova')"));
    QVERIFY(!SchemaUpgrade::loginRefusal(*c));

    c->exec(QStringLiteral("delete from schema_upgrade where step = 2"));
    auto refusal = SchemaUpgrade::loginRefusal(*c);
    QVERIFY(refusal);
    QVERIFY2(refusal->contains(QStringLiteral("etapas 0002")) && refusal->contains(SchemaUpgrade::command()),
             qPrintable(*refusal));

    // A branch that never ran an upgrade has no record table: every step is missing.
    makeStarting(tdb, false);
    auto fresh = tdb.connect();
    QCOMPARE(SchemaUpgrade::missingSteps(*fresh).size(), SchemaUpgrade::steps().size());
    QVERIFY(SchemaUpgrade::loginRefusal(*fresh));
}

// A key held twice in a table the central system keeps: nothing changed in it,
// the step not recorded, the duplicate in the report; once settled, the run goes on.
void TestUpgrade::centralDuplicateStops()
{
    TestDb tdb(QStringLiteral("upgrade_central"));
    makeStarting(tdb);
    auto c = tdb.connect();
    c->exec(QStringLiteral("insert into parceiro values (1, 'OUTRO', '', NULL, NULL)"));
    SchemaUpgrade::Result r;
    try {
        SchemaUpgrade::run(*c, {}, r);
        QFAIL("a duplicated partner id was let through");
    } catch (const SchemaUpgrade::Refused& e) {
        QVERIFY2(e.text().contains(QStringLiteral("parceiro")), qPrintable(e.text()));
    }
    QCOMPARE(r.changes.size(), 1);
    QCOMPARE(r.changes[0].oldValue, QStringLiteral("1"));
    QVERIFY(r.changes[0].newValue.isEmpty());
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from parceiro where id = 1")).toInt(), 2);
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from schema_upgrade")).toInt(), 0);

    c->exec(QStringLiteral("delete from parceiro where nome = 'OUTRO'"));
    QCOMPARE(upgrade(*c).applied.size(), SchemaUpgrade::steps().size());
}

void TestUpgrade::oneUpgradeAtATime()
{
    TestDb tdb(QStringLiteral("upgrade_lock"));
    makeStarting(tdb);
    auto other = tdb.connect();
    QCOMPARE(other->scalar(QStringLiteral("select get_lock(concat('schema-upgrade:', left(database(), 48)), 0)")).toInt(), 1);
    auto c = tdb.connect();
    QVERIFY_THROWS_EXCEPTION(SchemaUpgrade::Refused, upgrade(*c));
    QVERIFY(SchemaUpgrade::missingSteps(*c).size() == SchemaUpgrade::steps().size());
    other.reset();   // the session ends, the lock goes with it
    QCOMPARE(upgrade(*c, INT_MAX, 30).applied.size(), SchemaUpgrade::steps().size());
}

// Stations save clients and open cash periods while the tables they write get
// their keys and indexes: none refused, none lost.
void TestUpgrade::stationsKeepSaving()
{
    TestDb tdb(QStringLiteral("upgrade_stations"));
    makeStarting(tdb);
    auto c = tdb.connect();
    const int clientsBefore = c->scalar(QStringLiteral("select count(*) from cliente")).toInt();

    SchemaUpgrade::Result result;
    std::exception_ptr failed;
    std::thread upgrader([&] {
        try {
            auto u = tdb.connect();
            SchemaUpgrade::run(*u, {}, result);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    const int stations = 4, each = 15;
    const RaceReport race = ::race(tdb, stations, each, [](db::Connection& conn, int s, int i) {
        if (i % 3 == 2)
            Caixa::AbreCaixa(conn, 1, 1000 * (s + 1) + i, db::Currency::fromCents(1000), QStringLiteral("SALDO INICIAL"));
        else
            salvaClienteComoCadastro(conn, QStringLiteral("ESTACAO %1 CLIENTE %2").arg(s).arg(i));
    });
    upgrader.join();
    if (failed) {
        QString why;
        try {
            std::rethrow_exception(failed);
        } catch (const db::DbError& e) {
            why = QStringLiteral("%1 (%2) in: %3").arg(e.message()).arg(e.code()).arg(e.sql());
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        }
        QFAIL(qPrintable(QStringLiteral("the upgrade stopped while the stations saved: ") + why));
    }

    QVERIFY2(race.refused == 0, qPrintable(race.summary()));
    QCOMPARE(result.applied.size(), SchemaUpgrade::steps().size());
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from cliente")).toInt(), clientsBefore + stations * 10);
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from caixas where usuario >= 1000")).toInt(), stations * 5);
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from (select carteira from cliente group by carteira "
                                      "having count(*) > 1) d")).toInt(), 0);
    QVERIFY(journalGap(*c).isEmpty());
    TestDb reference(QStringLiteral("upgrade_ref2"));
    auto ref = reference.connect();
    QCOMPARE(differences(definition(*ref), definition(*c)), QString());
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
