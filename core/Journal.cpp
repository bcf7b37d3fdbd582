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

namespace {
// A delete that found no row changed nothing: there is nothing to replay.
bool changedNothing(const db::Connection& conn, const QString& sql)
{
    return conn.affectedRows() == 0 && sql.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive);
}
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
                                   QStringLiteral("origem = '-1'"));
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

void Journal::transactionBegun(db::Connection& conn)
{
    Busy busy(m_busy);
    try {
        // The turn is the lock on the turn row: the server gives it back with
        // the transaction, whatever becomes of the station afterwards.
        conn.select(QStringLiteral("set statement innodb_lock_wait_timeout = ") + QString::number(TurnWaitSeconds)
                    + QStringLiteral(" for select id from logsync_turno where id = 1 for update"));
    } catch (const db::DbError&) {
        // Waited too long, or no turn table in this database: the id
        // retries still keep the journal right (so they do without its row).
    }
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
                if (!changedNothing(conn, sql)) write(conn, sql);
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
    if (changedNothing(conn, sql)) return;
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
