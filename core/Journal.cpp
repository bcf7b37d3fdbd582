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
    // Any of the words anywhere, all in lower case or all in upper case, in
    // one pass over the text.
    const char16_t* text = reinterpret_cast<const char16_t*>(sql.constData());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i + 6 <= n; ++i) {
        const char* word;
        switch (text[i]) {
        case u'i': case u'I': word = "insert"; break;
        case u'u': case u'U': word = "update"; break;
        case u'd': case u'D': word = "delete"; break;
        default: continue;
        }
        const char16_t shift = text[i] >= u'a' ? 0 : u'a' - u'A';
        int k = 1;
        while (k < 6 && text[i + k] == char16_t(word[k] - shift)) ++k;
        if (k == 6) return true;
    }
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
    QList<QStringList> parts{{}};
    qsizetype bytes = 0;
    for (const QString& text : std::as_const(m_pending)) {
        if (!parts.last().isEmpty() && bytes + text.size() > MaxRowsBytes) {
            parts.append(QStringList());
            bytes = 0;
        }
        parts.last() << text;
        bytes += text.size();
    }
    for (int i = 0; i < parts.size(); ++i)
        if (!parts[i].isEmpty()) writeRows(conn, parts[i], i + 1 == parts.size());
}

namespace {
// Each row as open, its id, middle, its text as a literal and ")", joined by sep.
void appendRows(QString& out, const QStringList& texts, int next, QLatin1StringView sep, QLatin1StringView open,
                QLatin1StringView middle)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (i) out += sep;
        out += open;
        out += QString::number(next + i);
        out += middle;
        db::appendQ(out, texts[i]);
        out += QLatin1Char(')');
    }
}

// The rows' statement from the id of the first.
QString rowsStatement(const QStringList& texts, int next)
{
    qsizetype size = 64;
    for (const QString& text : texts) size += 2 * text.size() + 32;     // hex, most often
    QString out;
    out.reserve(size);
    out += QLatin1StringView("insert into logsync (id, origem, `sql`) values ");
    appendRows(out, texts, next, QLatin1StringView(", "), QLatin1StringView("("), QLatin1StringView(", -1, "));
    return out;
}

// The test that finds the rows stored, from the id of the first.
QString landedTest(const QStringList& texts, int next)
{
    QString out;
    appendRows(out, texts, next, QLatin1StringView(" or "), QLatin1StringView("(id = "),
               QLatin1StringView(" and `sql` = "));
    return out;
}
} // namespace

int Journal::freeId(db::Connection& conn)
{
    Busy busy(m_busy);
    db::Query query(conn);
    return ProximoId(QStringLiteral("logsync"), QStringLiteral("id"), query, QStringLiteral("origem = '-1'"));
}

void Journal::writeRows(db::Connection& conn, const QStringList& texts, bool last)
{
    // Should the reply to COMMIT be lost, these rows tell whether the work
    // landed: the ids they were last sent with (the test is made only then).
    auto first = std::make_shared<int>(m_nextId > 0 ? m_nextId : freeId(conn));
    conn.addLandingCheck([this, first, texts](db::Connection& fresh) {
        Busy busy(m_busy);
        return fresh.scalar(QStringLiteral("select count(*) from logsync where origem = -1 and (")
                            + landedTest(texts, *first) + QChar(')')).toInt() == texts.size();
    });

    if (last) {
        // With COMMIT, in one exchange. Another workstation may have stored
        // the ids first: each attempt takes the next free ones.
        auto attempt = std::make_shared<int>(1);
        conn.sendWithCommit(rowsStatement(texts, *first),
                            [this, &conn, texts, first, attempt](const db::DbError& e) {
                                if (!e.isDuplicateKey() || *attempt >= MaxAttempts) throw e;
                                db::pauseAfterClash((*attempt)++);
                                *first = freeId(conn);
                                return rowsStatement(texts, *first);
                            });
        return;
    }
    db::retryOnDuplicateKey([&](int attempt) {
        if (attempt > 1) *first = freeId(conn);
        conn.exec(rowsStatement(texts, *first));
        m_nextId = *first + int(texts.size());
        return *first;
    }, MaxAttempts);
}

void Journal::transactionBegun(db::Connection& conn)
{
    m_nextId = 0;
    // The turn is the lock on the turn row: the server gives it back with
    // the transaction, whatever becomes of the station afterwards. The
    // journal's next id comes with it, read once the turn is had: the read
    // names the turn row, so the server can only make it after reading (and
    // locking) that row, and it sees what the station that held the turn
    // before committed (should the id be taken meanwhile all the same, the
    // key clash tells). It goes to the server with the transaction's first
    // statements.
    // The server keeps the statement parsed for the session.
    static const QString turno = QStringLiteral("set statement innodb_lock_wait_timeout = ")
        + QString::number(TurnWaitSeconds)
        + QStringLiteral(" for select t.id, (select coalesce(max(l.id),0)+1 from logsync l where l.origem = '-1' and "
                         "t.id = 1) as proximo from logsync_turno t where t.id = 1 for update");
    conn.readWithNext(conn.prepared(turno, {}),
                      [this, &conn](db::ResultSet* rs, const db::DbError*) {
                          // Refused (waited too long, or no turn table in this
                          // database): the id retries still keep the journal right.
                          if (rs && rs->next()) {
                              m_nextId = rs->value(1).toInt();
                              conn.onTransactionEnd([this](bool) { m_nextId = 0; });
                          }
                      });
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
