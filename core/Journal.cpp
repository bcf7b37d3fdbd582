#include "core/Journal.h"

#include "core/uFuncoes.h"
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/Query.h"

namespace {

// Sets a flag for the lifetime of the object.
class Busy {
public:
    explicit Busy(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Busy() { m_flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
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
    for (int attempt = 1;; ++attempt) {
        const int id = ProximoId(QStringLiteral("logsync"), QStringLiteral("id"), query,
                                 QStringLiteral("origem = \"-1\""));
        try {
            conn.exec(QStringLiteral("insert into logsync (id, origem, `sql`) values (") + QString::number(id)
                      + QStringLiteral(", -1, ") + Q(text) + QChar(')'));
            return;
        } catch (const db::DbError& e) {
            // Another workstation stored that id first: take the next free one.
            if (!e.isDuplicateKey() || attempt >= MaxAttempts) throw;
        }
        db::pauseAfterClash(attempt);
    }
}

void Journal::around(db::Connection& conn, const QString& sql, const std::function<void()>& send)
{
    if (m_busy || !ShouldJournal(sql)) {
        send();
        return;
    }

    if (!conn.inTransaction()) {
        // Statement and journal row commit together or not at all.
        conn.begin();
        try {
            send();
            write(conn, sql);
            conn.commit();
        } catch (...) {
            conn.rollback();
            throw;
        }
        return;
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
            conn.exec(QStringLiteral("rollback to savepoint ") + kSavepoint);
        } catch (const db::DbError&) {
            // The server already ended the transaction (deadlock, lost connection).
        }
        throw;
    }
}
