// max + 1 ids with retry on a key clash: two connections computing the same id,
// other errors passing straight through, the bound, and two writers racing.
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Transaction.h"
#include "support/TestDb.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace db;

// The tests share one TestDb and two connections, a and b, for the whole case. They are created in
// initTestCase, and init empties the table before each test, so every test starts with no rows.
class TstIdRetry : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<Connection> a, b;

    // insertSql leaves the literal :id placeholder in place and fixes empresa to '1'. Callers fill
    // the placeholder with QString::replace, or let insertWithNextId do it.
    QString insertSql(const QString& who) { return "INSERT INTO reg (id, empresa, quem) VALUES (:id, '1', " + Q(who) + ")"; }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>("idretry");
        a = tdb->connect();
        b = tdb->connect();
        // The key is (id, empresa), so two rows clash only when they have the same id in the same
        // empresa.
        a->exec("CREATE TABLE reg (id INT NOT NULL, empresa INT NOT NULL, quem VARCHAR(10), PRIMARY KEY (id, empresa))");
    }
    void init() { a->exec("DELETE FROM reg"); }

    // Both workstations computed id 1; the second write recomputes and gets 2.
    void clashIsRetriedWithAFreshId()
    {
        // b computes its id on the empty table, so stale is 1. a then takes id 1 first. The lambda
        // receives the attempt number starting at 1: attempt 1 reuses stale and clashes, and
        // attempt 2 recomputes to get 2.
        const qint64 stale = nextId(*b, "reg", "id", "empresa = '1'");
        QCOMPARE(insertWithNextId(*a, "reg", "id", "empresa = '1'", insertSql("A")), qint64(1));
        QList<qint64> tried;
        qint64 id = retryOnDuplicateKey([&](int n) {
            qint64 id = n == 1 ? stale : nextId(*b, "reg", "id", "empresa = '1'");
            tried << id;
            b->exec(QString(insertSql("B")).replace(":id", Q(id)));
            return id;
        });
        QCOMPARE(tried, QList<qint64>({1, 2}));
        QCOMPARE(id, qint64(2));
        QCOMPARE(a->scalar("SELECT GROUP_CONCAT(CONCAT(id, quem) ORDER BY id) FROM reg").toString(), QString("1A,2B"));
    }

    // Inside a transaction the refused statement alone is undone.
    void retryInsideATransaction()
    {
        // Row (1,1) makes the first retried insert for empresa 1 clash. Row (1,2,'OUTRA') is
        // allowed because its empresa differs. A final count of 3 means OUTRA, written before the
        // refused statement in the same transaction, was kept.
        a->exec("INSERT INTO reg VALUES (1, 1, 'X')");
        {
            Transaction tr(*b);
            b->exec("INSERT INTO reg VALUES (1, 2, 'OUTRA')");
            int calls = 0;
            retryOnDuplicateKey([&](int) {
                qint64 id = ++calls == 1 ? 1 : nextId(*b, "reg", "id", "empresa = '1'");
                b->exec(QString(insertSql("B")).replace(":id", Q(id)));
                return id;
            });
            tr.commit();
        }
        QCOMPARE(a->scalar("SELECT COUNT(*) FROM reg").toInt(), 3);
    }

    // The missing table gives an error other than a clash, so the lambda runs once. Inserting row
    // (1,1) again always clashes with code 1062, and the retry stops after 5 calls and rethrows.
    void errorsAndBound_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("expectedCalls");
        QTest::addColumn<unsigned>("code");
        QTest::newRow("other error: no retry") << "INSERT INTO nao_existe VALUES (1)" << 1 << 1146u;
        QTest::newRow("always clashing: bounded") << "INSERT INTO reg VALUES (1, 1, 'X')" << 5 << 1062u;
    }

    void errorsAndBound()
    {
        QFETCH(QString, sql);
        QFETCH(int, expectedCalls);
        QFETCH(unsigned, code);
        a->exec("INSERT INTO reg VALUES (1, 1, 'X')");
        int calls = 0;
        try {
            // calls keeps the last attempt number, so after the throw it equals the number of
            // attempts made.
            retryOnDuplicateKey([&](int n) { calls = n; return a->exec(sql); });
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.code(), code);
        }
        QCOMPARE(calls, expectedCalls);
    }

    // :id is a parameter only where it stands as one.
    void bindParam_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("bound");
        // Only a whole-word :id outside these is replaced: single- or double-quoted text,
        // backticked names and -- comments. A doubled quote and a backslash-escaped quote keep the
        // text open, and :idade is left alone.
        QTest::newRow("parameter") << "VALUES (:id, 1)" << "VALUES ('7', 1)";
        QTest::newRow("inside a text") << "VALUES (:id, 'RG:identidade 123')" << "VALUES ('7', 'RG:identidade 123')";
        QTest::newRow("exactly :id in a text") << "VALUES (:id, 'a :id b')" << "VALUES ('7', 'a :id b')";
        QTest::newRow("doubled quote in the text") << "VALUES ('it''s :id', :id)" << "VALUES ('it''s :id', '7')";
        QTest::newRow("backslash-escaped quote") << "VALUES ('a\\' :id', :id)" << "VALUES ('a\\' :id', '7')";
        QTest::newRow("double-quoted text") << "VALUES (\":id\", :id)" << "VALUES (\":id\", '7')";
        QTest::newRow("quoted name") << "SELECT `:id` FROM x WHERE id=:id" << "SELECT `:id` FROM x WHERE id='7'";
        QTest::newRow("longer word") << "VALUES (:id, :idade)" << "VALUES ('7', :idade)";
        QTest::newRow("comment") << "VALUES (:id) -- :id\n" << "VALUES ('7') -- :id\n";
    }

    void bindParam()
    {
        QFETCH(QString, sql);
        QFETCH(QString, bound);
        QCOMPARE(db::bindParam(sql, "id", Q(7)), bound);
    }

    // A value holding ":id" is stored as typed.
    void insertWithNextIdKeepsValues()
    {
        // The ':id' inside the quoted value must not be replaced when the placeholder is bound.
        QCOMPARE(insertWithNextId(*a, "reg", "id", "empresa = '1'",
                                  "INSERT INTO reg (id, empresa, quem) VALUES (:id, '1', 'RG:id 12')"), qint64(1));
        QCOMPARE(a->scalar("SELECT quem FROM reg WHERE id = 1").toString(), QString("RG:id 12"));
    }

    // Two workstations storing rows as fast as they can: every row stored once.
    void twoWritersRacing()
    {
        const int perWriter = 300;
        std::atomic<bool> failed{false};
        // A DbError is caught inside each thread and turned into a flag, because an exception
        // escaping a std::thread function ends the program.
        auto writer = [&](Connection* conn, QString who) {
            try {
                for (int i = 0; i < perWriter; ++i) insertWithNextId(*conn, "reg", "id", "empresa = '1'", insertSql(who), 50);
            } catch (const DbError& e) {
                qWarning("writer %s: %u %s", qPrintable(who), e.code(), qPrintable(e.message()));
                failed = true;
            }
        };
        std::thread t1(writer, a.get(), QString("A"));
        std::thread t2(writer, b.get(), QString("B"));
        t1.join();
        t2.join();
        QVERIFY(!failed);
        // 600 rows with 600 distinct ids and a maximum of 600 means ids 1 to 600 were used with no
        // gap and no duplicate. The final sum shows each writer stored exactly its 300 rows.
        QCOMPARE(a->scalar("SELECT COUNT(*) FROM reg").toInt(), 2 * perWriter);
        QCOMPARE(a->scalar("SELECT COUNT(DISTINCT id) FROM reg").toInt(), 2 * perWriter);
        QCOMPARE(a->scalar("SELECT MAX(id) FROM reg").toInt(), 2 * perWriter);
        QCOMPARE(a->scalar("SELECT SUM(quem = 'A') FROM reg").toInt(), perWriter);
    }

    // A unit that loses a deadlock is rolled back whole and done again; what
    // its first attempt wrote before losing does not stay.
    void deadlockRedoesTheWholeUnit()
    {
        // b locks ids 2 to 4, sets bLocked, waits 300 ms, then asks for id 1. Meanwhile c inserts
        // id 10, locks 1, then waits for 2. That deadlocks, and c, holding fewer rows, is rolled
        // back. The redo waits for b's commit, giving a,a,b,b,NOVO with a single row 10.
        a->exec("INSERT INTO reg VALUES (1, 9, 'A'), (2, 9, 'B'), (3, 9, 'C'), (4, 9, 'D')");
        auto c = tdb->connect();
        std::atomic<bool> bLocked{false};
        QString bError;
        std::thread other([&] {
            // The heavier transaction (more rows): the server takes the other one as the victim.
            try {
                Transaction tr(*b);
                b->exec("UPDATE reg SET quem = 'b' WHERE empresa = 9 AND id IN (2, 3, 4)");
                bLocked = true;
                QThread::msleep(300);
                b->exec("UPDATE reg SET quem = 'b' WHERE empresa = 9 AND id = 1");
                tr.commit();
            } catch (const DbError& e) {
                // bLocked is set here too, so the wait loop below ends even when b fails before
                // locking.
                bLocked = true;
                bError = e.message();
            }
        });
        while (!bLocked) QThread::msleep(5);
        int attempts = 0;
        const QString seen = redoUnit(*c, [&] {
            ++attempts;
            c->exec("INSERT INTO reg VALUES (10, 9, 'NOVO')");
            c->exec("UPDATE reg SET quem = 'a' WHERE empresa = 9 AND id = 1");
            c->exec("UPDATE reg SET quem = 'a' WHERE empresa = 9 AND id = 2");
            return c->scalar("SELECT GROUP_CONCAT(quem ORDER BY id) FROM reg WHERE empresa = 9").toString();
        });
        other.join();
        // bError is read only after join, so the thread's write is finished.
        QVERIFY2(bError.isEmpty(), qPrintable(bError));
        QCOMPARE(attempts, 2);
        QCOMPARE(seen, QString("a,a,b,b,NOVO"));
        QCOMPARE(a->scalar("SELECT GROUP_CONCAT(quem ORDER BY id) FROM reg WHERE empresa = 9").toString(), QString("a,a,b,b,NOVO"));
        QCOMPARE(a->scalar("SELECT COUNT(*) FROM reg WHERE id = 10").toInt(), 1);
    }

    void cleanupTestCase()
    {
        // The connections are released before the TestDb they were made from.
        a.reset();
        b.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TstIdRetry)
#include "tst_idretry.moc"
