/*
 * Supplies the pieces the id-retry helpers rely on: the randomized pause between clashing
 * attempts, process-wide counters of redone units, building and running the max + 1 id query,
 * replacing a named parameter inside statement text, and an insert loop that puts deadlock retries
 * around duplicate-key retries.
 */
#include "db/IdRetry.h"
#include "db/Literals.h"
#include "db/StatementText.h"

#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <thread>

namespace db {

void pauseAfterClash(int attempt)
{
    // The ceiling is 4 << (attempt - 1): attempt 1 gives 4 ms, 3 gives 16, 5 gives 64, and from 6
    // on it is capped at 100. qMax keeps attempt 0 or below at 4.
    const int ceilingMs = attempt >= 6 ? 100 : 4 << (qMax(attempt, 1) - 1);
    // bounded(1, ceiling + 1) draws from 1 to the ceiling inclusive, so the pause is never zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, ceilingMs + 1)));
}

namespace {
std::atomic<long long> redoneTotal{0};
std::atomic<int> redoneMost{0};
}

RedoCount unitsRedone() { return {redoneTotal.load(), redoneMost.load()}; }

void noteRedone(int lost)
{
    redoneTotal += lost;
    int most = redoneMost.load();
    // Raises the maximum only when lost is larger. A failed compare_exchange reloads most, and the
    // loop stops once any thread has stored a value at least as big.
    while (lost > most && !redoneMost.compare_exchange_weak(most, lost)) {}
}

QString nextIdSql(const QString& table, const QString& column, const QString& condition)
{
    QString sql = QStringLiteral("select coalesce(max(") + column + QStringLiteral("),0)+1 as newid from ") + table;
    if (!condition.isEmpty()) sql += QStringLiteral(" where ") + condition;
    return sql;
}

qint64 nextId(Connection& conn, const QString& table, const QString& column, const QString& condition)
{
    return conn.scalar(nextIdSql(table, column, condition)).toLongLong();
}

QString bindParam(const QString& sql, const QString& name, const QString& value)
{
    const QString mark = QChar(':') + name;
    auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    QString out;
    out.reserve(sql.size() + value.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A quoted literal or name, or a comment, copied whole (doubled quotes
        // and backslash escapes stay inside it).
        qsizetype j = c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
                          ? pastQuoted(sql, i, true)
                          : pastComment(sql, i);
        if (j != i) {
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        // Matches :name only as a whole word: the next character must not continue the name and
        // the previous one must not be part of a word, so ":idade" and "x:id" are left as they
        // are.
        if (QStringView(sql).mid(i).startsWith(mark) && (i + mark.size() >= n || !isPart(sql[i + mark.size()]))
            && (i == 0 || !isPart(sql[i - 1]))) {
            out += value;
            i += mark.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

qint64 insertWithNextId(Connection& conn, const QString& table, const QString& column,
                        const QString& condition, const QString& insertSql, int maxAttempts)
{
    for (int n = 1;; ++n) {
        try {
            // The inner call retries duplicate keys up to maxAttempts times, each with a fresh id.
            // The outer loop repeats it for deadlocks, so one call can run the insert up to
            // maxAttempts squared times.
            return retryOnDuplicateKey([&](int) {
                qint64 id = nextId(conn, table, column, condition);
                conn.exec(bindParam(insertSql, QStringLiteral("id"), Q(id)));
                return id;
            }, maxAttempts);
        } catch (const DbError& e) {
            // Alone, outside a transaction, a deadlock undid this insert only:
            // it is tried again. Inside one the caller's whole unit was undone.
            if (!e.isDeadlock() || conn.inTransaction() || n >= maxAttempts) throw;
        }
        pauseAfterClash(n);
    }
}

} // namespace db
