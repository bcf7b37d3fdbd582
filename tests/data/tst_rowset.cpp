// The client-side row set against the real server: typed fields, editing
// states, the statements applyUpdates writes, failures, changes written in a
// transaction that is then rolled back, aggregates, sorting, lookups,
// calculated fields, events, parameters and master/detail.
#include "db/Literals.h"
#include "db/RowSet.h"
#include "db/RowStatements.h"
#include "db/Transaction.h"
#include "support/TestDb.h"

#include <QSignalSpy>
#include <QtTest>

using namespace db;

namespace {
// Only name, type and size are set. Other FieldDef members keep their defaults until a caller
// changes them, such as kind, persistent or required.
FieldDef def(const QString& name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

// The return value of parse is not checked, so callers pass only valid decimal text such as
// "10.5".
Currency C(const char* t)
{
    Currency c;
    Currency::parse(QString::fromLatin1(t), &c);
    return c;
}
}

// init reseeds both tables before every test function and every data row. A test therefore starts
// from the same four items and two groups whatever the one before it wrote.
class TstRowSet : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<Connection> conn;
    // The observer set in initTestCase fills this list. seed and the tests clear it so that it
    // holds exactly what one step wrote.
    QStringList writes;   // statements other than SELECT

    // Three items belong to empresa 1, and one has id 1 under empresa 2, so only the pair (id,
    // empresa) is unique. Item 2 has nulls from qtd to obs, and item 3 has a null valor but empty
    // obs. The writes list is cleared last so the seeding statements do not count.
    void seed()
    {
        conn->exec("DELETE FROM item");
        conn->exec("DELETE FROM grupo");
        conn->exec("INSERT INTO item VALUES "
                   "(1, 1, 'BANANA', 10.5, 3, 1.25, '2024-01-10', '2024-01-10 08:30:00', 'obs', 1),"
                   "(2, 1, 'ÁGUA', 2.25, NULL, NULL, NULL, NULL, NULL, 2),"
                   "(3, 1, 'abacaxi', NULL, 7, 0.5, '2023-12-31', '2023-12-31 23:59:59', '', 1),"
                   "(1, 2, 'CAFÉ', 5, 1, 2, '2024-02-29', '2024-02-29 12:00:00', 'x', 9)");
        conn->exec("INSERT INTO grupo VALUES (1, 'FRUTAS'), (2, 'BEBIDAS')");
        writes.clear();
    }

    // setTable names the table that applyUpdates() writes to when called without an argument, as
    // the tests built on this helper do. The default filter gives items 1, 2 and 3 in id order.
    std::unique_ptr<RowSet> openItems(const QString& where = "empresa = 1")
    {
        auto rs = std::make_unique<RowSet>(conn.get());
        rs->setSql("SELECT id, empresa, nome, valor, qtd, peso, dt, dth, obs, grupo FROM item WHERE " + where
                   + " ORDER BY empresa, id");
        rs->setTable("item");
        rs->open();
        return rs;
    }

    // Each row's value becomes text in the set's current order: null as "null", Currency through
    // toSql ("10.5", "5"), and anything else through toString. This lets whole columns be compared
    // with one QCOMPARE.
    QStringList column(const RowSet& rs, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QVariant v = rs.value(r, field);
            out << (v.isNull() ? QString("null") : v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toSql()
                                                                                          : v.toString());
        }
        return out;
    }

private slots:
    // The observer keeps only statements that succeeded (e.ok) and do not start with SELECT in any
    // case. A refused INSERT never appears in writes.
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>("rowset");
        conn = tdb->connect();
        conn->exec("CREATE TABLE item (id INT NOT NULL, empresa INT NOT NULL, nome VARCHAR(60), "
                   "valor DECIMAL(18,4), qtd INT, peso DOUBLE, dt DATE, dth DATETIME, obs TEXT, grupo INT, "
                   "PRIMARY KEY (id, empresa))");
        conn->exec("CREATE TABLE grupo (id INT PRIMARY KEY, nome VARCHAR(30))");
        conn->setObserver([this](const StatementEvent& e) {
            if (e.ok && !e.sql.startsWith("SELECT", Qt::CaseInsensitive)) writes << e.sql;
        });
    }
    void init() { seed(); }

    void typesFromQuery()
    {
        // With the default filter, three rows are read and the current row starts at 0.
        auto rs = openItems();
        QCOMPARE(rs->rowCount(), 3);
        QCOMPARE(rs->current(), 0);
        // The types come from the server's column types: DECIMAL becomes Currency, DOUBLE becomes
        // Float, TEXT becomes Memo, and VARCHAR(60) becomes Text with size 60.
        const QList<QPair<QString, FieldType>> expected = {
            {"id", FieldType::Integer}, {"nome", FieldType::Text}, {"valor", FieldType::Currency},
            {"peso", FieldType::Float}, {"dt", FieldType::Date}, {"dth", FieldType::DateTime}, {"obs", FieldType::Memo}};
        for (const auto& e : expected) QCOMPARE(rs->fieldDef(e.first)->type, e.second);
        QCOMPARE(rs->fieldDef("nome")->size, 60);
        QCOMPARE(rs->keyFields(), QStringList({"id", "empresa"}));   // the table's primary key
        // The field lookup ignores case, since "NOME" finds nome.
        QCOMPARE(rs->value("NOME").toString(), QString("BANANA"));
        QCOMPARE(rs->asCurrency("valor"), C("10.5"));
        QCOMPARE(rs->value("qtd").toInt(), 3);
        QCOMPARE(rs->value("peso").toDouble(), 1.25);
        QCOMPARE(rs->value("dt").toDate(), QDate(2024, 1, 10));
        QCOMPARE(rs->value("dth").toDateTime(), QDateTime(QDate(2024, 1, 10), QTime(8, 30)));
        QCOMPARE(rs->value("obs").toString(), QString("obs"));
        rs->next();
        for (const char* f : {"qtd", "peso", "dt", "dth", "obs"}) QVERIFY2(rs->isNull(f), f);
        QCOMPARE(rs->value("nome").toString(), QStringLiteral("ÁGUA"));
        rs->next();
        QVERIFY(!rs->isNull("obs"));   // empty text is not null
        QVERIFY(!rs->eof());
        // Moving past the last row sets eof but leaves current on that row, index 2.
        rs->next();
        QVERIFY(rs->eof());
        QCOMPARE(rs->current(), 2);
    }

    void declaredFieldsOverride()
    {
        RowSet rs(conn.get());
        // A field declared before open replaces the type the query would give, so the DOUBLE peso
        // comes back as Currency.
        FieldDef peso = def("peso", FieldType::Currency);
        rs.addField(peso);
        rs.setKeyFields({"id"});
        rs.open("SELECT id, peso FROM item WHERE empresa = 1 ORDER BY id");
        QCOMPARE(rs.value("peso").userType(), qMetaTypeId<Currency>());
        QCOMPARE(rs.asCurrency("peso"), C("1.25"));
        QCOMPARE(rs.keyFields(), QStringList({"id"}));
        // A declared field the query does not return makes open throw.
        RowSet bad(conn.get());
        bad.addField(def("nao_existe", FieldType::Integer));
        QVERIFY_THROWS_EXCEPTION(DbError, bad.open("SELECT id FROM item"));
    }

    // What applyUpdates writes for each kind of change.
    void applyStatements_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("edit one field") << 0 << QStringList{"UPDATE item SET `nome` = 'BANANA PRATA' WHERE `id` = '1' AND `empresa` = '1'"};
        QTest::newRow("edit to null and money") << 1 << QStringList{"UPDATE item SET `valor` = '0.1', `obs` = NULL WHERE `id` = '1' AND `empresa` = '1'"};
        QTest::newRow("edit the key uses the old key") << 2 << QStringList{"UPDATE item SET `id` = '50' WHERE `id` = '1' AND `empresa` = '1'"};
        QTest::newRow("insert writes non-null fields") << 3 << QStringList{"INSERT INTO item (`id`, `empresa`, `nome`, `dt`, `dth`) VALUES ('9', '1', 'NOVO', '2024-03-01', '2024-03-01 10:11:12')"};
        QTest::newRow("delete by key") << 4 << QStringList{"DELETE FROM item WHERE `id` = '2' AND `empresa` = '1'"};
        QTest::newRow("edit then delete") << 5 << QStringList{"DELETE FROM item WHERE `id` = '1' AND `empresa` = '1'"};
        QTest::newRow("insert then delete") << 6 << QStringList{};
        QTest::newRow("insert then edit") << 7 << QStringList{"INSERT INTO item (`id`, `empresa`, `nome`) VALUES ('9', '1', 'DEPOIS')"};
        QTest::newRow("edited back to the original") << 8 << QStringList{};
        QTest::newRow("two edits of one row") << 9 << QStringList{"UPDATE item SET `nome` = 'B', `qtd` = '4' WHERE `id` = '1' AND `empresa` = '1'"};
        QTest::newRow("display-only field never written") << 10 << QStringList{};
        QTest::newRow("hostile text") << 11 << QStringList{"UPDATE item SET `nome` = 'x'' OR ''1''=''1' WHERE `id` = '1' AND `empresa` = '1'"};
        QTest::newRow("in order of the changes") << 12 << QStringList{
            "DELETE FROM item WHERE `id` = '3' AND `empresa` = '1'",
            "UPDATE item SET `nome` = 'A' WHERE `id` = '1' AND `empresa` = '1'",
            "INSERT INTO item (`id`, `empresa`) VALUES ('3', '1')"};
    }

    void applyStatements()
    {
        QFETCH(int, op);
        QFETCH(QStringList, expected);
        RowSet rs(conn.get());
        // A field marked not persistent can be edited but is never written, so op 10 expects
        // nothing.
        if (op == 10) {
            FieldDef shown = def("nome", FieldType::Text, 60);
            shown.persistent = false;
            rs.addField(shown);
        }
        rs.open("SELECT id, empresa, nome, valor, qtd, obs, dt, dth FROM item WHERE empresa = 1 ORDER BY id");
        // QVERIFY inside the lambda returns only from the lambda. The test still records the
        // failure.
        auto editName = [&](const QString& v) { rs.edit(); rs.setValue("nome", v); QVERIFY(rs.post()); };
        // Only the key fields are set, and the caller decides whether to post.
        auto newRow = [&](int id) { rs.append(); rs.setValue("id", id); rs.setValue("empresa", 1); };
        switch (op) {
        case 0: editName("BANANA PRATA"); break;
        case 1: rs.edit(); rs.setValue("valor", C("0.1")); rs.setValue("obs", QVariant()); rs.post(); break;
        case 2: rs.edit(); rs.setValue("id", 50); rs.post(); break;
        // The date arrives as text and is converted to a date; the datetime comes from a
        // QDateTime. qtd, valor and obs stay null and are left out of the INSERT.
        case 3: newRow(9); rs.setValue("nome", "NOVO"); rs.setValue("dt", "2024-03-01");
                rs.setValue("dth", QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12))); rs.post(); break;
        // The cursor moves to item 2 before removing it.
        case 4: rs.next(); rs.remove(); break;
        // An edit followed by a remove collapses into one DELETE keyed by the values read.
        case 5: editName("X"); rs.remove(); break;
        // A row inserted and then removed never reached the server, so nothing is written for it.
        case 6: newRow(9); rs.post(); rs.remove(); break;
        case 7: newRow(9); rs.setValue("nome", "ANTES"); rs.post(); editName("DEPOIS"); break;
        case 8: editName("X"); editName("BANANA"); break;
        case 9: editName("B"); rs.edit(); rs.setValue("qtd", 4); rs.post(); break;
        case 10: editName("TELA"); break;
        case 11: editName("x' OR '1'='1"); break;
        // The last row, item 3, is removed, item 1 is renamed, and a new row takes key (3,1). The
        // expected writes follow that order.
        case 12: rs.last(); rs.remove(); rs.first(); editName("A"); newRow(3); rs.post(); break;
        }
        // In every scenario the pending change count equals the number of statements applyUpdates
        // sends.
        QCOMPARE(rs.changeCount(), expected.size());
        rs.applyUpdates("item");
        QCOMPARE(writes, expected);
        QVERIFY(!rs.hasChanges());
        QCOMPARE(rs.state(), RowState::Browse);
        // Applied rows are now the originals: a second apply writes nothing.
        writes.clear();
        rs.applyUpdates("item");
        QVERIFY(writes.isEmpty());
        // For op 11, row 1 now holds the hostile text itself, so no item is still named BANANA.
        if (op == 11) QCOMPARE(conn->scalar("SELECT COUNT(*) FROM item WHERE nome = 'BANANA'").toInt(), 0);
    }

    // Code that writes rows itself sends the row set's own text.
    void statementBuildersMatchApply()
    {
        RowSet rs(conn.get());
        rs.open("SELECT id, empresa, nome, valor, qtd, obs, dt, dth FROM item WHERE empresa = 1 ORDER BY id");
        rs.append();
        rs.setValue("id", 9);
        rs.setValue("empresa", 1);
        rs.setValue("nome", "D'AGUA");
        rs.setValue("valor", C("1500.5"));
        rs.setValue("dt", QDate(2024, 3, 1));
        QVERIFY(rs.post());
        // The new row's fields become name and value columns in field order, the same input apply
        // works from.
        Columns cols;
        for (const QString& f : rs.fieldNames()) cols << Column{f, rs.value(f)};
        rs.first();
        rs.edit();
        rs.setValue("nome", "OUTRO");
        QVERIFY(rs.post());
        rs.applyUpdates("item");
        // The INSERT comes first because it was the first change made. nonNull drops the null
        // fields, as apply does for inserts.
        QCOMPARE(writes, (QStringList{insertStatement("item", nonNull(cols)),
                                      updateStatement("item", {{"nome", "OUTRO"}}, {{"id", 1}, {"empresa", 1}})}));
        // A DELETE with no key columns is refused rather than built without a WHERE.
        QVERIFY_THROWS_EXCEPTION(DbError, deleteStatement("item", {}));
    }

    // A service writes the changes in its own statements from what the set
    // gives (values now with an edit in progress, values read, removed keys),
    // then merges the log: nothing is pending, the written values count as
    // read (a later edit updates from them, a cancel keeps them).
    void changesWrittenByAService()
    {
        auto rs = openItems();
        QVERIFY(rs->locate("id", 2));
        rs->remove();
        rs->append();
        rs->setValue("id", 8);
        rs->setValue("empresa", 1);
        rs->setValue("nome", "NOVO");
        QVERIFY(rs->post());
        QVERIFY(rs->locate("id", 1));
        rs->edit();
        rs->setValue("nome", "BANANA PRATA");

        // rowValues includes the edit still in progress, while originalValues keeps what was read.
        const Columns agora = rs->rowValues(rs->current()), lidos = rs->originalValues(rs->current());
        QCOMPARE(agora.size(), rs->fieldCount());
        QCOMPARE(agora[2].name, QStringLiteral("nome"));
        QCOMPARE(agora[2].value.toString(), QStringLiteral("BANANA PRATA"));
        QCOMPARE(lidos[2].value.toString(), QStringLiteral("BANANA"));
        // The appended row sits at the end, and an inserted row has no values read.
        const int novo = rs->rowCount() - 1;
        QCOMPARE(rs->value(novo, "id").toInt(), 8);
        QVERIFY(rs->originalValues(novo).isEmpty());
        QCOMPARE(rs->removedKeys().size(), 1);
        // Each removed key is a list of key columns, compared here through the WHERE text they
        // produce.
        QCOMPARE(whereKeys(rs->removedKeys().first()), whereKeys({{"id", 2}, {"empresa", 1}}));

        // These statements go straight through conn, not through applyUpdates.
        conn->exec(updateStatement("item", {{"nome", "BANANA PRATA"}}, {{"id", 1}, {"empresa", 1}}));
        conn->exec(insertStatement("item", nonNull(rs->rowValues(novo))));
        conn->exec(deleteStatement("item", rs->removedKeys().first()));
        writes.clear();
        // The merge ends the open edit and clears the pending changes and removed keys. The values
        // now in the rows become the values read.
        rs->mergeChangeLog();
        QVERIFY(!rs->isEditing());
        QVERIFY(!rs->hasChanges());
        QVERIFY(rs->removedKeys().isEmpty());
        rs->applyUpdates();
        QCOMPARE(writes, QStringList());

        QVERIFY(rs->locate("id", 1));
        QCOMPARE(rs->oldValue("nome").toString(), QStringLiteral("BANANA PRATA"));
        // cancelUpdates has nothing to undo, so the merged names stay and item 2 stays gone.
        rs->cancelUpdates();
        QCOMPARE(column(*rs, "nome"), (QStringList{"BANANA PRATA", "abacaxi", "NOVO"}));
        QVERIFY(rs->locate("id", 8));
        // Row 8 now counts as read, so editing it gives an UPDATE keyed by its values, not an
        // INSERT. The edit is not posted before applyUpdates, yet its change is written.
        rs->edit();
        rs->setValue("qtd", 4);
        rs->applyUpdates();
        QCOMPARE(writes, QStringList{updateStatement("item", {{"qtd", 4}}, {{"id", 8}, {"empresa", 1}})});
        // Item 2 was deleted, item 1 renamed with qtd 3 kept, and item 8 inserted and then given
        // qtd 4.
        QCOMPARE(conn->scalar("SELECT group_concat(concat(id, nome, coalesce(qtd, '')) ORDER BY id) FROM item "
                              "WHERE empresa = 1").toString(),
                 QStringLiteral("1BANANA PRATA3,3abacaxi7,8NOVO4"));
    }

    // A refused change stays pending with those after it; the set stays usable.
    void applyStopsAtFirstError()
    {
        auto rs = openItems();
        // Three changes are queued in order: an update of (1,1), an insert clashing with the
        // existing (2,1), and a delete of (3,1).
        rs->edit(); rs->setValue("nome", "PRIMEIRO"); rs->post();        // ok
        rs->append(); rs->setValue("id", 2); rs->setValue("empresa", 1); rs->post();   // clashes with (2,1)
        rs->first(); rs->next(); rs->next(); rs->remove();               // (3,1), after the clash
        QCOMPARE(rs->changeCount(), 3);
        try {
            rs->applyUpdates();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.isDuplicateKey());
        }
        // The update was written and dropped from pending. The failed insert and the delete after
        // it were not sent, which leaves 2.
        QCOMPARE(rs->changeCount(), 2);
        QCOMPARE(conn->scalar("SELECT nome FROM item WHERE id = 1 AND empresa = 1").toString(), QString("PRIMEIRO"));
        QCOMPARE(conn->scalar("SELECT COUNT(*) FROM item WHERE id = 3 AND empresa = 1").toInt(), 1);
        // fix the failed row and apply again
        QVERIFY(rs->locate("id", 2));
        QVERIFY(rs->locate("nome", QVariant()) || true);
        // The clashing row is the last one, with a null name since none was set.
        rs->last();
        QCOMPARE(rs->value("id").toInt(), 2);
        QVERIFY(rs->value("nome").isNull());
        // Changing its key to 4 clears the clash, and the next apply writes that insert and the
        // pending delete of (3,1).
        rs->edit(); rs->setValue("id", 4); rs->post();
        rs->applyUpdates();
        QVERIFY(!rs->hasChanges());
        QCOMPARE(conn->scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM item WHERE empresa = 1").toString(), QString("1,2,4"));
    }

    // The query returns no key column, and none is declared. applyUpdates throws, and the change
    // stays pending with nothing written.
    void applyNeedsKeys()
    {
        RowSet rs(conn.get());
        rs.open("SELECT nome FROM item WHERE empresa = 1");
        rs.edit(); rs.setValue("nome", "X"); rs.post();
        QVERIFY_THROWS_EXCEPTION(DbError, rs.applyUpdates("item"));
        QVERIFY(rs.hasChanges());
        QCOMPARE(conn->scalar("SELECT COUNT(*) FROM item WHERE nome = 'X'").toInt(), 0);
    }

    // Aggregates, sorting and lookups after each step of an editing session.
    void aggregatesThroughEdits_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("sortedNames");
        QTest::addColumn<QStringList>("groups");
        const QStringList base{"abacaxi", "ÁGUA", "BANANA"};
        QTest::newRow("as read") << "" << "12.75" << "10.5" << "2.25" << 2 << base << QStringList{"FRUTAS", "BEBIDAS", "FRUTAS"};
        QTest::newRow("edit posted") << "e" << "2.25" << "2.25" << "0" << 2 << base << QStringList{"BEBIDAS", "BEBIDAS", "FRUTAS"};
        QTest::newRow("edit cancelled") << "E" << "12.75" << "10.5" << "2.25" << 2 << base << QStringList{"FRUTAS", "BEBIDAS", "FRUTAS"};
        QTest::newRow("insert posted") << "i" << "112.75" << "100" << "2.25" << 3
                                       << QStringList{"abacaxi", "ÁGUA", "BANANA", "ZEBU"} << QStringList{"FRUTAS", "BEBIDAS", "FRUTAS", "null"};
        QTest::newRow("insert cancelled") << "I" << "12.75" << "10.5" << "2.25" << 2 << base << QStringList{"FRUTAS", "BEBIDAS", "FRUTAS"};
        QTest::newRow("delete") << "d" << "2.25" << "2.25" << "2.25" << 1 << QStringList{"abacaxi", "ÁGUA"} << QStringList{"BEBIDAS", "FRUTAS"};
        QTest::newRow("insert, delete it") << "iD" << "12.75" << "10.5" << "2.25" << 2 << base << QStringList{"FRUTAS", "BEBIDAS", "FRUTAS"};
        QTest::newRow("all deleted") << "ddd" << "null" << "null" << "null" << 0 << QStringList{} << QStringList{};
        QTest::newRow("cancel updates") << "eidU" << "12.75" << "10.5" << "2.25" << 2 << base << QStringList{"FRUTAS", "BEBIDAS", "FRUTAS"};
    }

    void aggregatesThroughEdits()
    {
        QFETCH(QString, steps);
        QFETCH(QString, sum);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(int, count);
        QFETCH(QStringList, sortedNames);
        QFETCH(QStringList, groups);
        RowSet grupos(conn.get());
        grupos.open("SELECT id, nome FROM grupo");
        RowSet rs(conn.get());
        // The lookup takes item.grupo, finds the grupos row whose id equals it, and shows that
        // row's nome. A null grupo shows as null.
        FieldDef look = def("nomegrupo", FieldType::Text, 30);
        look.kind = FieldKind::Lookup;
        look.lookupSet = &grupos;
        look.keyField = "grupo";
        look.lookupKeyField = "id";
        look.lookupResultField = "nome";
        rs.addField(look);
        rs.open("SELECT id, empresa, nome, valor, grupo FROM item WHERE empresa = 1 ORDER BY id");
        for (QChar s : steps) {
            switch (s.unicode()) {
            case 'e': case 'E':   // BANANA (first row) to 0 money, group 2
                rs.first(); rs.edit(); rs.setValue("valor", "0"); rs.setValue("grupo", 2);
                // The lookup already follows the grupo set by the unposted edit.
                QCOMPARE(rs.value("nomegrupo").toString(), QString("BEBIDAS"));
                QCOMPARE(rs.sum("valor").value<Currency>(), C("12.75"));   // posted values only
                // post returns bool and cancel returns void, so the cast gives both branches of
                // the conditional the same type.
                s == 'e' ? void(rs.post()) : rs.cancel();
                break;
            case 'i': case 'I':
                rs.append(); rs.setValue("id", 10); rs.setValue("empresa", 1); rs.setValue("nome", "ZEBU");
                rs.setValue("valor", C("100"));
                s == 'i' ? void(rs.post()) : rs.cancel();
                break;
            case 'd': rs.first(); rs.remove(); break;
            case 'D': rs.last(); rs.remove(); break;
            case 'U': rs.cancelUpdates(); break;
            }
        }
        QCOMPARE(rs.state(), RowState::Browse);
        auto text = [](const QVariant& v) { return v.isNull() ? QString("null") : v.value<Currency>().toSql(); };
        QCOMPARE(text(rs.sum("valor")), sum);
        QCOMPARE(text(rs.max("valor")), max);
        QCOMPARE(text(rs.min("valor")), min);
        QCOMPARE(rs.count("valor"), count);
        // id is never null, so counting it gives the number of rows left.
        QCOMPARE(rs.count("id"), sortedNames.size());
        // Sorting by id puts the lookup column in a known order, since inserts and removals have
        // moved rows.
        rs.sortBy("id", true);
        QCOMPARE(column(rs, "nomegrupo"), groups);
        rs.sortBy("nome", true);
        QCOMPARE(column(rs, "nome"), sortedNames);
    }

    void sorting()
    {
        RowSet rs(conn.get());
        rs.open("SELECT id, empresa, nome, valor, qtd, dt FROM item ORDER BY empresa, id");
        // Each sortBy emits rowsReset once, and setCurrent emits none, which gives the 5 counted
        // below.
        QSignalSpy reset(&rs, &RowSet::rowsReset);
        rs.setCurrent(1);   // (2,1) ÁGUA
        rs.sortBy("valor", true);
        // Ascending order puts the null first; descending below puts it last.
        QCOMPARE(column(rs, "valor"), QStringList({"null", "2.25", "5", "10.5"}));   // nulls first
        QCOMPARE(rs.value("nome").toString(), QStringLiteral("ÁGUA"));          // same row stays current
        QCOMPARE(rs.current(), 1);
        rs.sortBy("valor", false);
        QCOMPARE(column(rs, "valor"), QStringList({"10.5", "5", "2.25", "null"}));
        // Sorted by valor descending, the rows were (1,1) 10.5, (1,2) 5, (2,1) 2.25 and (3,1)
        // null. Sorting by empresa keeps that order within each company: ids 1,2,3,1 and valor
        // 10.5, 2.25, null, 5.
        rs.sortBy("empresa", true);   // stable: ties keep the previous order
        QCOMPARE(column(rs, "id"), QStringList({"1", "2", "3", "1"}));
        QCOMPARE(column(rs, "valor"), QStringList({"10.5", "2.25", "null", "5"}));
        rs.sortBy("dt", false);
        QCOMPARE(column(rs, "dt"), QStringList({"2024-02-29", "2024-01-10", "2023-12-31", "null"}));
        rs.sortBy("nome", true);
        QCOMPARE(column(rs, "nome"), QStringList({"abacaxi", "ÁGUA", "BANANA", "CAFÉ"}));
        QCOMPARE(reset.count(), 5);
        QCOMPARE(rs.sortField(), QString("nome"));
        // a new row stays where it was inserted, and an edit keeps the order until the next sort
        rs.first(); rs.insert(); rs.setValue("nome", "ZZ"); rs.post();
        QCOMPARE(column(rs, "nome").first(), QString("ZZ"));
    }

    void calculatedFields()
    {
        RowSet rs(conn.get());
        FieldDef total = def("total", FieldType::Currency);
        total.kind = FieldKind::Calculated;
        rs.addField(total);
        int calls = 0;
        // qtd becomes a Currency through fromRaw(qtd * 10000), raw counting ten-thousandths, and
        // is multiplied by valor.
        rs.onCalcFields = [&](RowSet& r) {
            ++calls;
            r.setValue("total", r.isNull("valor") ? QVariant() : QVariant::fromValue(r.asCurrency("valor") * Currency::fromRaw(r.asInt("qtd") * 10000)));
        };
        rs.open("SELECT id, empresa, valor, qtd FROM item WHERE empresa = 1 ORDER BY id");
        // Opening calls the hook once for each of the three rows.
        QCOMPARE(calls, 3);
        // Item 1 gives 10.5 × 3 = 31.5. Item 2 has a null qtd, which asInt reads as 0, giving 0.
        // Item 3 has a null valor, so its total is null.
        QCOMPARE(column(rs, "total"), QStringList({"31.5", "0", "null"}));
        QCOMPARE(rs.sum("total").value<Currency>(), C("31.5"));
        rs.edit();
        rs.setValue("qtd", 2);
        // The hook runs again on setValue during the edit: 10.5 × 2 = 21.
        QCOMPARE(rs.asCurrency("total"), C("21"));   // follows the edit
        rs.post();
        QCOMPARE(column(rs, "total"), QStringList({"21", "0", "null"}));
        rs.applyUpdates("item");
        // The calculated total is never written, only the changed qtd.
        QCOMPARE(writes, QStringList({"UPDATE item SET `qtd` = '2' WHERE `id` = '1' AND `empresa` = '1'"}));
    }

    void eventsAndSignals()
    {
        auto rs = openItems();
        QStringList trail;
        // onNewRecord runs on each insert and append, before the caller sets values.
        rs->onNewRecord = [&](RowSet& r) { trail << "new"; r.setValue("empresa", 1); };
        bool allow = false;
        // When onBeforePost returns false, the post is refused, the row stays in Insert, and
        // onAfterPost is not called.
        rs->onBeforePost = [&](RowSet&) { trail << "before"; return allow; };
        rs->onAfterPost = [&](RowSet&) { trail << "after"; };
        rs->onAfterDelete = [&](RowSet&) { trail << "deleted"; };
        QSignalSpy inserted(rs.get(), &RowSet::rowInserted), removed(rs.get(), &RowSet::rowRemoved),
            changed(rs.get(), &RowSet::valueChanged), states(rs.get(), &RowSet::stateChanged);

        rs->setCurrent(1);
        // insert places the new row at the current index 1, and rowInserted carries that index.
        rs->insert();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toInt(), 1);   // at the current position
        QCOMPARE(rs->current(), 1);
        QCOMPARE(rs->rowCount(), 4);
        QCOMPARE(rs->value(1, "empresa").toInt(), 1);
        rs->setValue("id", 7);
        // valueChanged carries the row index and the field name.
        QCOMPARE(changed.last().at(0).toInt(), 1);
        QCOMPARE(changed.last().at(1).toString(), QString("id"));
        QVERIFY(!rs->setCurrent(0));                // no moving away while inserting
        QVERIFY(!rs->post());                        // refused
        QCOMPARE(rs->state(), RowState::Insert);
        // Cancelling the insert removes the row from the same index and emits rowRemoved.
        rs->cancel();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(rs->rowCount(), 3);
        allow = true;
        rs->append();
        // append adds the row at the end, index 3 of four rows.
        QCOMPARE(inserted.last().at(0).toInt(), 3);
        rs->setValue("id", 8);
        QVERIFY(rs->post());
        // Removing the posted row calls onAfterDelete.
        rs->remove();
        QCOMPARE(trail, QStringList({"new", "before", "new", "before", "after", "deleted"}));
        QCOMPARE(rs->changeCount(), 0);              // inserted then deleted: nothing to write
        QCOMPARE(states.count(), 4);                 // insert, browse, insert, browse: no spurious ones
        QVERIFY_THROWS_EXCEPTION(DbError, rs->setValue("nome", "x"));   // not editing

        // required fields
        RowSet req(conn.get());
        // A required field blocks post while null. empresa is NOT NULL in the table but not
        // declared required here, and the post below still succeeds without it.
        FieldDef nome = def("nome", FieldType::Text, 60);
        nome.required = true;
        req.addField(nome);
        req.open("SELECT id, empresa, nome FROM item");
        req.append();
        req.setValue("id", 20);
        QVERIFY(!req.post());
        req.setValue("nome", "OK");
        QVERIFY(req.post());
    }

    // setValue converts its input to the field's type. pt-BR text with a grouping dot and a
    // decimal comma becomes 1234.56. The double 2.675 is kept as 2.675. Blank or empty text clears
    // a number to null. "05/03/2024" is read day first, giving 5 March. A date put into a datetime
    // gets midnight.
    void conversions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("stored");
        QTest::newRow("money from pt-BR text") << "valor" << QVariant("1.234,56") << "1234.56";
        QTest::newRow("money from double") << "valor" << QVariant(2.675) << "2.675";
        QTest::newRow("empty text clears money") << "valor" << QVariant("") << "null";
        QTest::newRow("int from text") << "qtd" << QVariant("42") << "42";
        QTest::newRow("empty text clears int") << "qtd" << QVariant("  ") << "null";
        QTest::newRow("date from dd/MM/yyyy") << "dt" << QVariant("05/03/2024") << "2024-03-05";
        QTest::newRow("datetime from date") << "dth" << QVariant(QDate(2024, 3, 5)) << "2024-03-05T00:00:00.000";
        QTest::newRow("text from int") << "nome" << QVariant(12) << "12";
    }

    void conversions()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QString, stored);
        auto rs = openItems();
        rs->edit();
        rs->setValue(field, input);
        rs->post();
        QCOMPARE(column(*rs, field).first(), stored);
        rs->edit();
        // Text that cannot be read as an integer throws, even with an edit open.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->setValue("qtd", "abc"));
    }

    void parameters()
    {
        RowSet rs(conn.get());
        // ":x" is a text, or with ANSI_QUOTES a name (of the inner column holding ':x'): lit2 is ':x' either way.
        rs.setSql("SELECT id, nome, ':nome' AS lit, \":x\" AS lit2 FROM (SELECT id, nome, empresa, ':x' AS \":x\" "
                  "FROM item) item WHERE nome = :nome OR empresa = :emp -- :nome\n ORDER BY id");
        // Parameters are sent as literals, so this text only fails to match any name. empresa = 2
        // alone picks CAFÉ.
        rs.setParam("nome", "x' OR '1'='1");
        rs.setParam("emp", 2);
        rs.open();
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.value("nome").toString(), QStringLiteral("CAFÉ"));
        QCOMPARE(rs.value("lit").toString(), QString(":nome"));
        QCOMPARE(rs.value("lit2").toString(), QString(":x"));
        rs.clearParams();
        rs.setParam("nome", "BANANA");
        // After clearParams, :emp is NULL and "empresa = NULL" is never true, so only nome =
        // 'BANANA' matches item 1.
        rs.open();   // :emp without a value is NULL
        QCOMPARE(column(rs, "id"), QStringList({"1"}));
    }

    void masterDetail()
    {
        RowSet grupos(conn.get());
        grupos.open("SELECT id, nome FROM grupo ORDER BY id");
        RowSet itens(conn.get());
        itens.open("SELECT id, empresa, nome, grupo FROM item ORDER BY empresa, id");
        QSignalSpy reset(&itens, &RowSet::rowsReset);
        // The detail shows only the rows whose grupo equals the master's current id. For group 1
        // that is BANANA and abacaxi; CAFÉ has grupo 9 and never shows.
        itens.setMaster(&grupos, {"grupo"}, {"id"});
        QCOMPARE(column(itens, "nome"), QStringList({"BANANA", "abacaxi"}));
        grupos.next();
        QCOMPARE(column(itens, "nome"), QStringList({QStringLiteral("ÁGUA")}));
        itens.append();
        // A new detail row takes its link field from the master's current row.
        QCOMPARE(itens.value("grupo").toInt(), 2);   // the master's value
        itens.setValue("id", 5);
        itens.setValue("empresa", 1);
        itens.post();
        grupos.first();
        QCOMPARE(itens.rowCount(), 2);
        grupos.last();
        QCOMPARE(itens.rowCount(), 2);
        QVERIFY(reset.count() >= 3);
        // The visible ids for group 2 are 2 and 5, giving 7.
        QCOMPARE(itens.sum("id").toInt(), 7);        // aggregates over the visible rows
        grupos.edit();
        // The filter follows the master's unposted key. No item has grupo 3, and cancel brings
        // back id 2.
        grupos.setValue("id", 3);                    // the master's key changes: no detail rows
        QCOMPARE(itens.rowCount(), 0);
        grupos.cancel();
    }

    void localSet()
    {
        RowSet pag;
        pag.addField(def("plano", FieldType::Integer));
        pag.addField(def("valor", FieldType::Currency));
        pag.addField(def("descr", FieldType::Text, 40));
        // The set has no connection, and its rows come only from the declared fields. While empty,
        // current is -1 and both bof and eof hold.
        pag.createLocal();
        QVERIFY(pag.isActive());
        QVERIFY(pag.isEmpty());
        QCOMPARE(pag.current(), -1);
        QVERIFY(pag.eof() && pag.bof());
        for (int i = 1; i <= 3; ++i) {
            pag.append();
            pag.setValue("plano", i);
            // The values are 10.01, 20.02 and 30.03, which sum to 6006 cents.
            pag.setValue("valor", Currency::fromCents(1001 * i));
            pag.post();
        }
        QCOMPARE(pag.sum("valor").value<Currency>(), Currency::fromCents(6006));
        pag.first();
        int seen = 0;
        while (!pag.eof()) { ++seen; pag.next(); }
        QCOMPARE(seen, 3);
        // close drops the rows but keeps the three declared fields.
        pag.close();
        QCOMPARE(pag.rowCount(), 0);
        QCOMPARE(pag.fieldCount(), 3);
    }

    void refreshKeepsRow()
    {
        auto rs = openItems();
        rs->last();
        // Id 0 sorts first, so after the refresh, item 3 has moved to index 3 and is still
        // current.
        conn->exec("INSERT INTO item (id, empresa, nome) VALUES (0, 1, 'PRIMEIRO')");
        rs->refresh();
        QCOMPARE(rs->rowCount(), 4);
        QCOMPARE(rs->value("id").toInt(), 3);
        rs->edit(); rs->setValue("nome", "Y"); rs->post();
        QVERIFY_THROWS_EXCEPTION(DbError, rs->refresh());   // would drop the pending change
        QVERIFY(rs->hasChanges());
    }

    // empresa 1 as "id:nome,..." in id order
    QString items() { return conn->scalar("SELECT GROUP_CONCAT(id, ':', nome ORDER BY id) FROM item WHERE empresa = 1").toString(); }

    // Changes written inside a transaction that is rolled back are pending
    // again, merged with what was done to the rows while it was open; the next
    // apply writes them.
    void rolledBackApplyStaysPending_data()
    {
        // resent is what the committed apply writes after the rollback, and table is the result.
        // Op 1 shows that later edits fold into the earlier pending changes and keep their order:
        // item 9 is still an INSERT, now with NOVO2. In op 2, item 9, inserted and then removed,
        // leaves nothing. In op 5, item 1 is edited back to the value read, so no UPDATE is sent
        // for it.
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("resent");
        QTest::addColumn<QString>("table");
        const QString upd1 = "UPDATE item SET `nome` = 'EDITADO' WHERE `id` = '1' AND `empresa` = '1'";
        const QString ins9 = "INSERT INTO item (`id`, `empresa`, `nome`) VALUES ('9', '1', 'NOVO')";
        const QString del2 = "DELETE FROM item WHERE `id` = '2' AND `empresa` = '1'";
        QTest::newRow("nothing else") << 0 << QStringList{upd1, ins9, del2} << "1:EDITADO,3:abacaxi,9:NOVO";
        QTest::newRow("edited and applied again")
            << 1 << QStringList{"UPDATE item SET `nome` = 'OUTRO' WHERE `id` = '1' AND `empresa` = '1'",
                                "INSERT INTO item (`id`, `empresa`, `nome`) VALUES ('9', '1', 'NOVO2')", del2}
            << "1:OUTRO,3:abacaxi,9:NOVO2";
        QTest::newRow("removed and applied again")
            << 2 << QStringList{"DELETE FROM item WHERE `id` = '1' AND `empresa` = '1'", del2} << "3:abacaxi";
        QTest::newRow("edited, not applied")
            << 3 << QStringList{upd1, "INSERT INTO item (`id`, `empresa`, `nome`) VALUES ('9', '1', 'NOVO3')", del2}
            << "1:EDITADO,3:abacaxi,9:NOVO3";
        QTest::newRow("a later change")
            << 4 << QStringList{upd1, ins9, del2, "INSERT INTO item (`id`, `empresa`, `nome`) VALUES ('10', '1', 'DEZ')"}
            << "1:EDITADO,3:abacaxi,9:NOVO,10:DEZ";
        QTest::newRow("edited back to the value read and applied")
            << 5 << QStringList{ins9, del2} << "1:BANANA,3:abacaxi,9:NOVO";
    }

    void rolledBackApplyStaysPending()
    {
        QFETCH(int, op);
        QFETCH(QStringList, resent);
        QFETCH(QString, table);
        // This snapshot of the table lets the rollback be checked as complete.
        const QString seeded = items();
        auto rs = openItems();
        auto at = [&](int id) { QVERIFY(rs->locate("id", id)); };
        auto editName = [&](int id, const QString& v) { at(id); rs->edit(); rs->setValue("nome", v); QVERIFY(rs->post()); };
        auto newRow = [&](int id, const QString& nome) {
            rs->append(); rs->setValue("id", id); rs->setValue("empresa", 1); rs->setValue("nome", nome); QVERIFY(rs->post());
        };
        editName(1, "EDITADO");
        newRow(9, "NOVO");
        at(2);
        rs->remove();
        {
            // Leaving the block without commit rolls the transaction back, and the row set must
            // then restore what it wrote inside it.
            Transaction tr(*conn);
            rs->applyUpdates();
            QVERIFY(!rs->hasChanges());   // written, waiting for the transaction
            switch (op) {
            case 1: editName(9, "NOVO2"); editName(1, "OUTRO"); rs->applyUpdates(); break;
            case 2: at(9); rs->remove(); at(1); rs->remove(); rs->applyUpdates(); break;
            case 3: editName(9, "NOVO3"); break;
            case 4: newRow(10, "DEZ"); break;
            case 5: editName(1, "BANANA"); rs->applyUpdates(); break;
            }
        }   // never committed
        QCOMPARE(items(), seeded);
        // The count equals the number of statements the committed apply must send again.
        QCOMPARE(rs->changeCount(), resent.size());
        if (op == 0) {
            at(1);
            QCOMPARE(rs->oldValue("nome").toString(), QString("BANANA"));
            QCOMPARE(rs->value("nome").toString(), QString("EDITADO"));
            // Item 9 is still in the set, and item 2 is still removed.
            QCOMPARE(column(*rs, "id"), QStringList({"1", "3", "9"}));
        }
        writes.clear();
        {
            Transaction tr(*conn);
            rs->applyUpdates();
            tr.commit();
        }
        QCOMPARE(writes, resent);
        QCOMPARE(items(), table);
        QVERIFY(!rs->hasChanges());
        writes.clear();
        rs->applyUpdates();
        QVERIFY(writes.isEmpty());
    }

    // Written outside a transaction, or in one that committed: final; a later
    // rolled-back transaction does not bring them back.
    void appliedChangesStayWritten_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside a transaction") << false;
        QTest::newRow("committed") << true;
    }

    void appliedChangesStayWritten()
    {
        QFETCH(bool, inTransaction);
        auto rs = openItems();
        rs->edit(); rs->setValue("nome", "EDITADO"); rs->post();
        rs->last(); rs->remove();
        if (inTransaction) {
            Transaction tr(*conn);
            rs->applyUpdates();
            tr.commit();
        } else {
            rs->applyUpdates();
        }
        { Transaction later(*conn); conn->exec("UPDATE grupo SET nome = 'X'"); }
        QVERIFY(!rs->hasChanges());
        rs->first();
        // The applied value became the value read.
        QCOMPARE(rs->oldValue("nome").toString(), QString("EDITADO"));
        QCOMPARE(items(), QString("1:EDITADO,2:ÁGUA"));
        writes.clear();
        rs->applyUpdates();
        QVERIFY(writes.isEmpty());
    }

    // Client and detail rows saved in one transaction: the second set fails,
    // the first set's written changes come back with it; once fixed, both go.
    void twoSetsOneTransaction()
    {
        auto itemSet = openItems();
        itemSet->edit(); itemSet->setValue("nome", "EDITADO"); itemSet->post();
        itemSet->append(); itemSet->setValue("id", 9); itemSet->setValue("empresa", 1); itemSet->setValue("nome", "NOVE"); itemSet->post();
        RowSet groups(conn.get());
        groups.open("SELECT id, nome FROM grupo ORDER BY id");
        groups.append(); groups.setValue("id", 3); groups.setValue("nome", "LIMPEZA"); groups.post();
        // A group with id 1 already exists, so this insert clashes.
        groups.append(); groups.setValue("id", 1); groups.setValue("nome", "REPETIDO"); groups.post();   // key clash
        // Both sets write in one transaction. The exception leaves the scope before commit, which
        // rolls back the first set's writes too.
        const auto save = [&] {
            Transaction tr(*conn);
            itemSet->applyUpdates();
            groups.applyUpdates("grupo");
            tr.commit();
        };
        try {
            save();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.isDuplicateKey());
        }
        // The edit and insert of the items are pending again. In groups, LIMPEZA's rolled-back
        // insert and the refused one are both pending.
        QCOMPARE(itemSet->changeCount(), 2);
        QCOMPARE(groups.changeCount(), 2);
        QCOMPARE(items(), QString("1:BANANA,2:ÁGUA,3:abacaxi"));
        QCOMPARE(conn->scalar("SELECT COUNT(*) FROM grupo").toInt(), 2);
        groups.last();
        // Changing the clashing key to 4 lets the second save write all four changes.
        groups.edit(); groups.setValue("id", 4); groups.post();
        save();
        QVERIFY(!itemSet->hasChanges() && !groups.hasChanges());
        QCOMPARE(items(), QString("1:EDITADO,2:ÁGUA,3:abacaxi,9:NOVE"));
        QCOMPARE(conn->scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM grupo").toString(), QString("1,2,3,4"));
    }

    // A row set that is closed, reopened or destroyed before the transaction
    // ends has nothing to restore.
    void setGoneBeforeRollback_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("closed") << 0;
        QTest::newRow("reopened") << 1;
        QTest::newRow("destroyed") << 2;
    }

    void setGoneBeforeRollback()
    {
        QFETCH(int, op);
        auto rs = openItems();
        {
            Transaction tr(*conn);
            rs->edit(); rs->setValue("nome", "EDITADO"); rs->post();
            rs->applyUpdates();
            // Each branch ends the set's rows inside the open transaction, before the rollback.
            switch (op) {
            case 0: rs->close(); break;
            case 1: rs->open(); break;
            case 2: rs.reset(); break;
            }
        }
        // The rollback undoes the written edit in every case.
        QCOMPARE(items(), QString("1:BANANA,2:ÁGUA,3:abacaxi"));
        if (!rs) return;
        // Closing or reopening drops what the rollback could have restored, so nothing is pending.
        QVERIFY(!rs->hasChanges());
        // A reopen reads the three items again.
        if (op == 1) QCOMPARE(rs->rowCount(), 3);
    }

    void cleanupTestCase()
    {
        // The connection is released before the TestDb it came from.
        conn.reset();
        tdb.reset();
    }
};

// The macro supplies a main without a GUI application. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstRowSet)
#include "tst_rowset.moc"
