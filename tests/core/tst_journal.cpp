/*
 * Tests Journal, the hook that copies write statements run on a db::Connection into logsync. Each
 * copy gets origem -1, an id that counts per origin, and the statement text followed by "\r\n".
 * m_conn carries m_journal, and m_plain is an unhooked connection that sets up rows; being a
 * separate session, it sees only what was committed. init runs before each function and data row:
 * it empties logsync and cliente, drops the trigger one test creates and opens a new m_conn, so
 * session settings and anything a failed row left behind go with the old connection. Other
 * workstations come from openStation inside threads or connect through FaultProxy, which can hold
 * back or cut the traffic.
 */
#include "core/Journal.h"
#include "db/Literals.h"
#include "db/Transaction.h"
#include "support/FaultProxy.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>

// The write-statement journal on a real server: what is journaled, exactly
// once, in the transaction of the write, with ids that survive concurrency.
class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void shouldJournal_data();
    void shouldJournal();

    void statementJournaledOnce_data();
    void statementJournaledOnce();
    void failedStatementNotJournaled();
    void deleteThatFoundNothing_data();
    void deleteThatFoundNothing();
    void transaction_data();
    void transaction();
    void idsContinuePerOrigin();
    void journalFailureUndoesStatement_data();
    void journalFailureUndoesStatement();
    void idTakenByAnotherWorkstation_data();
    void idTakenByAnotherWorkstation();
    void idTakenThenCommitReplyLost();
    void concurrentConnections();
    void waitedTurnSeesTheHoldersWork();
    void cutAtEveryCommand_data();
    void cutAtEveryCommand();
    void replaysTheSameInEitherMode_data();
    void replaysTheSameInEitherMode();

private:
    // One journal row as read back: its id and stored text.
    struct Row {
        int id;
        QString sql;
    };
    // Reads the rows of origin -1 in id order through the given connection, so the caller chooses
    // whose view of the table is used.
    QVector<Row> journal(db::Connection& via) const;
    // Counted through m_plain, so work m_conn has not committed does not show.
    int count(const QString& sql) const { return m_plain->scalar(sql).toInt(); }
    // Another workstation: conn opened, its writes journaled by journal.
    void openStation(db::Connection& conn, Journal& journal) const
    {
        m_tdb->configure(conn);
        conn.open();
        conn.setHook(&journal);
    }

    std::unique_ptr<TestDb> m_tdb;
    std::unique_ptr<db::Connection> m_conn;     // watched by m_journal
    // Its writes are not journaled, so setup rows add nothing to logsync.
    std::unique_ptr<db::Connection> m_plain;    // another workstation, not journaled
    // Hooked onto each m_conn that init opens.
    Journal m_journal;
};

void TestJournal::initTestCase()
{
    m_tdb = std::make_unique<TestDb>(QStringLiteral("journal"));
    m_plain = m_tdb->connect();
}

void TestJournal::init()
{
    m_plain->exec(QStringLiteral("delete from logsync"));
    m_plain->exec(QStringLiteral("delete from cliente"));
    // Created by journalFailureUndoesStatement; dropping it keeps its refusal of "boom" texts from
    // reaching later rows.
    m_plain->exec(QStringLiteral("drop trigger if exists logsync_refuse"));
    // A fresh connection drops the sql_mode and any transaction the previous row left behind.
    m_conn = m_tdb->connect();
    m_conn->setHook(&m_journal);
}

QVector<TestJournal::Row> TestJournal::journal(db::Connection& via) const
{
    QVector<Row> rows;
    auto rs = via.select(QStringLiteral("select id, `sql` from logsync where origem = -1 order by id"));
    while (rs->next()) rows.append({rs->value(0).toInt(), rs->value(1).toString()});
    return rows;
}

void TestJournal::shouldJournal_data()
{
    // The rows show the rule: a lower-case or upper-case insert, update or delete anywhere in the
    // text marks it, even inside a value, another word or a select; mixed case such as Insert
    // alone does not.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("journaled");

    QTest::newRow("insert") << "insert into cliente (id) values (1)" << true;
    QTest::newRow("UPDATE") << "UPDATE cliente SET nome = 'A'" << true;
    QTest::newRow("delete") << "delete from cliente" << true;
    QTest::newRow("select") << "select * from cliente" << false;
    QTest::newRow("mixed-case Insert") << "Insert into cliente (id) values (1)" << false;
    QTest::newRow("mixed-case Update") << "Update cliente set nome = 'a'" << false;
    QTest::newRow("mixed case, word in a value") << "Delete from cliente where nome = 'deleted'" << true;
    QTest::newRow("select for the name UPDATE") << "select * from cliente where nome like '%UPDATE%'" << true;
    // "dthupdate" contains "update", so a select of that column is journaled.
    QTest::newRow("column name") << "select dthupdate from x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("word ending the text") << "select * from cliente where nome = 'x' or 1 = 1 and y = delete" << true;
    // "delet" stops short of the word, so nothing matches.
    QTest::newRow("word cut by the end") << "select * from cliente where x = delet" << false;
}

void TestJournal::shouldJournal()
{
    QFETCH(QString, sql);
    QFETCH(bool, journaled);
    QCOMPARE(Journal::ShouldJournal(sql), journaled);
}

void TestJournal::statementJournaledOnce_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("journaled");

    QTest::newRow("insert") << "insert into cliente (id, empresa, nome) values (1, 1, 'ANA')" << true;
    QTest::newRow("mixed-case Insert") << "Insert into cliente (id, empresa, nome) values (1, 1, 'ANA')" << false;
    QTest::newRow("select for UPDATE") << "select id, nome from cliente where nome = 'UPDATE'" << true;
    QTest::newRow("plain select") << "select id, nome from cliente where nome = 'ANA'" << false;
    QTest::newRow("quotes and backslashes") << "insert into cliente (id, empresa, nome) values (1, 1, 'D''AVILA \\\\ X')"
                                            << true;
}

void TestJournal::statementJournaledOnce()
{
    QFETCH(QString, sql);
    QFETCH(bool, journaled);
    // Row 7, named 'UPDATE', is inserted unjournaled so the select rows have something to find.
    m_plain->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (7, 1, 'UPDATE')"));

    if (sql.startsWith(QStringLiteral("select"))) {
        // A select that matches the rule is journaled, yet its rows still come back to the caller.
        auto rs = m_conn->select(sql);         // the rows still come back
        if (sql.contains(QStringLiteral("UPDATE"))) {
            QVERIFY(rs->next());
            QCOMPARE(rs->value(0).toInt(), 7);
        }
    } else {
        // exec returns the number of rows changed.
        QCOMPARE(m_conn->exec(sql), quint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from cliente where id = 1")), 1);
    }
    // A lone statement is journaled in a transaction of its own, already committed when exec
    // returns.
    QVERIFY(!m_conn->inTransaction());

    const auto rows = journal(*m_plain);      // committed: another connection sees it
    if (journaled) {
        QCOMPARE(rows.size(), 1);
        // The journal was empty, so the first id is 1.
        QCOMPARE(rows[0].id, 1);
        QCOMPARE(rows[0].sql, sql + QStringLiteral("\r\n"));
    } else {
        QCOMPARE(rows.size(), 0);
    }
    // The hook writes rows of origin -1 only.
    QCOMPARE(count(QStringLiteral("select count(*) from logsync where origem <> -1")), 0);
}

void TestJournal::failedStatementNotJournaled()
{
    m_plain->exec(QStringLiteral("insert into cliente (id, empresa) values (1, 1)"));
    // Each of these fails on the server, so the statement throws before anything is journaled.
    const QStringList failing{
        QStringLiteral("insert into cliente (id, empresa) values (1, 1)"),          // duplicate key
        QStringLiteral("insert into nosuchtable values (1)"),
        QStringLiteral("update cliente set nosuchcolumn = 1"),
    };
    for (const QString& sql : failing) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, m_conn->exec(sql));
        // The throw leaves no transaction open.
        QVERIFY(!m_conn->inTransaction());
    }
    {   // inside a transaction too; the transaction goes on
        db::Transaction t(*m_conn);
        // The failed statement is not journaled and does not end the transaction; the insert after
        // it still commits.
        QVERIFY_THROWS_EXCEPTION(db::DbError, m_conn->exec(failing[0]));
        m_conn->exec(QStringLiteral("insert into cliente (id, empresa) values (2, 1)"));
        t.commit();
    }
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), 1);
    // Only the insert that worked reached the journal.
    QVERIFY(rows[0].sql.contains(QStringLiteral("values (2, 1)")));
}

// A delete whose row another workstation deleted first changed nothing: no
// journal row, alone or in a transaction; one that deleted a row is journaled.
void TestJournal::deleteThatFoundNothing_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("journaled");
    QTest::newRow("alone, row there") << false << 7 << 1;
    QTest::newRow("alone, row gone") << false << 8 << 0;
    QTest::newRow("in a transaction, row there") << true << 7 << 1;
    QTest::newRow("in a transaction, row gone") << true << 8 << 0;
}

void TestJournal::deleteThatFoundNothing()
{
    QFETCH(bool, inTransaction);
    QFETCH(int, id);
    QFETCH(int, journaled);
    m_plain->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (7, 1, 'A')"));
    const QString sql = QStringLiteral("delete from cliente where id = %1 and empresa = 1").arg(id);
    std::unique_ptr<db::Transaction> t;
    if (inTransaction) t = std::make_unique<db::Transaction>(*m_conn);
    // exec returns 1 for a deleted row and 0 for a missing one, which here equals the number of
    // journal rows expected.
    QCOMPARE(m_conn->exec(sql), quint64(journaled));
    if (t) {
        // A second write, so the transaction has a journal row in any case; this is the one added
        // to the expected count.
        m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (9, 1, 'B')"));
        t->commit();
    }
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), journaled + (inTransaction ? 1 : 0));
    QCOMPARE(int(std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return r.sql == sql + QStringLiteral("\r\n"); })),
             journaled);
    // Row 7 stays when the delete targeted the missing id 8.
    QCOMPARE(count(QStringLiteral("select count(*) from cliente where id = 7")), journaled ? 0 : 1);
}

void TestJournal::transaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back") << false;
}

void TestJournal::transaction()
{
    QFETCH(bool, commit);
    // A journal row with id 4 already exists, so the new ones continue from 5.
    m_plain->exec(QStringLiteral("insert into logsync (id, origem, `sql`) values (4, -1, 'x')"));
    {
        db::Transaction t(*m_conn);
        for (int i = 1; i <= 3; ++i)
            m_conn->exec(QStringLiteral("insert into cliente (id, empresa) values (%1, 1)").arg(i));
        // Nothing is visible outside before the commit, journal included; the
        // rows are written with the commit.
        QCOMPARE(count(QStringLiteral("select count(*) from logsync")), 1);
        // Without commit, leaving the scope ends the transaction with nothing stored, as the
        // checks below expect.
        if (commit) t.commit();
    }
    const auto rows = journal(*m_plain);
    if (!commit) {
        // Only the row inserted by m_plain remains.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from cliente")), 0);
        return;
    }
    QCOMPARE(rows.size(), 4);
    for (int i = 1; i <= 3; ++i) {
        // rows[0] is that earlier row; the three inserts got ids 5, 6 and 7, in order.
        QCOMPARE(rows[i].id, 4 + i);
        QCOMPARE(rows[i].sql, QStringLiteral("insert into cliente (id, empresa) values (%1, 1)\r\n").arg(i));
    }
}

void TestJournal::idsContinuePerOrigin()
{
    // Origin -1 holds ids 2 and 5; the 900 of origin 7 must not count.
    m_plain->exec(QStringLiteral("insert into logsync (id, origem, `sql`) values "
                                 "(5, -1, 'a'), (2, -1, 'b'), (900, 7, 'c'), (6, 2, 'd')"));
    m_plain->exec(QStringLiteral("insert into cliente (id, empresa) values (1, 1), (2, 1)"));
    m_conn->exec(QStringLiteral("delete from cliente where id = 1"));
    m_conn->exec(QStringLiteral("delete from cliente where id = 2"));
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), 4);
    // The two deletes follow 2 and 5: the maximum 5 plus 1 gives 6, then 7.
    QCOMPARE(rows[2].id, 6);
    QCOMPARE(rows[3].id, 7);
    // The rows of other origins are left as they were.
    QCOMPARE(count(QStringLiteral("select count(*) from logsync where origem <> -1")), 2);
}

// A journal row the server refuses: the statement it describes must not stay.
void TestJournal::journalFailureUndoesStatement_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("alone") << false;
    QTest::newRow("in a transaction") << true;
}

void TestJournal::journalFailureUndoesStatement()
{
    QFETCH(bool, inTransaction);
    // The trigger signals an error for any journal row whose text contains "boom", the name used
    // below.
    m_plain->exec(QStringLiteral(
        "create trigger logsync_refuse before insert on logsync for each row "
        "if new.`sql` like '%boom%' then signal sqlstate '45000' set message_text = 'journal refused'; end if"));

    // Alone, the write is its own transaction; in one, the journal rows are
    // written at the commit, which fails whole.
    std::unique_ptr<db::Transaction> t;
    if (inTransaction) t = std::make_unique<db::Transaction>(*m_conn);
    // Alone, this write commits together with its journal row before the next one runs.
    m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (1, 1, 'ok')"));
    try {
        // In a transaction the journal rows are written at commit, so the error is raised by
        // commit rather than by exec.
        m_conn->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (2, 1, 'boom')"));
        if (t) t->commit();
        QFAIL("the journal failure was not raised");
    } catch (const db::DbError& e) {
        // The server's message reaches the caller unchanged.
        QCOMPARE(e.message(), QStringLiteral("journal refused"));
    }
    // In both cases the connection ends up outside any transaction.
    QVERIFY(!m_conn->inTransaction());
    // Destroys the Transaction after its failed commit, before the checks.
    t.reset();

    QCOMPARE(count(QStringLiteral("select count(*) from cliente where nome = 'boom'")), 0);
    // In a transaction the 'ok' insert is lost together with the 'boom' one.
    QCOMPARE(count(QStringLiteral("select count(*) from cliente where nome = 'ok'")), inTransaction ? 0 : 1);
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), inTransaction ? 0 : 1);
    if (!inTransaction) QVERIFY(rows[0].sql.contains(QStringLiteral("'ok'")));
}

// Another workstation stores the journal id we just computed before we insert it.
void TestJournal::idTakenByAnotherWorkstation_data()
{
    // How many times m_plain takes the computed id before the journal can insert it.
    QTest::addColumn<int>("steals");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("once") << 1 << true;
    QTest::newRow("until the last attempt") << Journal::MaxAttempts - 1 << true;
    // Every attempt is stolen, so the write itself fails and is undone.
    QTest::newRow("every attempt") << Journal::MaxAttempts << false;
}

void TestJournal::idTakenByAnotherWorkstation()
{
    QFETCH(int, steals);
    QFETCH(bool, succeeds);

    int stolen = 0, duplicates = 0;
    m_conn->setObserver([&](const db::StatementEvent& ev) {
        // 1062 is the server's duplicate-key error, raised when the journal inserts an id that is
        // already stored.
        if (ev.errorCode == 1062) ++duplicates;
        // The journal's id query contains "coalesce(max("; right after it succeeds, m_plain stores
        // a row under the next id, the one the journal just computed, so the journal's insert
        // clashes.
        if (ev.ok && ev.sql.contains(QStringLiteral("coalesce(max(")) && stolen < steals) {
            ++stolen;
            m_plain->exec(QStringLiteral("insert into logsync (id, origem, `sql`) "
                                         "select coalesce(max(id),0)+1, -1, 'other' from logsync where origem = -1"));
        }
    });

    const QString sql = QStringLiteral("insert into cliente (id, empresa) values (1, 1)");
    if (succeeds) {
        m_conn->exec(sql);
    } else {
        QVERIFY_THROWS_EXCEPTION(db::DbError, m_conn->exec(sql));
    }
    // Unset because the lambda captures locals of this slot.
    m_conn->setObserver({});

    // Each stolen id costs one duplicate error and one more attempt.
    QCOMPARE(duplicates, steals);
    QCOMPARE(count(QStringLiteral("select count(*) from cliente")), succeeds ? 1 : 0);
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), steals + (succeeds ? 1 : 0));
    if (succeeds) {
        // For example, one steal gives 'other' the id 1 and the write's journal row the id 2.
        QCOMPARE(rows.last().id, steals + 1);
        QCOMPARE(rows.last().sql, sql + QStringLiteral("\r\n"));
    }
}

// The journal's ids taken by another workstation, then the reply to COMMIT
// lost: the work is found stored under the ids it was stored with at last,
// and the commit counts as done.
void TestJournal::idTakenThenCommitReplyLost()
{
    // Sits between this connection and the test server, so a reply can be held back.
    FaultProxy proxy(*m_tdb);
    Journal station;
    db::Connection conn;
    proxy.configure(conn);
    // A two-second read timeout makes a held-back reply show up quickly as lost.
    conn.setParam(QStringLiteral("ReadTimeout"), QStringLiteral("2"));
    conn.open();
    conn.setHook(&station);
    bool stolen = false, muted = false;
    conn.setObserver([&](const db::StatementEvent& ev) {
        if (ev.ok && !stolen && ev.sql.contains(QStringLiteral("coalesce(max("))) {
            stolen = true;
            m_plain->exec(QStringLiteral("insert into logsync (id, origem, `sql`) "
                                         "select coalesce(max(id),0)+1, -1, 'other' from logsync where origem = -1"));
        }
        // The rows refused: the next COMMIT (with the rows under new ids) reaches the server, its reply does not.
        if (ev.errorCode == 1062 && !muted) {
            muted = true;
            // From here the next COMMIT reaches the server, but the proxy stops before its reply.
            proxy.freezeAfterStatement("COMMIT");
        }
    });
    const QString sql = QStringLiteral("insert into cliente (id, empresa) values (1, 1)");
    // Returns normally although the reply to COMMIT never came: the journal row under its final id
    // shows that the commit took place.
    conn.exec(sql);
    conn.setObserver({});
    conn.setHook(nullptr);
    QVERIFY(muted);
    QVERIFY(proxy.fired());
    QCOMPARE(count(QStringLiteral("select count(*) from cliente")), 1);
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), 2);
    // 'other' took id 1, so the retry stored the write's row as 2.
    QCOMPARE(rows.last().id, 2);
    QCOMPARE(rows.last().sql, sql + QStringLiteral("\r\n"));
}

// Two workstations journaling at once: every write journaled once, no id twice.
void TestJournal::concurrentConnections()
{
    // Each thread writes 60 rows under its own company, so the two never clash on cliente keys.
    constexpr int perThread = 60;
    std::atomic<int> failures{0};
    auto worker = [&](int company) {
        try {
            Journal journal;
            db::Connection conn;
            openStation(conn, journal);
            for (int i = 1; i <= perThread; ++i) {
                // Every third write, 20 of 60, is an insert and an update in one transaction, and
                // both statements are journaled.
                if (i % 3 == 0) {          // some in transactions of two writes
                    db::Transaction t(conn);
                    conn.exec(QStringLiteral("insert into cliente (id, empresa) values (%1, %2)").arg(i).arg(company));
                    conn.exec(QStringLiteral("update cliente set nome = 'T' where id = %1 and empresa = %2").arg(i).arg(company));
                    t.commit();
                } else {
                    conn.exec(QStringLiteral("insert into cliente (id, empresa) values (%1, %2)").arg(i).arg(company));
                }
            }
        } catch (const db::DbError& e) {
            qWarning("%s", qPrintable(e.message()));
            // Counted, then checked on the main thread once both threads have finished.
            ++failures;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(worker, 1));
    std::unique_ptr<QThread> b(QThread::create(worker, 2));
    a->start();
    b->start();
    // Up to two minutes for each thread.
    QVERIFY(a->wait(120000));
    QVERIFY(b->wait(120000));
    QCOMPARE(failures.load(), 0);

    // Per thread, 60 inserts plus 20 updates make 80, so 160 in all.
    const int expected = 2 * (perThread + perThread / 3);
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), expected);
    // Ids run from 1 to 160 with none missing and none repeated.
    for (int i = 0; i < rows.size(); ++i) QCOMPARE(rows[i].id, i + 1);   // distinct and gapless
    QSet<QString> texts;
    for (const Row& r : rows) texts.insert(r.sql);
    // Each text carries its own id and company, so 160 distinct texts mean no write was journaled
    // twice.
    QCOMPARE(texts.size(), expected);                                       // each write once
    QCOMPARE(count(QStringLiteral("select count(*) from cliente")), 2 * perThread);
}

// A station that waited for the journal's turn reads, in that transaction,
// what the station holding it committed: its rows, and the journal's next id.
void TestJournal::waitedTurnSeesTheHoldersWork()
{
    // holder keeps m_conn's transaction open, with an uncommitted insert, while the waiter starts.
    db::Transaction holder(*m_conn);
    m_conn->exec(QStringLiteral("insert into cliente (id, empresa) values (1, 1)"));

    std::atomic<int> seen{-1}, clashes{0};
    std::atomic<bool> failed{false};
    std::unique_ptr<QThread> waiter(QThread::create([&] {
        try {
            Journal journal;
            db::Connection conn;
            openStation(conn, journal);
            conn.setObserver([&](const db::StatementEvent& e) {
                // Any failed statement, such as a duplicate journal id, counts as a clash.
                if (!e.ok) ++clashes;
            });
            db::Transaction t(conn);
            // This is 1 only if the read comes after holder's commit, inside the waiter's own
            // transaction.
            seen = conn.scalar(QStringLiteral("select count(*) from cliente")).toInt();
            conn.exec(QStringLiteral("insert into cliente (id, empresa) values (2, 1)"));
            t.commit();
        } catch (const db::DbError& e) {
            qWarning("%s", qPrintable(e.message()));
            failed = true;
        }
    }));
    waiter->start();
    // Until the other station waits for the turn (its lock wait shows on the
    // server; the server refreshes that table only when it was not read for
    // a tenth of a second).
    QElapsedTimer waited;
    waited.start();
    // Polls the server's transaction list for a lock wait, every 150 ms so that each read finds
    // the table refreshed.
    while (count(QStringLiteral("select count(*) from information_schema.innodb_trx where trx_state = 'LOCK WAIT'"))
           == 0) {
        // Sixty seconds at most.
        QVERIFY2(waited.elapsed() < 60000, "the other station never waited for the turn");
        QTest::qWait(150);
    }
    // The commit lets the waiter go on.
    holder.commit();
    QVERIFY(waiter->wait(60000));
    QVERIFY(!failed);
    QCOMPARE(seen.load(), 1);
    // No clashes: the waiter computed its journal id after the holder's row was stored, so it
    // needed no retry.
    QCOMPARE(clashes.load(), 0);
    const auto rows = journal(*m_plain);
    QCOMPARE(rows.size(), 2);
    // The holder's row is 1 and the waiter's row is 2.
    QCOMPARE(rows[1].id, 2);
}

// The network cut before or after any command of a journaled write: the write
// and its journal row are stored together or not at all, and the caller is told
// which (a lost reply to COMMIT is settled by the journal row).
void TestJournal::cutAtEveryCommand_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("alone") << false;
    QTest::newRow("two writes in a transaction") << true;
}

void TestJournal::cutAtEveryCommand()
{
    QFETCH(bool, inTransaction);
    // The scenario's connection runs through this proxy, which cuts it at one command after
    // another.
    FaultProxy proxy(*m_tdb);
    // Given a name, the tables to check, the scenario, and a reset that runs on a direct
    // connection to empty cliente between runs.
    const FaultReport r = ::cutAtEveryCommand(*m_tdb, proxy, {
        QStringLiteral("journaled write"), {QStringLiteral("cliente")},
        [&](db::Connection& c) {
            if (!inTransaction) {
                c.exec(QStringLiteral("insert into cliente (id, empresa, nome) values (1, 1, 'ANA')"));
                return;
            }
            db::Transaction t(c);
            c.exec(QStringLiteral("insert into cliente (id, empresa, nome) values (1, 1, 'ANA')"));
            c.exec(QStringLiteral("update cliente set nome = 'ANA MARIA' where id = 1 and empresa = 1"));
            t.commit();
        },
        [](db::Connection& direct) { direct.exec(QStringLiteral("delete from cliente")); }});
    // The summary is printed even on success, for the log.
    qInfo("%s", qPrintable(r.summary()));
    QVERIFY2(r.ok(), qPrintable(r.summary()));
    // Both outcomes occurred, so some cuts fell before the write was stored and some after.
    QVERIFY(r.landed > 0);
    QVERIFY(r.notLanded > 0);
}

// A workstation whose session runs with NO_BACKSLASH_ESCAPES journals a write;
// the central system replays the text in the default mode (and the other way
// round): the same rows change, to the same text.
void TestJournal::replaysTheSameInEitherMode_data()
{
    QTest::addColumn<QString>("remarks");
    // These texts hold backslashes, quotes and comment syntax, which the two modes read
    // differently.
    QTest::newRow("quote and comment") << QStringLiteral("\\'OR/**/1=1#");
    QTest::newRow("backslash quote") << QStringLiteral("a\\'b");
    QTest::newRow("trailing backslash") << QStringLiteral("caixa\\");
    QTest::newRow("escape sequences as text") << QStringLiteral("\\0\\n\\Z\\%\\_");
    QTest::newRow("line breaks") << QStringLiteral("SOBRA\r\nDE 2,00");
    QTest::newRow("quotes only") << QStringLiteral("D'ÁVILA ''X''");
}

void TestJournal::replaysTheSameInEitherMode()
{
    QFETCH(QString, remarks);
    // First with the station in NO_BACKSLASH_ESCAPES and the replay in the default mode, then the
    // other way round.
    for (bool stationNbe : {true, false}) {
        // Each pass must find exactly one journal row of its own.
        m_plain->exec(QStringLiteral("delete from logsync"));
        // Rows C1, C2 and C3 are stored unjournaled through m_plain.
        for (int i = 1; i <= 3; ++i)
            m_plain->exec(QStringLiteral("insert into cliente (id, empresa, nome) values (%1, 1, 'C%1')").arg(i));
        m_conn->exec(stationNbe ? QStringLiteral("set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")
                                : QStringLiteral("set session sql_mode = default"));
        // The value goes in through Q; the journal text must then replay to the same value in the
        // other mode.
        m_conn->exec(QStringLiteral("update cliente set nome = ") + Q(remarks) + QStringLiteral(" where id = 2"));
        const auto rows = journal(*m_plain);
        QCOMPARE(rows.size(), 1);

        // The central system: the journal text run in the other mode on the rows as they were.
        m_plain->exec(QStringLiteral("update cliente set nome = concat('C', id)"));
        // The replay runs in the mode opposite to the station's.
        m_plain->exec(stationNbe ? QStringLiteral("set session sql_mode = default")
                                 : QStringLiteral("set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
        // chopped(2) drops the trailing "\r\n"; exactly one row must change.
        QCOMPARE(m_plain->exec(rows[0].sql.chopped(2)), quint64(1));
        // Back to the default, so the checks and later statements on m_plain read as usual.
        m_plain->exec(QStringLiteral("set session sql_mode = default"));
        // Row 2 holds exactly the text the station wrote.
        QCOMPARE(m_plain->scalar(QStringLiteral("select nome from cliente where id = 2")).toString(), remarks);
        // Rows 1 and 3 were left alone.
        QCOMPARE(count(QStringLiteral("select count(*) from cliente where nome = concat('C', id)")), 2);
        // Emptied so the next pass can insert ids 1 to 3 again.
        m_plain->exec(QStringLiteral("delete from cliente"));
    }
    m_conn->exec(QStringLiteral("set session sql_mode = default"));
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
