#pragma once
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QString>
#include <type_traits>

namespace db {

// Ids are computed by the application as max + 1; two workstations can compute
// the same one. A write that fails on the duplicate key is attempted again,
// and each attempt computes its id afresh (sessions run READ COMMITTED, so the
// other workstation's committed row is seen). attempt(n) is called with
// n = 1, 2, ... up to maxAttempts; any other error, or the last duplicate, is
// rethrown. Inside a transaction the failed statement alone is undone by the
// server, so the retry can continue the same unit of work.
// A short random pause after a key clash, its ceiling doubling with the
// attempt (4, 8, 16, 32, 64, then 100 ms), so that writers which computed the
// same id in step, or whose commits keep meeting on a cluster, fall out of step.
void pauseAfterClash(int attempt);

template <class F>
auto retryOnDuplicateKey(F&& attempt, int maxAttempts = 5) -> decltype(attempt(1))
{
    for (int n = 1;; ++n) {
        try {
            return attempt(n);
        } catch (const DbError& e) {
            if (!e.isDuplicateKey() || n >= maxAttempts) throw;
        }
        pauseAfterClash(n);
    }
}

// How many times a whole unit may run before its loss goes up to the clerk.
// On a cluster eight stations saving back to back across three nodes lose a
// unit to each other many times in a row at the worst moments; one server
// rarely needs more than two or three.
constexpr int RedoLimit = 30;

// Units redone since the program started (a unit run n times counts n - 1)
// and the most runs any one unit lost: for reports on how hard stations met.
struct RedoCount {
    long long redone = 0;
    int most = 0;
};
RedoCount unitsRedone();
void noteRedone(int lost);

// Tells noteRedone, when a unit ends (saved or not), how many of its runs were lost.
struct RedoTally {
    const int& runs;
    ~RedoTally()
    {
        if (runs > 1) noteRedone(runs - 1);
    }
};

// Runs unit() as one transaction and commits it. A unit that loses to another
// station is rolled back whole and run again from its start, up to maxAttempts
// times, then the error goes up (DbError::userText() tells the clerk nothing
// was saved). It loses on a key clash (1062: an id computed as max + 1 was
// taken meanwhile) and on a deadlock (1213), which is also how a cluster
// reports a commit that failed certification against a write committed on
// another node, two nodes having computed the same id included. Nothing of a
// lost attempt stays, its journal rows neither. Inside a caller's transaction
// the unit cannot be redone on its own: it runs once and the caller redoes.
// A lock wait that timed out (1205) is not redone: another station holds the
// rows for long, and the clerk is better told at once.
template <class F>
auto redoUnit(Connection& conn, F&& unit, int maxAttempts = RedoLimit) -> decltype(unit())
{
    const int attempts = conn.inTransaction() ? 1 : maxAttempts;
    int n = 1;
    const RedoTally tally{n};
    for (;; ++n) {
        try {
            Transaction t(conn);
            if constexpr (std::is_void_v<decltype(unit())>) {
                unit();
                t.commit();
                return;
            } else {
                auto result = unit();
                t.commit();
                return result;
            }
        } catch (const DbError& e) {
            if (!(e.isDuplicateKey() || e.isDeadlock()) || n >= attempts) throw;
        }
        pauseAfterClash(n);
    }
}

// "select coalesce(max(column),0)+1 as newid from table [where condition]":
// the next id of a table, per company when the condition says so.
QString nextIdSql(const QString& table, const QString& column, const QString& condition = {});
// Runs nextIdSql on the connection.
qint64 nextId(Connection& conn, const QString& table, const QString& column, const QString& condition = {});

// The statement with the parameter :name replaced by value (a literal), where
// it stands as a parameter: never inside a quoted text or name, a comment, or a
// longer word (":idade" is not ":id").
QString bindParam(const QString& sql, const QString& name, const QString& value);

// Runs insertSql (with the parameter ":id" bound to the next id) until it is
// stored without a key clash; returns the id used. Outside a transaction a
// deadlock is met the same way (the server undid the insert alone).
qint64 insertWithNextId(Connection& conn, const QString& table, const QString& column,
                        const QString& condition, const QString& insertSql, int maxAttempts = 5);

} // namespace db
