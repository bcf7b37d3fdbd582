#include "core/Journal.h"

#include "core/uFuncoes.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"

namespace {

// Sets a flag for the lifetime of the object.
class Busy {
public:
    explicit Busy(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Busy() { m_flag = m_was; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

const QString kSavepoint = QStringLiteral("jrn_stmt");

} // namespace

bool Journal::ShouldJournal(const QString& sql)
{
    static const char* const words[] = {"insert", "update", "delete", "INSERT", "UPDATE", "DELETE"};
    for (const char* w : words)
        if (sql.contains(QLatin1String(w), Qt::CaseSensitive)) return true;
    return false;
}

void Journal::write(db::Connection& conn, const QString& sql)
{
    Busy busy(m_busy);
    const QString text = sql + QStringLiteral("\r\n");
    db::Query query(conn);
    const int id = db::retryOnDuplicateKey([&](int) {
        // Another workstation may have stored the id first: each attempt takes the next free one.
        const int next = ProximoId(QStringLiteral("logsync"), QStringLiteral("id"), query,
                                   QStringLiteral("origem = \"-1\""));
        conn.exec(QStringLiteral("insert into logsync (id, origem, `sql`) values (") + QString::number(next)
                  + QStringLiteral(", -1, ") + Q(text) + QChar(')'));
        return next;
    }, MaxAttempts);

    // Should the reply to COMMIT be lost, this row tells whether the work landed.
    conn.addLandingCheck([this, id, text](db::Connection& fresh) {
        Busy busy(m_busy);
        return fresh.scalar(QStringLiteral("select count(*) from logsync where origem = -1 and id = ")
                            + QString::number(id) + QStringLiteral(" and `sql` = ") + Q(text)).toInt() == 1;
    });
}

namespace {
const QString kTurn = QStringLiteral("concat(database(), '.logsync')");
}

void Journal::transactionBegun(db::Connection& conn)
{
    Busy busy(m_busy);
    try {
        conn.scalar(QStringLiteral("select get_lock(") + kTurn + QStringLiteral(", ")
                    + QString::number(TurnWaitSeconds) + QChar(')'));
    } catch (const db::DbError&) {
        // Refused or timed out: the id retries still keep the journal right.
        return;
    }
    conn.onTransactionEnd([this, &conn](bool) {
        if (!conn.isOpen()) return;         // a lost session gave its lock back with it
        try {
            Busy busy(m_busy);
            conn.exec(QStringLiteral("do release_lock(") + kTurn + QChar(')'));
        } catch (const db::DbError&) {
        }
    });
}

void Journal::around(db::Connection& conn, const QString& sql, const std::function<void()>& send)
{
    if (m_busy || !ShouldJournal(sql)) {
        send();
        return;
    }

    if (!conn.inTransaction()) {
        // Statement and journal row commit together or not at all; on a
        // cluster, a commit that lost to another server's (a deadlock) is
        // sent again whole.
        for (int n = 1;; ++n) {
            conn.begin();
            try {
                send();
                write(conn, sql);
                conn.commit();
                return;
            } catch (const db::DbError& e) {
                if (conn.inTransaction()) conn.rollback();
                if (!e.isDeadlock() || n >= MaxAttempts) throw;
            } catch (...) {
                if (conn.inTransaction()) conn.rollback();
                throw;
            }
            db::pauseAfterClash(n);
        }
    }

    // Inside the caller's transaction. A failed statement leaves nothing behind
    // (the server undoes the statement alone) and is not journaled. If the
    // journal row cannot be stored, the statement is undone back to the
    // savepoint so the transaction never holds an unjournaled write.
    {
        Busy busy(m_busy);
        conn.exec(QStringLiteral("savepoint ") + kSavepoint);
    }
    send();
    try {
        write(conn, sql);
    } catch (...) {
        try {
            Busy busy(m_busy);
            if (conn.inTransaction()) conn.exec(QStringLiteral("rollback to savepoint ") + kSavepoint);
        } catch (const db::DbError&) {
            // The server already ended the transaction (deadlock, lost connection).
        }
        throw;
    }
}
