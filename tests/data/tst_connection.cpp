// The connection against the real server: parameters, errors, the statement
// hook and observer, transactions and the forward-only query.
#include "db/Connection.h"
#include "db/Literals.h"
#include "db/Query.h"
#include "db/StatementText.h"
#include "db/Transaction.h"
#include "support/FaultProxy.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace db;

namespace {
// Records what passes the hook, and can refuse a statement after sending it.
struct RecordingHook : StatementHook {
    QStringList seen;
    int sends = 0;
    void around(Connection&, const QString& sql, const std::function<void()>& send) override
    {
        seen << sql;
        send();
        ++sends;
    }
};
}

class TstConnection : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<Connection> conn;

    int rows(Connection& c, const QString& where = "1=1")
    {
        return c.scalar("SELECT COUNT(*) FROM t WHERE " + where).toInt();
    }

private slots:
    void initTestCase()
    {
        tdb = std::make_unique<TestDb>("connection");
        conn = tdb->connect();
        conn->exec("CREATE TABLE t (id INT NOT NULL, empresa INT NOT NULL, nome VARCHAR(40), "
                   "u INT UNSIGNED, PRIMARY KEY (id, empresa)) ENGINE=InnoDB");
    }
    void init() { conn->exec("DELETE FROM t"); }

    void parameters()
    {
        Connection c;
        QCOMPARE(c.param("ConnectTimeout"), QString("60"));
        c.setParam("Password", "x");
        QVERIFY(c.params().contains("Password"));
        c.setParam("Password", "");
        QVERIFY(!c.params().contains("Password"));
    }

    // Date and time values as the server sends them, read back to the second;
    // a zero date is no date.
    void dateTimesRead_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("leap day") << "CAST('2024-02-29 23:59:59' AS DATETIME)" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        QTest::newRow("fraction") << "CAST('2024-01-05 07:08:09.123456' AS DATETIME(6))"
                                  << QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9));
        QTest::newRow("midnight") << "TIMESTAMP('2025-12-31')" << QDateTime(QDate(2025, 12, 31), QTime(0, 0));
        QTest::newRow("zero date") << "CAST('0000-00-00 00:00:00' AS DATETIME)" << QDateTime();
        QTest::newRow("null") << "CAST(NULL AS DATETIME)" << QDateTime();
    }

    void dateTimesRead()
    {
        QFETCH(QString, expression);
        QFETCH(QDateTime, value);
        const QVariant read = conn->scalar("SELECT " + expression);
        QCOMPARE(read.isNull(), !value.isValid());
        QCOMPARE(read.toDateTime(), value);
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<QString>("clerkReads");    // the start of userText()
        QTest::newRow("empty password removed: access denied") << "Password" << "" << 1045u << "Acesso negado";
        QTest::newRow("wrong password") << "Password" << "nope" << 1045u << "Acesso negado";
        QTest::newRow("unknown database") << "Database" << "nao_existe_xyz" << 1049u << "A base de dados";
        QTest::newRow("closed port") << "HostName" << "127.0.0.1:1" << 2002u << "Não foi possível conectar";
    }

    void openErrors()
    {
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(unsigned, code);
        QFETCH(QString, clerkReads);
        Connection c;
        tdb->configure(c);
        c.setParam("ConnectTimeout", "5");
        c.setParam(param, value);
        try {
            c.open();
            QFAIL("opened");
        } catch (const DbError& e) {
            // 2002 and 2003 are both "cannot connect", depending on the library version
            if (code == 2002u) QVERIFY2(e.code() == 2002u || e.code() == 2003u, qPrintable(e.message()));
            else QCOMPARE(e.code(), code);
            // Portuguese first, the server's own words as the detail.
            QVERIFY2(e.userText().startsWith(clerkReads), qPrintable(e.userText()));
            QVERIFY(e.userText().endsWith(QStringLiteral("Detalhe: ") + e.message()));
        }
        QVERIFY(!c.isOpen());
    }

    void session()
    {
        QCOMPARE(conn->scalar("SELECT @@session.tx_isolation").toString(), QString("READ-COMMITTED"));
        QCOMPARE(conn->scalar("SELECT @@character_set_connection").toString(), QString("utf8mb4"));
        // A client character set in the parameters does not mangle text.
        Connection latin;
        tdb->configure(latin);
        latin.setParam("ServerCharSet", "latin1");
        latin.open();
        latin.exec("INSERT INTO t (id, empresa, nome) VALUES (1, 1, 'AÇÃO 😀')");
        QCOMPARE(conn->scalar("SELECT nome FROM t WHERE id = 1").toString(), QStringLiteral("AÇÃO 😀"));
        QCOMPARE(conn->scalar("SELECT HEX(nome) FROM t WHERE id = 1").toString(),
                 QString::fromLatin1(QStringLiteral("AÇÃO 😀").toUtf8().toHex().toUpper()));
    }

    void statementErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<unsigned>("code");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("clerkReads");    // the start of userText()
        const QString recusou = QStringLiteral("O servidor de banco de dados recusou a operação.");
        QTest::newRow("duplicate key") << "INSERT INTO t (id, empresa) VALUES (1, 1)" << 1062u << true << "Outra estação";
        QTest::newRow("syntax") << "SELEC 1" << 1064u << false << recusou;
        QTest::newRow("unknown table") << "SELECT * FROM nao_existe" << 1146u << false << recusou;
        QTest::newRow("unknown column") << "SELECT nada FROM t" << 1054u << false << recusou;
        QTest::newRow("text too long, named")
            << "INSERT INTO t (id, empresa, nome) VALUES (2, 1, REPEAT('x', 41))" << 1406u << false
            << "O texto informado no campo 'nome' é mais longo do que o campo aceita. Nada foi gravado.";
        QTest::newRow("number out of range, named") << "INSERT INTO t (id, empresa, u) VALUES (2, 1, -1)" << 1264u
                                                    << false << "O valor informado no campo 'u' está fora";
        QTest::newRow("missing value, named") << "INSERT INTO t (id, empresa) VALUES (NULL, 1)" << 1048u << false
                                              << "O campo 'id' precisa ser preenchido.";
    }

    void statementErrors()
    {
        QFETCH(QString, sql);
        QFETCH(unsigned, code);
        QFETCH(bool, duplicate);
        QFETCH(QString, clerkReads);
        conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
        try {
            conn->exec(sql);
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.isDuplicateKey(), duplicate);
            QCOMPARE(e.sql(), sql);
            QVERIFY(!e.message().isEmpty());
            // Portuguese first, the server's own words as the detail.
            QVERIFY2(e.userText().startsWith(clerkReads) && e.userText().endsWith(QStringLiteral("Detalhe: ") + e.message()),
                     qPrintable(e.userText()));
        }
        QCOMPARE(rows(*conn), 1);   // still usable
    }

    // A connection that loses the server fails the statement with a text the
    // clerk understands and opens again by itself on the next statement; a
    // transaction it was in is over (its guard's rollback does nothing).
    void lostConnectionReopens_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("plain statement") << false;
        QTest::newRow("inside a transaction") << true;
    }

    void lostConnectionReopens()
    {
        QFETCH(bool, inTransaction);
        FaultProxy proxy(*tdb);
        auto c = proxy.connect();
        {
            std::unique_ptr<Transaction> t;
            if (inTransaction) t = std::make_unique<Transaction>(*c);
            proxy.cutAfter(1);
            try {
                c->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
                QFAIL("no error");
            } catch (const DbError& e) {
                QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
                QVERIFY2(e.userText().startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")),
                         qPrintable(e.userText()));
            }
            QVERIFY(c->isLost());
            QVERIFY(!c->inTransaction());
        }
        // Opening again ends the lost session first and waits for it: then
        // what reached the server before the cut is settled, stored only when
        // nothing else held it.
        QCOMPARE(c->scalar("SELECT 41 + 1").toInt(), 42);
        QVERIFY(!c->isLost());
        QCOMPARE(rows(*conn), inTransaction ? 0 : 1);
        Transaction t(*c);
        c->exec("INSERT INTO t (id, empresa) VALUES (2, 1)");
        t.commit();
        QCOMPARE(rows(*conn, "id = 2"), 1);
    }

    // A server that stops answering: the statement gives up after ReadTimeout
    // instead of blocking for good. The session's own guards are set.
    void timeouts()
    {
        QCOMPARE(conn->scalar("SELECT @@session.idle_transaction_timeout").toInt(), 5);
        QCOMPARE(conn->scalar("SELECT @@session.innodb_lock_wait_timeout").toInt(), 20);
        FaultProxy proxy(*tdb);
        Connection c;
        proxy.configure(c);
        c.setParam("ReadTimeout", "2");
        c.open();
        proxy.freezeAfter(1);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(DbError, c.scalar("SELECT 1"));
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 1500 && waited < 10000, qPrintable(QString::number(waited)));
        QVERIFY(c.isLost());
    }

    void hookAndObserver()
    {
        RecordingHook hook;
        QList<StatementEvent> events;
        conn->setHook(&hook);
        conn->setObserver([&](const StatementEvent& e) { events << e; });
        conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
        {
            Transaction tr(*conn);
            conn->exec("UPDATE t SET nome = 'a' WHERE id = 1");
            tr.commit();
        }
        QVERIFY_THROWS_EXCEPTION(DbError, conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)"));
        conn->select("SELECT * FROM t");
        conn->setHook(nullptr);
        conn->setObserver(nullptr);

        QCOMPARE(hook.seen, QStringList({"INSERT INTO t (id, empresa) VALUES (1, 1)", "UPDATE t SET nome = 'a' WHERE id = 1",
                                         "INSERT INTO t (id, empresa) VALUES (1, 1)", "SELECT * FROM t"}));
        QCOMPARE(hook.sends, 3);   // the refused statement threw out of send()
        QCOMPARE(events.size(), 4);
        QVERIFY(events[0].ok && !events[0].inTransaction);
        QVERIFY(events[1].ok && events[1].inTransaction);
        QVERIFY(!events[2].ok);
        QCOMPARE(events[2].errorCode, 1062u);
        QVERIFY(events[3].ok);
    }

    void transactionRollsBackOnException()
    {
        try {
            Transaction tr(*conn);
            conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
            conn->exec("INSERT INTO t (id, empresa) VALUES (2, 1)");
            conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");   // clash: throws
            tr.commit();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.isDuplicateKey());
        }
        QVERIFY(!conn->inTransaction());
        QCOMPARE(rows(*conn), 0);
    }

    void transactionCommitIsVisible()
    {
        auto other = tdb->connect();
        {
            Transaction tr(*conn);
            conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
            QCOMPARE(rows(*other), 0);   // not yet committed
            tr.commit();
        }
        QCOMPARE(rows(*other), 1);
    }

    void nestedGuardsFlatten()
    {
        {
            Transaction outer(*conn);
            {
                Transaction inner(*conn);
                QVERIFY(!inner.owner());
                conn->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
                inner.commit();   // leaves the decision to the outer guard
            }
            QVERIFY(conn->inTransaction());
            conn->exec("INSERT INTO t (id, empresa) VALUES (2, 1)");
        }   // outer never committed
        QCOMPARE(rows(*conn), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, [&] { conn->begin(); conn->begin(); }());
        conn->rollback();
    }

    // Listeners hear how the transaction ended, once, and only when the
    // outermost guard decides.
    void transactionEndListeners_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("committed");
        QTest::newRow("commit") << 0 << true;
        QTest::newRow("rollback") << 1 << false;
        QTest::newRow("guard destroyed uncommitted") << 2 << false;
        QTest::newRow("connection closed") << 3 << false;
    }

    void transactionEndListeners()
    {
        QFETCH(int, ending);
        QFETCH(bool, committed);
        auto c = tdb->connect();
        QStringList heard;
        auto listen = [&](const QString& who) { c->onTransactionEnd([&heard, who](bool ok) { heard << who + (ok ? "+" : "-"); }); };
        listen("outside");            // no transaction: nothing to wait for
        {
            Transaction tr(*c);
            listen("a");
            {
                Transaction inner(*c);
                listen("b");
                inner.commit();
            }
            QVERIFY(heard.isEmpty());
            switch (ending) {
            case 0: tr.commit(); break;
            case 1: c->rollback(); break;
            case 2: break;
            case 3: c->close(); break;
            }
        }
        const QString end = committed ? "+" : "-";
        QCOMPARE(heard, QStringList({"a" + end, "b" + end}));
        // Called once: the next transaction does not call them again.
        c->open();
        { Transaction tr(*c); tr.commit(); }
        { Transaction tr(*c); }
        QCOMPARE(heard.size(), 2);
    }

    void query()
    {
        conn->exec("INSERT INTO t (id, empresa, nome, u) VALUES (1, 1, 'um', 4294967295), (2, 1, NULL, 0)");
        Query q(*conn);
        q.open("SELECT id, nome, u FROM t ORDER BY id");
        QCOMPARE(q.rowCount(), quint64(2));
        QVERIFY(!q.eof());
        QCOMPARE(q.field("ID").toInt(), 1);
        QCOMPARE(q.field("nome").toString(), QString("um"));
        QCOMPARE(q.field("u").toLongLong(), 4294967295LL);
        q.next();
        QVERIFY(q.field("nome").isNull());
        q.next();
        QVERIFY(q.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, q.field("nada"));
        QCOMPARE(q.exec("UPDATE t SET nome = 'x'"), quint64(2));
        QVERIFY(!q.isOpen());
    }

    // ---------------------------------------------------------------- several statements in one exchange

    // A transaction's first statement carries START TRANSACTION; its last
    // statements kept for the commit go with COMMIT: begin, two writes, a
    // statement kept for the commit and COMMIT make three exchanges. A
    // transaction that sent nothing sends nothing at its end.
    void exchangesOfATransaction()
    {
        // A cluster node sends them one by one.
        const bool joined = TestDb::nodes().isEmpty();
        FaultProxy proxy(*tdb);
        auto c = proxy.connect();
        proxy.resetCount();
        {
            Transaction tr(*c);
            c->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
            c->exec("INSERT INTO t (id, empresa) VALUES (2, 1)");
            c->sendWithCommit("INSERT INTO t (id, empresa) VALUES (3, 1)", [](const DbError& e) -> QString { throw e; });
            tr.commit();
        }
        QCOMPARE(proxy.commands(), joined ? 3 : 5);
        QCOMPARE(rows(*conn), 3);
        proxy.resetCount();
        { Transaction tr(*c); tr.commit(); }
        { Transaction tr(*c); }
        QCOMPARE(proxy.commands(), joined ? 0 : 4);
        proxy.resetCount();
        // Only kept statements: START, the statement and COMMIT in one exchange.
        {
            Transaction tr(*c);
            c->sendWithCommit("INSERT INTO t (id, empresa) VALUES (4, 1)", [](const DbError& e) -> QString { throw e; });
            tr.commit();
        }
        QCOMPARE(proxy.commands(), joined ? 1 : 3);
        QCOMPARE(rows(*conn, "id = 4"), 1);
        // A rollback after the first statement undoes it.
        {
            Transaction tr(*c);
            c->exec("INSERT INTO t (id, empresa) VALUES (5, 1)");
        }
        QCOMPARE(rows(*conn, "id = 5"), 0);
    }

    // A read kept for the transaction's first exchange goes before its
    // first statement, in the same exchange; refused, it is told so and the
    // statement still runs; a transaction that sends nothing never sends it.
    void readWithTheFirstExchange_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("sendsStatement");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<int>("exchanges");     // one server; a cluster node sends the read at once
        QTest::newRow("read, then the insert") << "SELECT COUNT(*) FROM t" << true << "rows 0" << 2;
        QTest::newRow("refused read") << "SELECT * FROM nada" << true << "error 1146" << 3;
        QTest::newRow("nothing sent") << "SELECT COUNT(*) FROM t" << false << "" << 0;
    }

    void readWithTheFirstExchange()
    {
        QFETCH(QString, read);
        QFETCH(bool, sendsStatement);
        QFETCH(QString, heard);
        QFETCH(int, exchanges);
        const bool joined = TestDb::nodes().isEmpty();
        FaultProxy proxy(*tdb);
        auto c = proxy.connect();
        proxy.resetCount();
        QString told;
        {
            Transaction tr(*c);
            c->readWithNext(read, [&](ResultSet* rs, const DbError* e) {
                if (rs && rs->next()) told = "rows " + rs->value(0).toString();
                if (e) told = "error " + QString::number(e->code());
            });
            if (sendsStatement) c->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
            tr.commit();
        }
        if (joined) {
            QCOMPARE(told, heard);
            QCOMPARE(proxy.commands(), exchanges);
        } else {
            QVERIFY(!told.isEmpty());
        }
        QCOMPARE(rows(*conn), sendsStatement ? 1 : 0);
    }

    // A batch passes the hook and the observer statement by statement, in
    // order, returns the last statement's rows, and stops at a refused one.
    void batch_data()
    {
        QTest::addColumn<QStringList>("sqls");
        QTest::addColumn<int>("refusedAt");       // -1: none
        QTest::addColumn<QString>("stored");      // ids in t afterwards, inside the transaction
        QTest::addColumn<QString>("lastRows");
        QTest::newRow("writes, then a read of them")
            << QStringList{"INSERT INTO t (id, empresa) VALUES (1, 1)", "INSERT INTO t (id, empresa) VALUES (2, 1);",
                           "SELECT GROUP_CONCAT(id ORDER BY id) FROM t"}
            << -1 << "1,2" << "1,2";
        QTest::newRow("only writes") << QStringList{"INSERT INTO t (id, empresa) VALUES (1, 1)",
                                                    "UPDATE t SET nome = 'a;b' WHERE id = 1"}
                                     << -1 << "1" << "";
        QTest::newRow("a clash in the middle")
            << QStringList{"INSERT INTO t (id, empresa) VALUES (1, 1)", "INSERT INTO t (id, empresa) VALUES (1, 1)",
                           "INSERT INTO t (id, empresa) VALUES (3, 1)"}
            << 1 << "1" << "";
        QTest::newRow("the first refused") << QStringList{"INSERT INTO nada VALUES (1)", "INSERT INTO t (id, empresa) VALUES (3, 1)"}
                                           << 0 << "" << "";
        QTest::newRow("one statement") << QStringList{"SELECT 7"} << -1 << "" << "7";
    }

    void batch()
    {
        QFETCH(QStringList, sqls);
        QFETCH(int, refusedAt);
        QFETCH(QString, stored);
        QFETCH(QString, lastRows);
        RecordingHook hook;
        QList<StatementEvent> events;
        auto c = tdb->connect();
        c->setHook(&hook);
        c->setObserver([&](const StatementEvent& e) { events << e; });
        Transaction tr(*c);
        try {
            const auto results = c->execBatch(sqls);
            QCOMPARE(refusedAt, -1);
            QCOMPARE(int(results.size()), sqls.size());
            auto& rs = results.back();
            QCOMPARE(rs->next() ? rs->value(0).toString() : QString(), lastRows);
        } catch (const DbError& e) {
            QVERIFY2(refusedAt >= 0, qPrintable(e.message()));
            QCOMPARE(e.sql(), sqls[refusedAt]);
        }
        const int sent = refusedAt < 0 ? sqls.size() : refusedAt + 1;
        QCOMPARE(hook.seen, sqls.mid(0, sent));
        QCOMPARE(events.size(), sent);
        for (int i = 0; i < sent; ++i) QCOMPARE(events[i].ok, i != refusedAt);
        // The connection goes on in the same transaction, nothing left unread.
        c->setHook(nullptr);
        c->setObserver(nullptr);
        QCOMPARE(c->scalar("SELECT COALESCE(GROUP_CONCAT(id ORDER BY id), '') FROM t").toString(), stored);
        QVERIFY(c->inTransaction());
    }

    // The last writes of a transaction go with COMMIT: each passes the hook
    // when kept and the observer when its result comes; a refused one is
    // thrown from commit() with nothing stored; a statement sent before
    // COMMIT sends them first; a delete goes at once.
    void writesWithCommit_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("then");       // a read sent after keeping them, or nothing
        QTest::addColumn<int>("refusedAt");      // -1: none
        QTest::addColumn<QString>("stored");     // ids in t afterwards
        QTest::addColumn<int>("exchanges");      // on one server, the transaction's
        QTest::newRow("with COMMIT") << QStringList{"INSERT INTO t (id, empresa) VALUES (1, 1)",
                                                    "UPDATE t SET nome = 'x;y' WHERE id = 1;"}
                                     << "" << -1 << "1,9" << 1;
        QTest::newRow("a clash") << QStringList{"INSERT INTO t (id, empresa) VALUES (1, 1)",
                                                "INSERT INTO t (id, empresa) VALUES (9, 1)",
                                                "INSERT INTO t (id, empresa) VALUES (3, 1)"}
                                 << "" << 1 << "9" << 2;
        QTest::newRow("a read before COMMIT") << QStringList{"INSERT INTO t (id, empresa) VALUES (1, 1)"}
                                              << "SELECT COUNT(*) FROM t WHERE id = 1" << -1 << "1,9" << 3;
        QTest::newRow("a delete at once") << QStringList{"DELETE FROM t WHERE id = 9"} << "" << -1 << "" << 2;
    }

    void writesWithCommit()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, then);
        QFETCH(int, refusedAt);
        QFETCH(QString, stored);
        QFETCH(int, exchanges);
        conn->exec("INSERT INTO t (id, empresa) VALUES (9, 1)");
        RecordingHook hook;
        QStringList events;
        auto c = tdb->connect();
        c->setHook(&hook);
        c->setObserver([&](const StatementEvent& e) { events << (e.ok ? "ok " : "refused ") + e.sql; });
        const quint64 before = c->exchanges();
        try {
            Transaction tr(*c);
            c->execWithCommit(writes);
            QCOMPARE(hook.seen, writes);
            if (!then.isEmpty()) QCOMPARE(c->scalar(then).toInt(), 1);
            tr.commit();
            QCOMPARE(refusedAt, -1);
        } catch (const DbError& e) {
            QVERIFY2(refusedAt >= 0, qPrintable(e.message()));
            QVERIFY(e.isDuplicateKey());
            QCOMPARE(e.sql(), writes[refusedAt]);
        }
        QVERIFY(!c->inTransaction());
        QStringList expected;
        for (int i = 0; i < writes.size() && (refusedAt < 0 || i <= refusedAt); ++i)
            expected << (i == refusedAt ? "refused " : "ok ") + writes[i];
        if (!then.isEmpty()) expected << "ok " + then;
        QCOMPARE(events, expected);
        if (TestDb::nodes().isEmpty()) QCOMPARE(int(c->exchanges() - before), exchanges);
        c->setHook(nullptr);
        c->setObserver(nullptr);
        QCOMPARE(c->scalar("SELECT COALESCE(GROUP_CONCAT(id ORDER BY id), '') FROM t").toString(), stored);
    }

    // A statement kept for the commit that the server refuses: COMMIT does
    // not run, the transaction stays open for the replacement, and a refusal
    // not mended rolls everything back.
    void keptForCommitRefused_data()
    {
        QTest::addColumn<bool>("mended");
        QTest::newRow("replaced and committed") << true;
        QTest::newRow("given up") << false;
    }

    void keptForCommitRefused()
    {
        QFETCH(bool, mended);
        conn->exec("INSERT INTO t (id, empresa) VALUES (9, 1)");
        auto c = tdb->connect();
        QStringList refusals;
        try {
            Transaction tr(*c);
            c->exec("INSERT INTO t (id, empresa) VALUES (1, 1)");
            c->sendWithCommit("INSERT INTO t (id, empresa) VALUES (2, 1)", [](const DbError& e) -> QString { throw e; });
            c->sendWithCommit("INSERT INTO t (id, empresa) VALUES (9, 1)", [&](const DbError& e) -> QString {
                refusals << QString::number(e.code()) + (c->inTransaction() ? " open" : " ended");
                if (!mended) throw e;
                return "INSERT INTO t (id, empresa) VALUES (10, 1)";
            });
            tr.commit();
            QVERIFY(mended);
        } catch (const DbError& e) {
            QVERIFY(!mended);
            QVERIFY(e.isDuplicateKey());
        }
        QCOMPARE(refusals, QStringList({"1062 open"}));
        QVERIFY(!c->inTransaction());
        QCOMPARE(c->scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM t").toString(), mended ? QString("1,2,9,10") : QString("9"));
    }

    // Statements the server keeps parsed: the statement is the text with the
    // values in place, and that is what the hook, the observer and an error
    // show, however it is sent. It runs prepared while sent unchanged; sent
    // changed, or refused by the server for preparing, it goes as text.
    void prepared_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("how");          // select, exec, batch, withCommit, changed
        QTest::addColumn<QString>("statement");    // what the hook sees
        QTest::addColumn<QString>("result");       // the read's value, or the rows of t afterwards, or the error
        QTest::addColumn<int>("runs");             // runs of a prepared statement on the session
        QTest::newRow("a read") << "SELECT COUNT(*) FROM t WHERE id IN (?, ?)" << QStringList{"'9'", "'2'"} << "select"
                                << "SELECT COUNT(*) FROM t WHERE id IN ('9', '2')" << "1" << 1;
        QTest::newRow("a write") << "INSERT INTO t (id, empresa, nome) VALUES (?, ?, ?);"
                                 << QStringList{"'5'", "'1'", "'it''s ? here'"} << "exec"
                                 << "INSERT INTO t (id, empresa, nome) VALUES ('5', '1', 'it''s ? here');"
                                 << "5 it's ? here,9 nove" << 1;
        QTest::newRow("marks in quotes, names and comments stay") << "SELECT CONCAT('?', `nome`, ?) /* ? */ FROM t"
                                                                  << QStringList{"'x'"} << "select"
                                                                  << "SELECT CONCAT('?', `nome`, 'x') /* ? */ FROM t"
                                                                  << "?novex" << 1;
        QTest::newRow("a text value and NULL") << "UPDATE t SET nome = ?, u = ? WHERE id = ?"
                                               << QStringList{"_utf8mb4 X'615c62'", "NULL", "'9'"} << "exec"
                                               << "UPDATE t SET nome = _utf8mb4 X'615c62', u = NULL WHERE id = '9'"
                                               << "9 a\\b" << 1;
        QTest::newRow("in a batch") << "UPDATE t SET u = ? WHERE id = ?" << QStringList{"'3'", "'9'"} << "batch"
                                    << "UPDATE t SET u = '3' WHERE id = '9'" << "9 nove" << 2;
        QTest::newRow("with COMMIT") << "INSERT INTO t (id, empresa) VALUES (?, 1)" << QStringList{"'6'"}
                                     << "withCommit" << "INSERT INTO t (id, empresa) VALUES ('6', 1)" << "6 ,9 nove" << 1;
        QTest::newRow("changed after") << "SELECT COUNT(*) FROM t WHERE id = ?" << QStringList{"'9'"} << "changed"
                                       << "SELECT COUNT(*) FROM t WHERE id = '9' " << "1" << 0;
        QTest::newRow("refused for preparing") << "SELECT COUNT(*) FROM missing WHERE id = ?" << QStringList{"'9'"}
                                               << "select" << "SELECT COUNT(*) FROM missing WHERE id = '9'"
                                               << "1146" << 0;
    }

    void prepared()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, how);
        QFETCH(QString, statement);
        QFETCH(QString, result);
        QFETCH(int, runs);
        conn->exec("INSERT INTO t (id, empresa, nome) VALUES (9, 1, 'nove')");
        auto c = tdb->connect();
        RecordingHook hook;
        QStringList events;
        c->setHook(&hook);
        c->setObserver([&](const StatementEvent& e) { events << e.sql; });
        auto executed = [&] {
            auto rs = c->select("SHOW SESSION STATUS LIKE 'Com_execute_sql'");
            rs->next();
            return rs->value(1).toInt();
        };
        const int before = executed();
        QString sql = c->prepared(text, values);
        QCOMPARE(sql, statement.trimmed());
        QString read;
        try {
            if (how == "select") {
                read = c->scalar(sql).toString();
            } else if (how == "changed") {
                sql += ' ';
                read = c->scalar(sql).toString();
            } else if (how == "exec") {
                c->exec(sql);
            } else {
                Transaction tr(*c);
                if (how == "batch") c->execBatch({sql, sql});
                else c->execWithCommit({sql});
                tr.commit();
            }
        } catch (const DbError& e) {
            QCOMPARE(e.sql(), statement);
            read = QString::number(e.code());
        }
        const int ran = executed() - before;
        c->setHook(nullptr);
        c->setObserver(nullptr);
        if (read.isEmpty())
            read = c->scalar("SELECT GROUP_CONCAT(CONCAT(id, ' ', COALESCE(nome, '')) ORDER BY id) FROM t").toString();
        QCOMPARE(read, result);
        QCOMPARE(ran, runs);
        const QString seen = how == "changed" ? statement : statement.trimmed();
        QVERIFY2(hook.seen.contains(seen), qPrintable(hook.seen.join(" | ")));
        QVERIFY2(events.contains(seen), qPrintable(events.join(" | ")));
        for (const QString& e : events) QVERIFY2(!e.startsWith("EXECUTE"), qPrintable(e));
    }

    // The runs of prepared statements are kept for the last few made: more
    // in one batch than that, and the first go as text, with the same effect.
    // A new session prepares again.
    void preparedManyAndAfterALoss()
    {
        FaultProxy proxy(*tdb);
        auto c = proxy.connect();
        QStringList batch;
        for (int i = 1; i <= 40; ++i)
            batch << c->prepared("INSERT INTO t (id, empresa, nome) VALUES (?, ?, 'x')", {Q(i), Q(i % 3)});
        {
            Transaction tr(*c);
            c->execBatch(batch);
            tr.commit();
        }
        QCOMPARE(conn->scalar("SELECT CONCAT(COUNT(*), ' ', SUM(id), ' ', SUM(empresa)) FROM t").toString(),
                 QString("40 820 40"));
        const QString count = c->prepared("SELECT COUNT(*) FROM t WHERE nome = ?", {Q(QStringLiteral("x"))});
        QCOMPARE(c->scalar(count).toInt(), 40);
        proxy.cutAfter(1);
        QVERIFY_THROWS_EXCEPTION(DbError, c->scalar(count));
        QVERIFY(c->isLost());
        QCOMPARE(c->scalar(count).toInt(), 40);     // the old session's run, sent as text
        QCOMPARE(c->scalar(c->prepared("SELECT COUNT(*) FROM t WHERE nome = ?", {Q(QStringLiteral("x"))})).toInt(), 40);
        auto rs = c->select("SHOW SESSION STATUS LIKE 'Com_execute_sql'");
        QVERIFY(rs->next());
        QCOMPARE(rs->value(1).toInt(), 1);
    }

    // One statement per exec(): a text holding a second one is refused
    // before anything runs; a ";" inside a quoted text, a name or a comment,
    // or at the end, is no second statement.
    void secondStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("second");
        QTest::newRow("plain") << "SELECT 1" << false;
        QTest::newRow("ending in ;") << "SELECT 1;  \n" << false;
        QTest::newRow("several ; at the end") << "SELECT 1; ;\n;" << false;
        QTest::newRow("two") << "SELECT 1; SELECT 2" << true;
        QTest::newRow("after a text") << "UPDATE t SET nome = 'x'; DELETE FROM t" << true;
        QTest::newRow("inside a text") << "UPDATE t SET nome = 'a;b' WHERE id = 1" << false;
        QTest::newRow("doubled quote") << "UPDATE t SET nome = 'it''s; ok' WHERE id = 1" << false;
        QTest::newRow("escaped quote") << "UPDATE t SET nome = 'it\\'s; ok' WHERE id = 1" << false;
        QTest::newRow("inside a name") << "SELECT 1 AS `a;b`" << false;
        QTest::newRow("line comment") << "SELECT 1 -- a; b\n" << false;
        QTest::newRow("hash comment") << "SELECT 1 # a; b" << false;
        QTest::newRow("block comment") << "SELECT 1 /* ; DELETE FROM t */" << false;
        QTest::newRow("after a comment") << "SELECT 1 /* x */; DELETE FROM t" << true;
        QTest::newRow("versioned comment") << "SELECT 1 /*!; DELETE FROM t */" << true;
        QTest::newRow("a trigger's body") << "/* x */ create trigger tr before insert on t for each row begin "
                                             "set new.nome = 'a'; set new.u = 1; end"
                                          << false;
        QTest::newRow("quote opened in a comment") << "SELECT 1 -- it's\n; DELETE FROM t" << true;
    }

    void secondStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, second);
        QCOMPARE(hasSecondStatement(sql, true), second);
        conn->exec("INSERT INTO t (id, empresa, nome) VALUES (1, 1, 'um')");
        if (!second) {
            conn->select(sql);
            conn->exec("DROP TRIGGER IF EXISTS tr");
            return;
        }
        try {
            conn->select(sql);
            QFAIL("sent");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("O comando enviado contém mais de um comando SQL."));
        }
        QCOMPARE(rows(*conn), 1);
    }

    void cleanupTestCase()
    {
        conn.reset();
        tdb.reset();
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
