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

void Journal::note(db::Connection& conn, const QString& sql)
{
    if (changedNothing(conn, sql)) return;
    if (m_pending.isEmpty()) {
        // The first row of this transaction: written at its commit, dropped at its end.
        conn.beforeCommit([this, &conn] { write(conn); });
        conn.onTransactionEnd([this](bool) { m_pending.clear(); });
    }
    m_pending << sql + QStringLiteral("\r\n");
}

void Journal::write(db::Connection& conn)
{
    Busy busy(m_busy);
    QStringList part;
    qsizetype bytes = 0;
    for (const QString& text : std::as_const(m_pending)) {
        if (!part.isEmpty() && bytes + text.size() > MaxRowsBytes) {
            writeRows(conn, part);
            part.clear();
            bytes = 0;
        }
        part << text;
        bytes += text.size();
    }
    if (!part.isEmpty()) writeRows(conn, part);
}

void Journal::writeRows(db::Connection& conn, const QStringList& texts)
{
    db::Query query(conn);
    QString rows;
    db::retryOnDuplicateKey([&](int attempt) {
        // Another workstation may have stored the ids first: each attempt takes the next free ones.
        const int next = attempt == 1 && m_nextId > 0
                             ? m_nextId
                             : ProximoId(QStringLiteral("logsync"), QStringLiteral("id"), query,
                                         QStringLiteral("origem = '-1'"));
        QString values;
        rows.clear();
        for (int i = 0; i < texts.size(); ++i) {
            const QString id = QString::number(next + i);
            values += (i ? QStringLiteral(", (") : QStringLiteral("(")) + id + QStringLiteral(", -1, ")
                      + Q(texts[i]) + QChar(')');
            rows += (i ? QStringLiteral(" or (id = ") : QStringLiteral("(id = ")) + id
                    + QStringLiteral(" and `sql` = ") + Q(texts[i]) + QChar(')');
        }
        conn.exec(QStringLiteral("insert into logsync (id, origem, `sql`) values ") + values);
        m_nextId = next + int(texts.size());
        return next;
    }, MaxAttempts);

    // Should the reply to COMMIT be lost, these rows tell whether the work landed.
    const int count = texts.size();
    conn.addLandingCheck([this, rows, count](db::Connection& fresh) {
        Busy busy(m_busy);
        return fresh.scalar(QStringLiteral("select count(*) from logsync where origem = -1 and (") + rows
                            + QChar(')')).toInt() == count;
    });
}

void Journal::transactionBegun(db::Connection& conn)
{
    Busy busy(m_busy);
    m_nextId = 0;
    try {
        // The turn is the lock on the turn row: the server gives it back with
        // the transaction, whatever becomes of the station afterwards. The
        // journal's next id comes with it, read once the turn is had (should
        // it be taken meanwhile all the same, the key clash tells).
        auto rs = conn.select(QStringLiteral("set statement innodb_lock_wait_timeout = ") + QString::number(TurnWaitSeconds)
                              + QStringLiteral(" for select id, (select coalesce(max(id),0)+1 from logsync where "
                                               "origem = '-1') as proximo from logsync_turno where id = 1 for update"));
        if (rs->next()) {
            m_nextId = rs->value(1).toInt();
            conn.onTransactionEnd([this](bool) { m_nextId = 0; });
        }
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
    if (conn.inTransaction()) {
        // A failed statement leaves nothing behind (the server undoes the
        // statement alone) and is not journaled.
        send();
        note(conn, sql);
        return;
    }

    // Statement and journal row commit together or not at all; on a cluster,
    // a commit that lost to another server's (a deadlock) is sent again whole.
    for (int n = 1;; ++n) {
        conn.begin();
        try {
            send();
            note(conn, sql);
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
